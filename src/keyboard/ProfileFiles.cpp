#include "keyboard/ProfileFiles.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "util/ProcessState.h"

#include <QDir>
#include <QFile>
#include <cstring>

const char kProfileFileExtension[] = ".VX70LUM";
const char kProfileFileTypeName[] = "VX70LUM Profile";
const char kProfileSettingsFileName[] = "config_VX70LUM.ini";

std::array<ProfileRecord, kProfileCount> profileRecords{};
KeyboardImage keyboardImage{};
int rememberedRepeatDelay = -1;
int rememberedRepeatRate = -1;

namespace {

const QString kSettingSection = QStringLiteral("Setting");
const QString kActiveProfileKey = QStringLiteral("ActiveProfile");
const QString kActivePageKey = QStringLiteral("ActivePage");

TClassDevice* profileOwner = nullptr;
std::function<void(bool)> shellHookSwitch;

bool IsProfileIndex(int index) { return index >= 0 && index < kProfileCount; }

int ActiveIndex() { return profileOwner && IsProfileIndex(profileOwner->activeProfile) ? profileOwner->activeProfile : 0; }
int SelectedIndex()
{
    return profileOwner && IsProfileIndex(profileOwner->selectedProfile) ? profileOwner->selectedProfile : 0;
}

// Runs fn for index (all five when negative, none when above 4).
template <typename Fn> void ForProfiles(int index, Fn fn)
{
    if (index >= kProfileCount)
        return;
    int first = index < 0 ? 0 : index;
    int last = index < 0 ? kProfileCount - 1 : index;
    for (int i = first; i <= last; ++i)
        fn(i);
}

bool EnsureConfigFolder() { return QDir().mkpath(configDir); }

// A record file is good only when it is exactly one record long and its sum holds.
bool ReadRecordFile(const QString& path, ProfileRecord& record)
{
    ProfileRecord buffer;
    if (!ReadFileExact(path, &buffer, sizeof buffer) || !HasValidRecordSum(buffer))
        return false;
    record = buffer;
    return true;
}

bool WriteRecordFile(const QString& path, ProfileRecord& record)
{
    UpdateRecordSum(record);
    return WriteFileAtomic(path, &record, sizeof record);
}

int ResolveIndex(int index) { return index < 0 ? SelectedIndex() : index; }

} // namespace

void RegisterProfileOwner(TClassDevice* owner) { profileOwner = owner; }
TClassDevice* ProfileOwner() { return profileOwner; }
void SetShellHookSwitch(std::function<void(bool)> setActive) { shellHookSwitch = std::move(setActive); }

QString ProfileFileName(int index)
{
    if (!IsProfileIndex(index))
        return configDir;
    return configDir + QStringLiteral("Default") + QString::number(index + 1) + kProfileFileExtension;
}

QString ProfileSettingsPath() { return configDir + kProfileSettingsFileName; }

void SetProfileDefaults(int index)
{
    ForProfiles(index, [](int i) {
        FillProfileDefaults(profileRecords[i], i);
        UpdateRecordSum(profileRecords[i]);
    });
}

void LoadProfiles(int index)
{
    if (index >= kProfileCount)
        return;
    ForProfiles(index, [](int i) {
        if (!ReadRecordFile(ProfileFileName(i), profileRecords[i])) {
            KeepDamagedCopy(ProfileFileName(i)); // nothing when it was missing
            SetProfileDefaults(i);
            SaveProfiles(i);
        }
    });
    SyncProgramPaths();
    const ProfileRecord& active = profileRecords[ActiveIndex()];
    CopyProfileToKeyboardImage(active);
    rememberedRepeatDelay = active.repeatDelay;
    rememberedRepeatRate = active.repeatRate;
}

void SaveProfiles(int index)
{
    if (index >= kProfileCount)
        return;
    EnsureConfigFolder();
    ForProfiles(index, [](int i) {
        if (!WriteRecordFile(ProfileFileName(i), profileRecords[i]))
            NoteDataFileWriteFailed();
    });
    SyncProgramPaths();
}

void RefreshSums()
{
    for (auto& record : profileRecords) {
        UpdateBlockSum(record.deviceSettings);
        UpdateBlockSum(record.keyColourMap);
        RebuildSlotImages(record);
        UpdateRecordSum(record);
    }
}

bool ExportProfile(int index, const QString& path)
{
    index = ResolveIndex(index);
    if (!IsProfileIndex(index))
        return false;
    return WriteRecordFile(path, profileRecords[index]);
}

bool ImportProfile(int index, const QString& path)
{
    index = ResolveIndex(index);
    if (!IsProfileIndex(index) || !ReadRecordFile(path, profileRecords[index]))
        return false;
    SyncProgramPaths();
    return true;
}

void SetActiveProfile(int index)
{
    index = ResolveIndex(index);
    if (!IsProfileIndex(index))
        return;
    int page = kDefaultActivePage;
    if (profileOwner) {
        profileOwner->activeProfile = index;
        page = profileOwner->currentPage;
    }
    EnsureConfigFolder();
    IniFile ini(ProfileSettingsPath());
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

void SyncProgramPaths()
{
    if (!profileOwner)
        return;
    if (shellHookSwitch)
        shellHookSwitch(false);
    for (int j = 0; j < kProfileCount; ++j) {
        auto& entry = profileOwner->executablePaths[j];
        const auto& path = profileRecords[j].programPath;
        entry[kExecutablePathUnits - 1] = 0;
        bool same = true;
        for (int u = 0; u < kExecutablePathUnits && same; ++u)
            same = entry[u] == path.At(static_cast<size_t>(u));
        if (same)
            continue;
        for (int u = 0; u < kExecutablePathUnits; ++u)
            entry[u] = path.At(static_cast<size_t>(u));
        entry[kExecutablePathUnits - 1] = 0;
    }
    if (shellHookSwitch)
        shellHookSwitch(true);
}

void ReadProfileSettings(TClassDevice& device)
{
    const QString path = ProfileSettingsPath();
    int active = ReadIniNumber(path, kSettingSection, kActiveProfileKey, 0, false);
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
    QFile::remove(ProfileSettingsPath());
    for (int i = 0; i < kProfileCount; ++i)
        QFile::remove(ProfileFileName(i));
}

void CopyProfileToKeyboardImage(const ProfileRecord& record)
{
    keyboardImage.settings = record.deviceSettings;
    keyboardImage.colourMap = record.keyColourMap;
    std::memcpy(keyboardImage.slotImages, record.slotImages, sizeof keyboardImage.slotImages);
}
