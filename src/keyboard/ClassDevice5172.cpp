// The keyboard's virtual slots and its input reports.
#include "keyboard/ClassDevice5172.h"
#include "device/DeviceMatch.h"
#include "device/DeviceTable.h"
#include "keyboard/BuiltinFirmware.h"
#include "keyboard/FirmwareImage.h"
#include "keyboard/KeyboardBlocks.h"
#include "keyboard/ProfileCheck.h"
#include "keyboard/ProfileFiles.h"
#include "util/ProcessState.h"

#include <cstring>

using namespace kbd;

// With layoutInfo zeroed, Rows, Columns and ExtraLength give 0 and SnapshotLength falls to 53.
void KeyboardLayout::Clear()
{
    layoutInfo.fill(0);
    keyMatrixMap.fill(0);
    layoutExtra.fill(0xFF);
    ledSnapshot.fill(0);
}

TClassDevice5172::TClassDevice5172()
    : TClassDevice(kVendorId, kProductId)
{
    ReadProfileSettings(*this);
    executablePaths = {};
    layout_.Clear();

    // The retry and read-back timers fire once per start, while the snapshot timer repeats until
    // stopped. All three are members, so their callbacks cannot outlive the object they capture.
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(kRetryIntervalMs);
    QObject::connect(&retryTimer_, &QTimer::timeout, [this] { OnRetryTick(); });
    readBackTimer_.setSingleShot(true);
    readBackTimer_.setInterval(kReadBackIntervalMs);
    QObject::connect(&readBackTimer_, &QTimer::timeout, [this] { OnReadBackTick(); });
    snapshotTimer_.setInterval(kSnapshotIntervalMs);
    QObject::connect(&snapshotTimer_, &QTimer::timeout, [this] { OnSnapshotTick(); });
    profiles_.edits.Follow(ProfileEdits::Stage::Preview, [this](const ProfileChange& change) { PreviewEdit(change); });
}

TClassDevice5172::~TClassDevice5172() = default;

ProfileRecord& TClassDevice5172::SelectedRecord() { return profiles_.records[static_cast<size_t>(selectedProfile)]; }
ProfileRecord& TClassDevice5172::ActiveRecord() { return profiles_.records[static_cast<size_t>(activeProfile)]; }

// --- attach and detach ---

void TClassDevice5172::OnDetached()
{
    layoutValid = false;
    lockKeyOverrides = 0;
    layout_.Clear();
}

void TClassDevice5172::OnAttached()
{
    AttachKeyboard();
    ready = true;
}

bool TClassDevice5172::MatchHidDevice(THidDevice& device)
{
    // The extra 1 is the report id byte in front of the data; OnInputReport compares its size
    // without it.
    const VendorInterface keyboard{vendorId, productId, kVendorUsagePage, kVendorUsage, 1 + kInputDataLength, kCommandReportId};
    return MatchesVendorInterface(device, keyboard);
}

// --- input reports ---

bool TClassDevice5172::OnInputReport(int reportId, const uint8_t* data, int size)
{
    // True means the report was ours, even if nothing was done with it: with an unsupported
    // firmware version, reports of the right shape are claimed but change no state here.
    if (reportId != kCommandReportId || size != kInputDataLength || !data)
        return false;
    if (!versionSupported)
        return true;
    switch (data[0]) {
    case kSettingsReport: HandleSettingsReport(data + 1); break;
    case kReadData: HandleReadData(data); break;
    case kKeyFunction:
        // Packs the key function and the device's index into one number: function 5 on device 2
        // gives 5 + 512 = 517. An index below 0 counts as device 0.
        if (window_)
            window_->PostDeviceAction(data[1] + 256 * std::max(0, IndexOfDevice(this)));
        break;
    // Each notice restarts the wait, so a burst of them leads to one read-back, 200 ms after the
    // last.
    case kStoredDataChanged: readBackTimer_.start(); break;
    default: break; // only counts as the reply to its command
    }
    return true;
}

// Outside an apply the reported settings are taken into the selected record. During an apply the
// record is what is being sent, so it stays as it is and a difference is only flagged in
// settingsChangedDuringApply.
void TClassDevice5172::HandleSettingsReport(const uint8_t* settings)
{
    // While another profile than the active one is selected, a report counts only with the main
    // window visible; otherwise the active profile's settings could land in the wrong record.
    if (selectedProfile != activeProfile && !(window_ && window_->IsMainWindowVisible()))
        return;
    ProfileRecord& record = SelectedRecord();
    const DeviceSettings& current = record.deviceSettings.settings;
    if (applyDepth == 0) {
        // Settings the keyboard never took are still the profile's, not its.
        if (unwrittenBlocks & BlockBit(kSettingsBlock))
            return;
        DeviceSettings reported;
        std::memcpy(&reported, settings, sizeof reported);
        if (lightsOff_)
            reported.brightness = current.brightness; // the dark preview is ours, not the owner's setting
        record.TakeSettings(reported);
        if (window_)
            window_->RefreshSettingsControls();
    } else if (std::memcmp(&current, settings, sizeof current) != 0) {
        settingsChangedDuringApply = true;
    }
}

void TClassDevice5172::HandleReadData(const uint8_t* data)
{
    // The address is little-endian: bytes 0x34, 0x12 give 0x1234. The count comes from the device,
    // so it is capped at one chunk before it is used as a copy length.
    const int address = data[1] | (data[2] << 8);
    const int count = std::min<int>(data[3], kChunkSize);
    // The image holds the three blocks back to back in address order; data
    // that does not fall wholly inside one block is not ours.
    int offset = -1;
    if (address + count <= kSettingsBlockSize)
        offset = address;
    else if (address >= kColourMapAddress && address + count <= kColourMapAddress + kColourMapBlockSize)
        offset = address - kColourMapAddress + static_cast<int>(offsetof(KeyboardImage, colourMap));
    else if (address >= kSlotsAddress && address + count <= kMemoryEnd)
        offset = address - kSlotsAddress + static_cast<int>(offsetof(KeyboardImage, slotImages));
    // Offset 0 is the start of the settings block, so only -1 stands for data outside the blocks.
    if (offset >= 0)
        std::memcpy(reinterpret_cast<uint8_t*>(&profiles_.image) + offset, data + 4, static_cast<size_t>(count));
}

// --- profiles and pages ---

// Key assignments wait for Apply; the painting colour and the key repeat stay
// in the program.
void TClassDevice5172::PreviewEdit(const ProfileChange& change)
{
    // The keyboard can show one profile at a time, so an edit to a profile that is not selected
    // has no preview. One change may carry both settings and key colours, and then both are sent.
    if (change.profile != selectedProfile)
        return;
    if (change.parts & kSettingsParts)
        LiveUpdate(kPreviewSettings);
    if (change.parts & kPartKeyColours)
        LiveUpdate(kPreviewColourMap);
}

void TClassDevice5172::OnProfileSelected(int)
{
    lockKeyOverrides = 0;
    if (window_)
        window_->RefreshPages();
    if (!suppressPreview)
        LiveUpdate(kPreviewSettings);
}

// Accepts every index unchanged; the work is in dropping the key selection and starting the
// lights' polling afresh for the new page.
int TClassDevice5172::CheckPageIndex(int index)
{
    if (window_)
        window_->ClearKeySelection();
    snapshotTimer_.start();
    return index;
}

void TClassDevice5172::OnPageShown(int index)
{
    if (window_)
        window_->OnPageShown(index);
}

void TClassDevice5172::Reload(bool)
{
    if (!IsVirtual() && !IsConnected()) {
        snapshotTimer_.stop();
        return;
    }
    // The active profile is selected before its settings are requested, so the reply handled in
    // HandleSettingsReport goes to the active record.
    SelectProfile(activeProfile);
    Command(kGetSettings);
    // The window is about to be shown: its first frame shows the lights the
    // keyboard last reported, not those of when it was hidden or none at all.
    if (window_ && layoutValid)
        window_->RefreshPicture(false);
    snapshotTimer_.start();
}

void TClassDevice5172::DiscardChanges(bool exiting)
{
    snapshotTimer_.stop();
    // A negative delay or rate means none is remembered, so there is nothing to restore.
    if (window_ && profiles_.rememberedRepeatDelay >= 0 && profiles_.rememberedRepeatRate >= 0)
        window_->RestoreRepeatSettings();
    if (!exiting) {
        // The records are reloaded before the profile is selected, so the pages refresh with the
        // stored values. The preview is held back during the selection because FinishLiveUpdate
        // ends live updating right after. On exit no reload is needed, only the end of the
        // preview.
        profiles_.LoadProfiles(-1);
        suppressPreview = true;
        SelectProfile(activeProfile);
        suppressPreview = false;
        if (window_)
            window_->ClearKeySelection();
    }
    FinishLiveUpdate(exiting);
}

void TClassDevice5172::CommitProfileSelection(bool keep)
{
    // Without keep the profile still becomes the active one, but savedProfile stays as it was.
    if (keep)
        savedProfile = selectedProfile;
    ApplyProfile(true, false);
}

void TClassDevice5172::ResetCurrentProfile()
{
    if (window_)
        window_->ClearKeySelection();
    // The defaults are saved to the file at once, so a later DiscardChanges, which reloads the
    // files, does not bring the old contents back.
    profiles_.SetProfileDefaults(selectedProfile);
    profiles_.SaveProfiles(selectedProfile);
    // The keyboard stores the active profile only: resetting it, and reading
    // it back into the active profile, while another one is shown would wipe
    // the active one. The shown profile's defaults are previewed instead, as
    // selecting it does.
    if (selectedProfile == activeProfile)
        ResetKeyboardProfile();
    else
        LiveUpdate(kPreviewSettings);
    if (window_)
        window_->RefreshPages();
}

bool TClassDevice5172::AcceptsFileName(const QString& fileName) { return IsFreeProfilePath(fileName); }

bool TClassDevice5172::TransferProfileFile(bool import, int profile, const QString& fileName)
{
    if (!import) {
        profiles_.ExportProfile(profile, fileName);
        return true;
    }
    // An import changes no record until the file has passed the check and any actions it contains
    // have been agreed to. What is stored is the record that was checked; the file is not read a
    // second time here.
    const ProfileFileCheck check = CheckProfileFile(fileName);
    if (check.refusal != FileRefusal::None) {
        if (window_)
            window_->TellProfileRefused(check.refusal, check.badField);
        return false;
    }
    // Nobody to ask means nobody agreed to what the keys would start.
    if (!check.actions.empty() && !(window_ && window_->AskImportActions(check.actions)))
        return false;
    const bool imported = profiles_.TakeProfile(profile, check.record);
    if (imported && window_)
        window_->RefreshPages();
    return imported;
}

namespace {
// Profile p, or the selected one when p < 0; null beyond the five.
ProfileRecord* RecordOf(KeyboardProfiles& profiles, int profile, int selected)
{
    if (profile < 0)
        profile = selected;
    // Checked after the substitution, so a selected index outside the range gives null as well.
    if (profile < 0 || profile >= kProfileCount)
        return nullptr;
    return &profiles.records[static_cast<size_t>(profile)];
}
} // namespace

// The result points into the profile's own record, so writing through it changes the profile
// directly.
MacroRecord* TClassDevice5172::GetAssignmentRecord(int key, int profile)
{
    ProfileRecord* record = RecordOf(profiles_, profile, selectedProfile);
    if (!record || key < 0 || key >= kKeySlotCount)
        return nullptr;
    return &record->keySlots[key];
}

// Returns the record's own bytes viewed as UTF-16, not a copy, so later changes to the record show
// through the pointer. outKey is set only on success.
const char16_t* TClassDevice5172::GetLaunchPath(int key, int& outKey, int profile)
{
    ProfileRecord* record = RecordOf(profiles_, profile, selectedProfile);
    if (!record || key < 0 || key >= kKeySlotCount)
        return nullptr;
    outKey = key;
    return reinterpret_cast<const char16_t*>(record->launchPaths[key].bytes);
}

const char16_t* TClassDevice5172::GetSendString(int key, int& outKey, int profile)
{
    ProfileRecord* record = RecordOf(profiles_, profile, selectedProfile);
    if (!record || key < 0 || key >= kKeySlotCount)
        return nullptr;
    outKey = key;
    return reinterpret_cast<const char16_t*>(record->sendTexts[key].bytes);
}

// Returns the profile's name and gives its program path through path, which is null whenever the
// name is.
const char16_t* TClassDevice5172::GetProfileName(int profile, const char16_t*& path)
{
    path = nullptr;
    ProfileRecord* record = RecordOf(profiles_, profile, selectedProfile);
    if (!record)
        return nullptr;
    path = reinterpret_cast<const char16_t*>(record->programPath.bytes);
    return reinterpret_cast<const char16_t*>(record->profileName.bytes);
}

int TClassDevice5172::BuildPages(const QString& skinFolder, QWidget* form, int left, int top)
{
    if (!window_)
        return 0;
    // The records are loaded first so that the new pages are built from the files' contents.
    // Without a window nothing is loaded and the result is 0.
    profiles_.LoadProfiles(-1);
    DestroyPages();
    return window_->BuildPages(skinFolder, form, left, top);
}

void TClassDevice5172::ApplyTexts()
{
    if (window_)
        window_->ApplyTexts();
}

void TClassDevice5172::OnMainWindowMoved()
{
    // Restarting a running timer puts off its next tick by a full interval, so polling pauses
    // while the window is being dragged. A stopped timer stays stopped.
    if (snapshotTimer_.isActive())
        snapshotTimer_.start();
}

void TClassDevice5172::DeleteDataFiles() { DeleteProfileDataFiles(); }

QString TClassDevice5172::ProfileFileExtension() { return QString::fromLatin1(kProfileFileExtension); }
QString TClassDevice5172::ProfileFileTypeName() { return QString::fromLatin1(kProfileFileTypeName); }

QString TClassDevice5172::FirmwareIdentity() { return QStringLiteral("QN-5172-PX3316C"); }
// The question marks are escaped because two of them followed by a minus form a trigraph, which
// would turn into a tilde where trigraphs are enabled.
QString TClassDevice5172::FirmwareFileMask() { return FirmwareIdentity() + QStringLiteral("-\?\?\?\?\?\?-*.\?\?-\?\?\?\?-\?\?\?\?"); }

bool TClassDevice5172::ParseFirmwareFileName(const QString& name, int& version, uint32_t& secondNumber)
{
    int sum = -1;
    // The leading colons select the free function; without them the call would look up this
    // method's own name. A sum left at -1 comes out as 0xFFFFFFFF.
    const bool parsed = ::ParseFirmwareFileName(FirmwareIdentity(), name, version, sum);
    secondNumber = static_cast<uint32_t>(sum);
    return parsed;
}

void TClassDevice5172::ResetFirmwareImage()
{
    const QString name = QString::fromLatin1(kBuiltinFirmwareName);
    uint32_t sum = 0;
    int version = -1;
    // The built-in image is offered only when its name parses and its version lies within the
    // supported range, both ends included. Otherwise the base class's reset applies and the
    // mismatch is logged.
    if (ParseFirmwareFileName(name, version, sum) && version >= MinFirmwareVersion() &&
        version <= MaxFirmwareVersion()) {
        firmwareFileVersion = version;
        firmwareFileName = name;
        // Points at the program's static array, so there is nothing to free.
        builtinFirmwareData = kBuiltinFirmwareImage;
        builtinFirmwareLength = kBuiltinFirmwareLength;
        return;
    }
    TClassDevice::ResetFirmwareImage();
    qCritical("%s, \"%s\" define Error!", "VX70LUM", kBuiltinFirmwareName);
}
