// Lights off: a preview at brightness 0 that outlives applies, previews and
// re-attaching, and ends without touching what the keyboard stores.
#include "keyboard/ClassDevice5172.h"

using namespace kbd;

void TClassDevice5172::SetLightsOff(bool off)
{
    if (off == lightsOff_)
        return;
    lightsOff_ = off;
    if (!IsConnected() || !versionSupported)
        return;
    if (off) {
        ShowLightsOff();
        return;
    }
    if (lightsOnlyPreview_) {
        // Nothing was being previewed before: the keyboard shows what it stores again.
        lightsOnlyPreview_ = false;
        WaitWhileBusy();
        if (Command(kEndPreview))
            previewActive = false;
        if (window_)
            window_->RefreshPicture(true);
    } else if (previewActive) {
        LiveUpdate(kPreviewSettings); // the edits being previewed, lit again
    }
}

void TClassDevice5172::ShowLightsOff()
{
    if (!IsConnected() || !versionSupported)
        return;
    const bool previewingEdits = previewActive;
    LiveUpdate(kPreviewSettings);
    lightsOnlyPreview_ = !previewingEdits && previewActive;
}
