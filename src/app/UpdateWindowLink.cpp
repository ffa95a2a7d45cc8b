/*
 * Gives the update run callbacks that hold the form and its page actions by reference, so both
 * must outlive the last call of any of them.
 */
#include "app/UpdateWindowLink.h"
#include "app/MainPageActions.h"
#include "app/MainWindow.h"
#include "update/FormUpdate.h"

#include <QAction>

void LinkUpdateWindow(TForm1& form, TFormUpdate& window)
{
    form.Updates().SetUiSwitch([&form](bool enabled) { form.SetUiEnabled(enabled); });
    TMainPageActions& actions = form.Actions();
    form.Updates().SetUnappliedChanges({[&actions] { return actions.HasUnappliedChanges(); },
                                        [&actions] { actions.ApplyChanges(); },
                                        [&actions] { actions.DiscardChanges(); }});
    // `window` is the connection's context object, so Qt drops the connection when the window is
    // destroyed.
    if (QAction* item = form.Tray().CheckUpdateItem())
        QObject::connect(item, &QAction::triggered, &window, [&window] {
            if (!window.isVisible())
                window.CountPendingUpdates();
        });
}
