#include "app/UpdateWindowLink.h"
#include "app/MainWindow.h"
#include "update/FormUpdate.h"

#include <QAction>

void LinkUpdateWindow(TForm1& form, TFormUpdate& window)
{
    UpdateWindowHooks hooks;
    hooks.runFirmwareUpdate = [&form](TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                                      bool useOffered, const QString& progress, const QString& state) {
        return form.RunFirmwareUpdate(device, pathEdit, sink, confirmOffered, useOffered, progress, state);
    };
    hooks.setProgressSink = [&form](TSkin* sink, const QString& state, const QString& progress) {
        form.SetProgressSink(sink, state, progress);
    };
    hooks.clearProgressSink = [&form] { form.ClearProgressSink(); };
    hooks.setPendingUpdateCount = [&form](int count) { form.SetPendingUpdateCount(count); };
    hooks.mainWindowRect = [&form] { return form.GetMainWindowRect(); };
    hooks.mainFontName = [&form] { return form.GetMainFontName(); };
    hooks.placeControlOnElement = [&form](TSkin* page, const QString& element, QWidget* control, bool focus) {
        constexpr uint32_t kElementColours = 0x80000000;
        return form.PlaceControlOnElement(page, element, control, focus, kElementColours, kElementColours);
    };
    window.SetHooks(std::move(hooks));
    form.Updates().SetUiSwitch([&form](bool enabled) { form.SetUiEnabled(enabled); });
    form.Updates().SetUnappliedChanges({[&form] { return form.HasUnappliedChanges(); },
                                        [&form] { form.ApplyChanges(); }, [&form] { form.DiscardChanges(); }});
    if (QAction* item = form.Tray().CheckUpdateItem())
        QObject::connect(item, &QAction::triggered, &window, [&window] {
            if (!window.isVisible())
                window.CountPendingUpdates();
        });
}
