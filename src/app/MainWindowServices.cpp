// Services of the main window that are not its collaborators': nested
// disabling with the tray and page repaints around it, the tray's state,
// showing the window and closing the other windows.
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "skin/UnitHint.h"
#include "dialogs/FormEdit.h"
#include "dialogs/FormSetup.h"
#include "update/FormUpdate.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"

#include <QLoggingCategory>

// Uses the category defined in MainWindowFrame.cpp.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {
// Longest wait in milliseconds for the window to become active in ShowMainWindow.
constexpr int kForegroundWaitMs = 1000;
} // namespace

// --- nested disabling ---

void TForm1::SetUiEnabled(bool enabled)
{
    // Acts only on the change that the lock reports: for None, as a nested call can give, neither
    // the tray nor the pages are touched.
    switch (uiLock_.SetEnabled(enabled)) {
    case TUiLock::Change::Locked:
        // Locking stops profile switching before the tray's mouse, and unlocking starts it again
        // last, after the repaint, so no switch begins while the pages are still being redrawn.
        if (switching_) // made once the start has built the devices
            switching_->SetActive(false, false);
        tray_->SetMouseEnabled(false);
        break;
    case TUiLock::Change::Unlocked:
        tray_->SetMouseEnabled(true);
        RefreshButtons(MainSkin(), QString(), false);
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->RepaintPages();
        if (switching_)
            switching_->SetActive(true, false);
        break;
    case TUiLock::Change::None: break;
    }
}

// --- tray state ---

void TForm1::UpdateTrayState(int state)
{
    // A negative state asks the devices themselves, 0 means none and a positive one means present:
    // -1 with a device available gives true, 0 gives false.
    const bool deviceState = state < 0 ? AnyAvailable(true) : state > 0;
    tray_->SetDeviceState(deviceState);
    if (!deviceState)
        hide();
}

// --- showing the window ---

void TForm1::ShowMainWindow(bool makeVisible, bool reload)
{
    // The guard turns away a second call made while this one is still running, which can happen
    // because events are handled during the wait for activation below. Each way out after this
    // point must clear it.
    if (!appStarted || showMainWindowGuard_ || !tray_->IsConfigEnabled())
        return;
    showMainWindowGuard_ = true;
    // A caller that passes false only refreshes: a visible window stays visible and a hidden one
    // stays hidden.
    if (!makeVisible)
        makeVisible = isVisible();
    RefreshButtons(MainSkin(), QString(), false);
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->RepaintPages();
    if (AnyAvailable(false)) {
        bool shownByReload = false;
        // A window already on screen skips the reload unless asked for it. Otherwise all devices
        // reload and the current one is selected again, or the next one if that fails.
        if (reload || !isVisible()) {
            if (!makeVisible && isVisible())
                hide();
            for (int i = 0; i < deviceMaxCount; ++i)
                if (deviceTable[i])
                    deviceTable[i]->Reload(makeVisible);
            if (view_->SelectDevice(currentDevice, true))
                shownByReload = isVisible();
            else
                view_->SelectNextDevice();
        }
        if (makeVisible) {
            if (!isVisible())
                show();
            if (isMinimized())
                showNormal();
            update();
            raise();
            activateWindow();
            qCDebug(lcApp) << "main window shown";
            // If the reload did not already show the window, wait until it is active or no device
            // is left, for at most 1000 ms, and then select the current device again.
            if (!shownByReload) {
                bool gone = false;
                PumpUntil([this, &gone] {
                    gone = !AnyAvailable(false);
                    return gone || isActiveWindow();
                }, std::chrono::milliseconds(kForegroundWaitMs));
                // The keyboard was unplugged during the wait, so there is no device to select; the
                // guard is cleared here because the line at the end is not reached.
                if (gone) {
                    showMainWindowGuard_ = false;
                    return;
                }
                view_->SelectDevice(currentDevice, false);
            }
        }
        keepAlive_->Tick(-1);
    }
    showMainWindowGuard_ = false;
}

// --- windows ---

void TForm1::CloseWindows(bool mainToo)
{
    // Closing the main window leads to closeEvent, which calls this method again with false, so
    // the other windows need no closing here.
    if (mainToo) {
        close();
        return;
    }
    // The macro window goes first: closing it ends a recording before its
    // tap outlives the keyboard.
    if (TFormSetup* setup = FormSetup(); setup && setup->isVisible())
        setup->reject();
    // Each dialog may not exist yet or may be hidden; only a visible one is rejected, so its
    // cancel path does not run for nothing.
    if (TFormHint* box = MessageBoxForm(); box && box->isVisible())
        box->reject();
    if (TFormEdit* editor = FormEdit(); editor && editor->isVisible())
        editor->reject();
    FormUpdate()->CloseWindow();
}
