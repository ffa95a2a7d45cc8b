// The sequences of the keyboard: attach, read-back and adoption, apply, the
// live preview and its end, reset, and the timers that drive them.
#include "keyboard/ClassDevice5172.h"
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileFiles.h"
#include "macro/MacroStore.h"
#include "util/ProcessState.h"

#include <cstring>

using namespace kbd;


void TClassDevice5172::LockControls(bool lock)
{
    if (window_)
        window_->LockControls(lock);
}

void TClassDevice5172::WaitWhileBusy()
{
    // Being busy here means we run inside that command's own reply wait, which
    // cannot end before we return: wait no longer than a reply may take.
    if (busy && IsConnected())
        PumpUntil([this] { return !busy || !IsConnected(); }, ReplyTimeout());
}

// --- reading the keyboard ---

bool TClassDevice5172::ReadBack()
{
    profiles_.LoadProfiles(activeProfile);
    if (!versionSupported || !Command(kGetSettings))
        return false;
    if (!GetFeatureReport(kStoredSettingsReport, reinterpret_cast<uint8_t*>(&profiles_.image.settings), kSettingsBlockSize)
        && !ReadChunks(kSettingsAddress, kSettingsBlockSize))
        return false;
    if (!GetFeatureReport(kStoredColourMapReport, reinterpret_cast<uint8_t*>(&profiles_.image.colourMap), kColourMapBlockSize)
        && !ReadChunks(kColourMapAddress, kColourMapBlockSize))
        return false;
    return ReadChunks(kSlotsAddress, kSlotsSize);
}

bool TClassDevice5172::AdoptKeyboardData()
{
    if (!versionSupported)
        return false;
    keyboardSumsBad = !HasValidBlockSum(profiles_.image.settings) || !HasValidBlockSum(profiles_.image.colourMap);
    for (const SlotImage& image : profiles_.image.slotImages)
        keyboardSumsBad |= !HasValidBlockSum(image);
    if (keyboardSumsBad)
        return false;

    ProfileRecord& record = ActiveRecord();
    record.deviceSettings = profiles_.image.settings;
    record.keyColourMap = profiles_.image.colourMap;
    std::memcpy(record.slotImages, profiles_.image.slotImages, sizeof record.slotImages);
    bool repaired = false;
    for (int k = 0; k < kKeySlotCount; ++k) {
        repaired |= RepairSlotImage(record.slotImages[k]);
        MacroRecord& slot = record.keySlots[k];
        if (std::memcmp(&slot.data, &record.slotImages[k].data, sizeof slot.data) == 0)
            continue;
        slot.data = record.slotImages[k].data;
        if (slot.data.Kind() == kKindMacro)
            GetMacroStore().AdoptNameless(slot);
    }
    UpdateRecordSum(record);
    profiles_.SaveProfiles(activeProfile);
    return !repaired;
}

void TClassDevice5172::AdoptOrWriteBack()
{
    // Valid data is taken over; bad sums or repaired slots get the program's copy.
    if (ReadBack() && !AdoptKeyboardData())
        ApplyProfile(false, false);
}

// --- writing the keyboard ---

void TClassDevice5172::ApplyProfile(bool makeActive, bool force)
{
    // The apply counts as running from its opening GetSettings on, so that the
    // reply cannot overwrite settings that were never previewed (an import).
    if (++applyDepth == 1)
        Command(kGetSettings);
    if (window_)
        window_->ClearKeySelection();
    retryTimer_.stop();
    readBackTimer_.stop();
    LockControls(true);
    if (makeActive)
        profiles_.SetActiveProfile(selectedProfile);

    profiles_.RefreshSums();
    if (window_)
        window_->ApplyRepeatSettings(selectedProfile);
    const ProfileRecord& record = SelectedRecord();
    if (versionSupported && Command(kBeginWrite)) {
        WriteDifferingBlocks(record, force);
        Command(kEndWrite);
        if (window_)
            window_->RefreshPicture(true);
        profiles_.CopyProfileToKeyboardImage(record);
        keyboardSumsBad = false;
    }
    // An attach inside this apply (the keyboard was replugged) started the
    // count again from zero; it must not go below it.
    if (applyDepth > 0 && --applyDepth == 0)
        Command(kGetSettings);
    profiles_.SaveProfiles(-1);
    previewActive = false;
    pendingPreview = 0;
    LockControls(false);
    if (lightsOff_)
        ShowLightsOff();
}

// Inside BeginWrite/EndWrite: each block of the record that differs from the
// keyboard image (every block when forced); a failed write ends the series.
void TClassDevice5172::WriteDifferingBlocks(const ProfileRecord& record, bool force)
{
    settingsChangedDuringApply = false;
    // Stale sums of our own making are refreshed; bad sums read from the
    // keyboard are kept so that their blocks count as different.
    if (!keyboardSumsBad) {
        UpdateBlockSum(profiles_.image.settings);
        UpdateBlockSum(profiles_.image.colourMap);
    }
    auto differs = [force](const void* a, const void* b, size_t n) { return force || std::memcmp(a, b, n) != 0; };
    auto writeSettings = [&] { return WriteChunks(kSettingsAddress, kSettingsBlockSize, &record.deviceSettings, true); };

    if (differs(&record.deviceSettings, &profiles_.image.settings, kSettingsBlockSize) && !writeSettings())
        return;
    bool written = !differs(&record.keyColourMap, &profiles_.image.colourMap, kColourMapBlockSize)
        || WriteChunks(kColourMapAddress, kColourMapBlockSize, &record.keyColourMap, true);
    for (int k = 0; written && k < kKeySlotCount; ++k)
        written = !differs(&record.slotImages[k], &profiles_.image.slotImages[k], kSlotImageSize)
            || WriteChunks(kSlotsAddress + kSlotImageSize * k, kSlotImageSize, &record.slotImages[k], false);

    // The keyboard reported other settings meanwhile: ours go in last.
    while (settingsChangedDuringApply) {
        settingsChangedDuringApply = false;
        if (IsTerminating() || writeSettings())
            break;
        WaitPumping(1);
    }
}

// --- live preview ---

void TClassDevice5172::LiveUpdate(int what)
{
    if (!versionSupported)
        return;
    if (IsFirmwareUpdateRunning()) {
        retryTimer_.start();
        return;
    }
    pendingPreview |= 1 << what;
    lightsOnlyPreview_ = false;
    // An upload polls without being busy; one started from inside its poll
    // would wait for it forever.
    if (busy || uploadBusy) {
        retryTimer_.start();
        return;
    }
    const ProfileRecord& record = SelectedRecord();
    if (Command(kBeginPreview)) {
        if (pendingPreview & (1 << kPreviewSettings)) {
            pendingPreview &= ~(1 << kPreviewSettings);
            // Page edits change the settings without renewing their sum (an
            // apply does that); the keyboard gets them with a sum that fits.
            SettingsBlock settings = record.deviceSettings;
            if (lightsOff_)
                settings.settings.brightness = 0;
            UpdateBlockSum(settings);
            WriteChunks(kSettingsAddress, kSettingsBlockSize, &settings, true);
        }
        if (pendingPreview & (1 << kPreviewColourMap)) {
            pendingPreview &= ~(1 << kPreviewColourMap);
            const int map = record.deviceSettings.settings.userMapIndex;
            // This keyboard has one map; another index cannot be sent.
            if (map == 0)
                UploadColourMap(record.keyColourMap.colours);
        }
    }
    const uint8_t state[2] = {lockKeyOverrides, static_cast<uint8_t>(selectedProfile != activeProfile ? 1 : 0)};
    Command(kPreviewState, 0, state, sizeof state);
    if (window_)
        window_->RefreshPicture(true);
    previewActive = true;
}

void TClassDevice5172::FinishLiveUpdate(bool noReadBack)
{
    if (!versionSupported || !previewActive)
        return;
    if (IsFirmwareUpdateRunning()) {
        retryTimer_.start();
        return;
    }
    if (!noReadBack)
        LockControls(true);
    WaitWhileBusy();
    if (Command(kEndPreview) && !noReadBack)
        AdoptOrWriteBack();
    pendingPreview = 0;
    if (!noReadBack)
        LockControls(false);
    if (lightsOff_ && !IsTerminating())
        ShowLightsOff();
}

// --- reset and attach ---

void TClassDevice5172::ResetKeyboardProfile()
{
    if (!versionSupported)
        return;
    LockControls(true);
    WaitWhileBusy();
    if (Command(kResetProfile))
        AdoptOrWriteBack();
    LockControls(false);
}

void TClassDevice5172::AttachKeyboard()
{
    lockKeyOverrides = 0;
    previewActive = false;
    pendingPreview = 0;
    applyDepth = 0;
    settingsChangedDuringApply = false;
    keyboardSumsBad = false;
    layout_.Clear();
    layoutValid = false;
    profiles_.LoadProfiles(activeProfile);
    if (!versionSupported || !Command(kGetSettings) || !Command(kGetSettings))
        return;
    layoutValid = ReadLayout();
    if (Command(kEndPreview))
        AdoptOrWriteBack();
    if (window_)
        window_->ApplyRepeatSettings(activeProfile);
    if (lightsOff_)
        ShowLightsOff();
}

// --- timers ---

void TClassDevice5172::OnRetryTick()
{
    retryTimer_.stop();
    LiveUpdate(kPreviewSettings);
}

void TClassDevice5172::OnReadBackTick()
{
    readBackTimer_.stop();
    if (!versionSupported)
        return;
    // Not inside an apply either: the read-back reloads the record being written.
    if (busy || applyDepth > 0 || IsFirmwareUpdateRunning()) {
        readBackTimer_.start();
        return;
    }
    AdoptOrWriteBack();
    if (window_)
        window_->RefreshPages();
}

void TClassDevice5172::OnSnapshotTick()
{
    if (IsTerminating() || IsFirmwareUpdateRunning() || busy || !window_ || !layoutValid)
        return;
    if (window_->CanRefreshPictureNow())
        window_->RefreshPicture(true);
}
