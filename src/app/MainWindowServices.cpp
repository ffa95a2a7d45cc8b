// Services of the main window that are not its collaborators': nested
// disabling with the tray and page repaints around it, closing the other
// windows, and the program folders and font.
#include "app/MainWindow.h"
#include "skin/BalloonHint.h"
#include "skin/UnitHint.h"
#include "dialogs/FormEdit.h"
#include "update/FormUpdate.h"
#include "util/ProcessState.h"

// --- nested disabling ---

void TForm1::SetUiEnabled(bool enabled)
{
    switch (uiLock_.SetEnabled(enabled)) {
    case TUiLock::Change::Locked:
        SetShellHookActive(false, false);
        tray_->SetMouseEnabled(false);
        break;
    case TUiLock::Change::Unlocked:
        tray_->SetMouseEnabled(true);
        RefreshButtons(MainSkin(), QString(), false);
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->RepaintPages();
        SetShellHookActive(true, false);
        break;
    case TUiLock::Change::None: break;
    }
}

// --- tray state ---

void TForm1::UpdateTrayState(int state)
{
    const bool deviceState = state < 0 ? AnyAvailable(true) : state > 0;
    tray_->SetDeviceState(deviceState);
    if (!deviceState)
        hide();
}

// --- windows ---

void TForm1::CloseWindows(bool mainToo)
{
    if (mainToo) {
        close();
        return;
    }
    // The macro manager joins here once it exists.
    if (TFormHint* box = MessageBoxForm(); box && box->isVisible())
        box->reject();
    if (TFormEdit* editor = FormEdit(); editor && editor->isVisible())
        editor->reject();
    FormUpdate()->CloseWindow();
}

QString TForm1::GetSkinDir() const { return skinDir; }
TBalloonHint& TForm1::GetBalloonHint() const { return SkinBalloonHint(); }
QString TForm1::GetConfigDir() const { return configDir; }
bool TForm1::IsDemoMode() const { return demoMode; }
