/*
 * Loads the saved light sync record and, on OK in the dialog, stores the edited copy, saves it and
 * distributes it to the devices.
 */
#include "app/LightSyncSettings.h"
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/MainWindow.h"
#include "dialogs/FormEdit.h"
#include "keyboard/ProfileFiles.h"

void TLightSyncSettings::Load()
{
    stored_ = LoadLightSync();
    work_ = stored_;
}

void TLightSyncSettings::Run()
{
    TClassDevice* device = form_.View().CurrentDevice();
    if (device && device->SupportsLightSync()) {
        // Start afresh from the stored record, or edits from a cancelled dialog would reappear.
        work_ = stored_;
        if (FormEdit()->RunLightSyncDialog(kLightSyncSkin, work_) == 1) {
            stored_ = work_;
            SaveLightSync(stored_);
            DistributeLightSync(&stored_, true, false, -1);
        }
    }
    form_.KeepAlive().Tick(-1);
}
