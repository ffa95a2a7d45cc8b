// The main window's side of the editor window and of automatic profile
// switching: the hooks the editor reaches the main window through, the light
// sync record, and the switch a watched program's start asks for.
#include "app/ForegroundWatcher.h"
#include "app/MainWindow.h"
#include "dialogs/FormEdit.h"
#include "keyboard/ProfileFiles.h"
#include "util/ProcessState.h"

#include <QAction>

// Wires up everything the editor and the foreground watcher may ask of the main window. Each
// lambda holds a raw this, so no hook may be called once the window is gone.
void TForm1::InstallEditorHooks()
{
    foregroundWatcher_ = new TForegroundWatcher(TForegroundWatcher::kScanIntervalMs, this);
    foregroundWatcher_->onSwitch = [this](int device, int profile) { ProfileSwitch(device, profile); };
    // The second argument is passed as false here, as in the editor's own hook below, so neither
    // caller asks for the state to be remembered.
    SetShellHookSwitch([this](bool active) { SetShellHookActive(active, false); });

    EditorHooks hooks;
    hooks.mainWindowRect = [this] { return GetMainWindowRect(); };
    hooks.hideOverlayControls = [this] { HideOverlayControls(); };
    hooks.placeOnElement = [this](TSkin* page, const QString& element, QWidget* control, bool focus) {
        return PlaceControlOnElement(page, element, control, focus, 0xFFFFFF, 0x80000000);
    };
    hooks.setShellHookActive = [this](bool active) { SetShellHookActive(active, false); };
    hooks.keepAliveTick = [this] { KeepAliveTick(-1); };
    hooks.runProfileManager = [this](int mode) { return RunProfileManager(mode, 0); };
    // ImportClicked takes no profile, so the wanted one must be selected before it runs; the
    // export hook keeps the same order.
    hooks.importProfile = [this](int profile) {
        SelectProfileOn(profile, -1);
        return exchange_.ImportClicked();
    };
    hooks.exportProfile = [this](int profile) {
        SelectProfileOn(profile, -1);
        exchange_.ExportClicked();
        // ExportClicked gives no result here, so the editor is told true whatever came of the
        // export.
        return true;
    };
    hooks.popupAtElement = [this](QMenu* menu, TSkin* page, const QString& element) {
        return PopupMenuAtElement(menu, page, element, false);
    };
    SetEditorHooks(std::move(hooks));
}

void TForm1::RunLightSync()
{
    TClassDevice* device = GetCurrentDevice();
    if (device && device->SupportsLightSync()) {
        // The dialog edits a working copy. Only a result of 1 copies it back, saves it and
        // distributes it; with another result lightSync_ stays as it was.
        lightSyncWork_ = lightSync_;
        if (FormEdit()->RunLightSyncDialog(kLightSyncSkin, lightSyncWork_) == 1) {
            lightSync_ = lightSyncWork_;
            SaveLightSync(lightSync_);
            DistributeLightSync(&lightSync_, true, false, -1);
        }
    }
    KeepAliveTick(-1);
}

// Does nothing until InstallEditorHooks has made the watcher.
void TForm1::SetShellHookActive(bool active, bool remember)
{
    if (foregroundWatcher_)
        foregroundWatcher_->SetActive(active, remember);
}

void TForm1::ProfileSwitch(int device, int profile)
{
    TClassDevice* target = DeviceAt(device);
    // A switch request that names no device or a profile outside 0 to kProfileCount - 1 is dropped
    // without a message.
    if (!target || device >= deviceMaxCount || profile < 0 || profile >= kProfileCount)
        return;
    SelectProfileOn(profile, device);
    target->CommitProfileSelection(false);
    KeepAliveTick(device);
}
