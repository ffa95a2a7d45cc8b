// The sequences of the keyboard: attach, read-back and adoption, apply, the
// live preview and its end, reset, and the timers that drive them.
#include "keyboard/ClassDevice5172.h"
#include "keyboard/KeyboardBlocks.h"
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileFiles.h"
#include "macro/MacroStore.h"
#include "util/FileIo.h"
#include "util/ProcessState.h"

#include <cstring>
#include <memory>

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
    // Until each block has come in, the image shows the profile, not the keyboard.
    unknownBlocks = kAllStoredBlocks;
    if (!versionSupported || !Command(kGetSettings))
        return false;
    if (!GetFeatureReport(kStoredSettingsReport, reinterpret_cast<uint8_t*>(&profiles_.image.settings), kSettingsBlockSize)
        && !ReadChunks(kSettingsAddress, kSettingsBlockSize))
        return false;
    unknownBlocks &= ~BlockBit(kSettingsBlock);
    if (!GetFeatureReport(kStoredColourMapReport, reinterpret_cast<uint8_t*>(&profiles_.image.colourMap), kColourMapBlockSize)
        && !ReadChunks(kColourMapAddress, kColourMapBlockSize))
        return false;
    unknownBlocks &= ~BlockBit(kColourMapBlock);
    if (!ReadChunks(kSlotsAddress, kSlotsSize))
        return false;
    unknownBlocks = 0;
    return true;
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

    // Blocks the keyboard never took stay the profile's; they go back.
    ProfileRecord& record = ActiveRecord();
    for (int b = 0; b < kStoredBlockCount; ++b)
        if (!(unwrittenBlocks & BlockBit(b)))
            std::memcpy(RecordBlock(record, b), ImageBlock(profiles_.image, b), size_t(BlockSize(b)));
    bool repaired = unwrittenBlocks != 0;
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
    // Valid data is taken over; bad sums, repaired slots and blocks the
    // keyboard never took get the program's copy.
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
    if (versionSupported)
        WriteProfileBlocks(record, force);
    // An attach inside this apply (the keyboard was replugged) started the
    // count again from zero; it must not go below it.
    if (applyDepth > 0 && --applyDepth == 0) {
        Command(kGetSettings);
        if (unwrittenBlocks && window_)
            window_->TellSettingsNotTaken();
    }
    profiles_.SaveProfiles(-1);
    previewActive = false;
    pendingPreview = 0;
    LockControls(false);
    if (lightsOff_)
        ShowLightsOff();
}

// Inside BeginWrite/EndWrite: each block of the record that differs from the
// keyboard image, that the keyboard may not hold or did not take before
// (every block when forced). A block counts as written once the keyboard
// answered its write and the session ended; a failed write ends the series.
void TClassDevice5172::WriteProfileBlocks(const ProfileRecord& record, bool force)
{
    // Stale sums of our own making are refreshed; bad sums read from the
    // keyboard are kept so that their blocks count as different.
    if (!keyboardSumsBad) {
        UpdateBlockSum(profiles_.image.settings);
        UpdateBlockSum(profiles_.image.colourMap);
    }
    const uint32_t needed = force ? kAllStoredBlocks
                                  : DifferingBlocks(profiles_.image, record) | unknownBlocks | unwrittenBlocks;
    // Pending until confirmed, also for a read-back that runs meanwhile (a replug).
    unwrittenBlocks |= needed;
    unknownBlocks |= needed;
    uint32_t confirmed = 0;
    if (Command(kBeginWrite)) {
        settingsChangedDuringApply = false;
        confirmed = WriteBlocks(record, needed);
        if (!Command(kEndWrite))
            confirmed = 0; // the keyboard may not have stored any of them
        if (window_)
            window_->RefreshPicture(true);
    }
    unwrittenBlocks &= ~confirmed;
    unknownBlocks &= ~confirmed;
    for (int b = 0; b < kStoredBlockCount; ++b)
        if (confirmed & BlockBit(b))
            std::memcpy(ImageBlock(profiles_.image, b), RecordBlock(record, b), size_t(BlockSize(b)));
    if (!unwrittenBlocks)
        keyboardSumsBad = false;
}

uint32_t TClassDevice5172::WriteBlocks(const ProfileRecord& record, uint32_t blocks)
{
    uint32_t confirmed = 0;
    for (int b = 0; b < kStoredBlockCount; ++b) {
        if (!(blocks & BlockBit(b)))
            continue;
        // Settings and the colour map go as settings memory, the slots as plain memory.
        if (!WriteChunks(BlockAddress(b), BlockSize(b), RecordBlock(record, b), b < kFirstSlotBlock))
            return confirmed;
        confirmed |= BlockBit(b);
    }
    // The keyboard reported other settings meanwhile: ours go in last.
    while (settingsChangedDuringApply) {
        settingsChangedDuringApply = false;
        if (IsTerminating())
            break;
        if (WriteChunks(kSettingsAddress, kSettingsBlockSize, &record.deviceSettings, true)) {
            confirmed |= BlockBit(kSettingsBlock);
            break;
        }
        confirmed &= ~BlockBit(kSettingsBlock);
        WaitPumping(1);
    }
    return confirmed;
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
            // Summed afresh: the dark preview changes the brightness, and a
            // record may have been changed other than through its edits.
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
    if (Command(kResetProfile)) {
        unwrittenBlocks = 0; // the reset supersedes a save the keyboard did not take
        AdoptOrWriteBack();
    } else {
        unknownBlocks = kAllStoredBlocks; // the keyboard may have reset all the same
    }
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
    if (Command(kEndPreview) && ReadBack()) {
        if (KeyboardContentIsForeign() && KeepProfileOverKeyboard()) {
            // The settings reports of the read took the keyboard's settings; the file holds ours.
            profiles_.LoadProfiles(activeProfile);
            ApplyProfile(false, true);
        } else if (!AdoptKeyboardData()) {
            ApplyProfile(false, false);
        }
    }
    if (window_)
        window_->ApplyRepeatSettings(activeProfile);
    if (lightsOff_)
        ShowLightsOff();
}

// A keyboard that comes back reset or with another profile is not an edit
// made on it: the owner chooses. Our own unconfirmed writes explain a
// difference, and bad sums are written over anyway.
bool TClassDevice5172::KeyboardContentIsForeign() const
{
    if (unwrittenBlocks || !versionSupported)
        return false;
    for (int b = 0; b < kStoredBlockCount; ++b)
        if (!HasValidBlockSum(profiles_.image, b))
            return false;
    // The settings reports of the read put the keyboard's settings into the
    // record: the profile's own are those its file holds.
    auto stored = std::make_unique<ProfileRecord>(profiles_.records[size_t(activeProfile)]);
    ReadProfileFile(activeProfile, *stored);
    return IsForeignKeyboardContent(profiles_.image, *stored);
}

QString TClassDevice5172::KeptProfileCopyPath(int profile) { return ProfileFileName(profile) + QStringLiteral(".kept"); }

bool TClassDevice5172::KeepProfileOverKeyboard()
{
    const QString copy = KeptProfileCopyPath(activeProfile);
    const auto bytes = ReadWholeFile(ProfileFileName(activeProfile));
    if (bytes && !WriteFileAtomic(copy, *bytes))
        NoteDataFileWriteFailed();
    // Without a window nobody can be asked: the keyboard's is kept, as before,
    // and the copy holds the profile.
    return window_ && window_->AskProfileOverKeyboard(activeProfile, copy);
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
