/*
 * Moves profile records between memory and their files, and keeps the owner's program paths and
 * the keyboard image in step with them. A record is read whole and taken only when its sum holds;
 * its sum is renewed before it is written. Loading, saving and taking a record end by copying the
 * program paths to the owner, since its list is a separate copy. The active profile and page are
 * kept apart in the settings file, which is read with range checks.
 */
#include "keyboard/ProfileFiles.h"
#include "keyboard/ProfileCheck.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "util/ProcessState.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <memory>

const char kProfileFileExtension[] = ".VX70LUM";
const char kProfileFileTypeName[] = "VX70LUM Profile";
const char kProfileSettingsFileName[] = "config_VX70LUM.ini";

namespace {

const QString kSettingSection = QStringLiteral("Setting");
const QString kActiveProfileKey = QStringLiteral("ActiveProfile");
const QString kActivePageKey = QStringLiteral("ActivePage");

// Empty until the main window installs it, so it is tested before each call.
std::function<void(bool)> shellHookSwitch;

bool IsProfileIndex(int index) { return index >= 0 && index < kProfileCount; }

// Runs fn for index (all five when negative, none when above 4).
template <typename Fn> void ForProfiles(int index, Fn fn)
{
    // Without this, index 5 would give first = last = 5 and fn would reach past the records.
    if (index >= kProfileCount)
        return;
    int first = index < 0 ? 0 : index;
    int last = index < 0 ? kProfileCount - 1 : index;
    for (int i = first; i <= last; ++i)
        fn(i);
}

// mkpath also succeeds when the folder is already there, so this can run before every save.
bool EnsureConfigFolder() { return QDir().mkpath(configDir); }

// A record file is good only when it is exactly one record long and its sum holds.
bool ReadRecordFile(const QString& path, ProfileRecord& record)
{
    // Read into a buffer first, so a missing or damaged file leaves the caller's record untouched.
    ProfileRecord buffer;
    if (!ReadFileExact(path, &buffer, sizeof buffer) || !HasValidRecordSum(buffer))
        return false;
    record = buffer;
    return true;
}

void RefreshRecordSums(ProfileRecord& record)
{
    UpdateBlockSum(record.deviceSettings);
    UpdateBlockSum(record.keyColourMap);
    RebuildSlotImages(record);
    // Last, because the record sum covers the block sums and slot images renewed above.
    UpdateRecordSum(record);
}

bool WriteRecordFile(const QString& path, ProfileRecord& record)
{
    // Renews the record's sum alone, in the caller's record too; block sums and slot images go to
    // the file as they stand.
    UpdateRecordSum(record);
    return WriteFileAtomic(path, &record, sizeof record);
}

} // namespace

void SetShellHookSwitch(std::function<void(bool)> setActive) { shellHookSwitch = std::move(setActive); }

QString ProfileFileName(int index)
{
    // An index outside the profiles gives the bare folder, so callers that open the file check the
    // index first.
    if (!IsProfileIndex(index))
        return configDir;
    return configDir + QStringLiteral("Default") + QString::number(index + 1) + kProfileFileExtension;
}

bool ReadProfileFile(int index, ProfileRecord& record)
{
    return IsProfileIndex(index) && ReadRecordFile(ProfileFileName(index), record);
}

QString ProfileSettingsPath() { return configDir + kProfileSettingsFileName; }

int KeyboardProfiles::ActiveIndex() const
{
    // Without an owner, or with an index out of range, this gives 0, so the result can index
    // records directly.
    return owner_ && IsProfileIndex(owner_->activeProfile) ? owner_->activeProfile : 0;
}

int KeyboardProfiles::SelectedIndex() const
{
    return owner_ && IsProfileIndex(owner_->selectedProfile) ? owner_->selectedProfile : 0;
}

void KeyboardProfiles::SetProfileDefaults(int index)
{
    ForProfiles(index, [this](int i) {
        FillProfileDefaults(records[i], i);
        UpdateRecordSum(records[i]);
    });
}

void KeyboardProfiles::LoadProfiles(int index)
{
    // ForProfiles would skip such an index by itself, but the lines after it would still replace
    // the image and the remembered repeat values.
    if (index >= kProfileCount)
        return;
    ForProfiles(index, [this](int i) {
        if (!ReadRecordFile(ProfileFileName(i), records[i])) {
            // The copy has to come before SaveProfiles, which writes the defaults over the same
            // path.
            KeepDamagedCopy(ProfileFileName(i)); // nothing when it was missing
            SetProfileDefaults(i);
            SaveProfiles(i);
        }
    });
    SyncProgramPaths();
    // Image and repeat values come from the active profile, even when index named another one to
    // load.
    const ProfileRecord& active = records[ActiveIndex()];
    CopyProfileToKeyboardImage(active);
    rememberedRepeatDelay = active.repeatDelay;
    rememberedRepeatRate = active.repeatRate;
}

void KeyboardProfiles::SaveProfiles(int index)
{
    if (index >= kProfileCount)
        return;
    EnsureConfigFolder();
    ForProfiles(index, [this](int i) {
        // A failed write is noted and the remaining profiles are still saved.
        if (!WriteRecordFile(ProfileFileName(i), records[i]))
            NoteDataFileWriteFailed();
    });
    SyncProgramPaths();
}

void KeyboardProfiles::RefreshSums()
{
    for (auto& record : records)
        RefreshRecordSums(record);
}

bool KeyboardProfiles::DifferFromFiles() const
{
    // Sums and slot images follow the data only when applied: compare both sides refreshed.
    auto edited = std::make_unique<ProfileRecord>();
    auto stored = std::make_unique<ProfileRecord>();
    for (int i = 0; i < kProfileCount; ++i) {
        // A file that cannot be read counts as a difference, so its profile is not taken for
        // saved.
        if (!ReadRecordFile(ProfileFileName(i), *stored))
            return true;
        *edited = records[i];
        // Refreshing works on copies: the method is const, and records keep their present sums
        // until an apply.
        RefreshRecordSums(*edited);
        RefreshRecordSums(*stored);
        if (std::memcmp(edited.get(), stored.get(), sizeof(ProfileRecord)) != 0)
            return true;
    }
    return false;
}

bool KeyboardProfiles::ExportProfile(int index, const QString& path)
{
    // A negative index becomes the selected profile here, so the test below turns away just those
    // above the last.
    index = ResolveIndex(index);
    if (!IsProfileIndex(index))
        return false;
    return WriteRecordFile(path, records[index]);
}

bool KeyboardProfiles::ImportProfile(int index, const QString& path)
{
    const ProfileFileCheck check = CheckProfileFile(path);
    // The record that was checked is the one taken; the file is not read a second time, so it
    // cannot change in between.
    return check.refusal == FileRefusal::None && TakeProfile(index, check.record);
}

bool KeyboardProfiles::TakeProfile(int index, const ProfileRecord& record)
{
    index = ResolveIndex(index);
    if (!IsProfileIndex(index))
        return false;
    // Changes memory only: until SaveProfiles runs, the profile's file keeps its former content.
    records[index] = record;
    // What goes to the keyboard is made from the key slots, never taken as it stands.
    RebuildSlotImages(records[index]);
    // After RebuildSlotImages, since the new slot images change the bytes the sum covers.
    UpdateRecordSum(records[index]);
    SyncProgramPaths();
    return true;
}

void KeyboardProfiles::SetActiveProfile(int index)
{
    index = ResolveIndex(index);
    if (!IsProfileIndex(index))
        return;
    int page = kDefaultActivePage;
    if (owner_) {
        // Only the active index moves; selectedProfile and savedProfile are left to the caller.
        owner_->activeProfile = index;
        page = owner_->currentPage;
    }
    EnsureConfigFolder();
    IniFile ini = LoadDataIni(ProfileSettingsPath());
    ini.setValue(kSettingSection, kActiveProfileKey, QString::number(index));
    ini.setValue(kSettingSection, kActivePageKey, QString::number(page));
    if (!ini.save())
        NoteDataFileWriteFailed();
}

bool IsFreeProfilePath(const QString& path)
{
    for (int i = 0; i < kProfileCount; ++i)
        if (path == ProfileFileName(i))
            return false;
    return true;
}

void KeyboardProfiles::SyncProgramPaths()
{
    if (!owner_)
        return;
    // The watcher stays off while paths are rewritten unit by unit, so it cannot match a
    // half-copied one. No return may come between this and the switch back on.
    if (shellHookSwitch)
        shellHookSwitch(false);
    for (int j = 0; j < kProfileCount; ++j) {
        auto& entry = owner_->executablePaths[j];
        const auto& path = records[j].programPath;
        // Ends the owner's entry before it is compared, so its last unit counts as 0 in the
        // comparison.
        entry[kExecutablePathUnits - 1] = 0;
        bool same = true;
        for (int u = 0; u < kExecutablePathUnits && same; ++u)
            same = entry[u] == path.At(static_cast<size_t>(u));
        if (same)
            continue;
        for (int u = 0; u < kExecutablePathUnits; ++u)
            entry[u] = path.At(static_cast<size_t>(u));
        // Cuts a path that fills the whole field, so the entry ends inside its array whatever the
        // record held.
        entry[kExecutablePathUnits - 1] = 0;
    }
    if (shellHookSwitch)
        shellHookSwitch(true);
}

void ReadProfileSettings(TClassDevice& device)
{
    const QString path = ProfileSettingsPath();
    int active = ReadIniNumber(path, kSettingSection, kActiveProfileKey, 0, false);
    // The file may hold any number, while the index is used on the records, so a bad one falls
    // back to the first profile.
    if (!IsProfileIndex(active))
        active = 0;
    int page = ReadIniNumber(path, kSettingSection, kActivePageKey, kDefaultActivePage, false);
    if (page < 0 || page >= kKeyboardPageCount)
        page = kDefaultActivePage;
    device.activeProfile = active;
    device.selectedProfile = active;
    device.savedProfile = active;
    device.currentPage = page;
}

void DeleteProfileDataFiles()
{
    // Removing a file that is not there merely returns false, so a partly missing set needs no
    // special care.
    QFile::remove(ProfileSettingsPath());
    for (int i = 0; i < kProfileCount; ++i)
        QFile::remove(ProfileFileName(i));
}

void KeyboardProfiles::CopyProfileToKeyboardImage(const ProfileRecord& record)
{
    // The blocks are copied together with their sums, so these must be right before the call;
    // nothing is recomputed here.
    image.settings = record.deviceSettings;
    image.colourMap = record.keyColourMap;
    // The size is that of the image's array, so the record's slotImages must be at least as large.
    std::memcpy(image.slotImages, record.slotImages, sizeof image.slotImages);
}
