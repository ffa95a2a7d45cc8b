/*
 * Ties the foreground watcher to the form: when the watcher reports a device and a profile, Switch
 * selects the profile, commits it and ticks the keep-alive for that device. The shell hook can
 * also turn the watcher on or off.
 */
#include "app/ProfileSwitching.h"
#include "app/DeviceView.h"
#include "app/ForegroundWatcher.h"
#include "app/KeepAlive.h"
#include "app/MainWindow.h"
#include "keyboard/ProfileFiles.h"

TProfileSwitching::TProfileSwitching(TForm1& form) : form_(form)
{
    watcher_ = new TForegroundWatcher(TForegroundWatcher::kScanIntervalMs, &form);
    watcher_->onSwitch = [this](int device, int profile) { Switch(device, profile); };
    SetShellHookSwitch([this](bool active) { SetActive(active, false); });
}

TProfileSwitching::~TProfileSwitching()
{
    SetActive(false, true);
    // The hook holds a lambda that uses this object, so it must be emptied before the object is
    // gone.
    SetShellHookSwitch({});
}

void TProfileSwitching::SetActive(bool active, bool remember)
{
    if (watcher_)
        watcher_->SetActive(active, remember);
}

void TProfileSwitching::Switch(int device, int profile)
{
    TClassDevice* target = DeviceAt(device);
    if (!target || device >= deviceMaxCount || profile < 0 || profile >= kProfileCount)
        return;
    form_.View().SelectProfileOn(profile, device);
    target->CommitProfileSelection(false);
    form_.KeepAlive().Tick(device);
}
