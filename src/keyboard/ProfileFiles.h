#pragma once
// The five profile records of the keyboard, their files under configDir
// ("Default1.VX70LUM" .. "Default5.VX70LUM"), export and import, and the
// settings file config_VX70LUM.ini with the active profile and page.
#include "device/ClassDevice.h"
#include "keyboard/ProfileEdits.h"
#include "keyboard/ProfileRecord.h"

#include <QString>
#include <array>
#include <functional>

extern const char kProfileFileExtension[];   // ".VX70LUM"
extern const char kProfileFileTypeName[];    // "VX70LUM Profile"
extern const char kProfileSettingsFileName[]; // "config_VX70LUM.ini"
constexpr int kKeyboardPageCount = 3;
constexpr int kDefaultActivePage = 2;

// Switches the foreground watcher off (false) and back (true) around the copy
// of program paths; installed by the main window.
void SetShellHookSwitch(std::function<void(bool active)> setActive);

QString ProfileFileName(int index);
// The record as profile index's file holds it; false when the file is missing or damaged.
bool ReadProfileFile(int index, ProfileRecord& record);
QString ProfileSettingsPath();

// The five records of one keyboard and what goes with them. The owner is the
// device object whose active/selected profile and executablePaths go with
// the records; without one, profile 0 counts as active and selected.
class KeyboardProfiles {
public:
    explicit KeyboardProfiles(TClassDevice* owner = nullptr) : owner_(owner) {}
    KeyboardProfiles(const KeyboardProfiles&) = delete;
    KeyboardProfiles& operator=(const KeyboardProfiles&) = delete;

    std::array<ProfileRecord, kProfileCount> records{};
    // The windows' edits of the records, announced to whoever follows them.
    ProfileEdits edits{records};
    // The keyboard's stored blocks as last read or written.
    KeyboardImage image{};
    // The active profile's key repeat delay and speed, to put back when the
    // pages are left; -1 until profiles have been loaded.
    int rememberedRepeatDelay = -1;
    int rememberedRepeatRate = -1;

    // index < 0: all five; 0..4: that one; above 4: nothing.
    void SetProfileDefaults(int index);
    void LoadProfiles(int index);
    void SaveProfiles(int index);
    void RefreshSums();
    // Whether a record holds edits its file does not (or a file cannot be read).
    bool DifferFromFiles() const;

    // index < 0: the selected profile.
    bool ExportProfile(int index, const QString& path);
    // Takes only a file that CheckProfileFile accepts.
    bool ImportProfile(int index, const QString& path);
    // A checked record into profile index.
    bool TakeProfile(int index, const ProfileRecord& record);
    void SetActiveProfile(int index);
    // The owner's executablePaths <- the records' program paths.
    void SyncProgramPaths();

    // image <- the record's settings, colour map and slot images.
    void CopyProfileToKeyboardImage(const ProfileRecord& record);

private:
    int ActiveIndex() const;
    int SelectedIndex() const;
    int ResolveIndex(int index) const { return index < 0 ? SelectedIndex() : index; }

    TClassDevice* owner_;
};

bool IsFreeProfilePath(const QString& path);

// Reads ActiveProfile and ActivePage into the owner (range-checked) and starts
// selectedProfile and savedProfile at the active profile.
void ReadProfileSettings(TClassDevice& device);
// Deletes config_VX70LUM.ini and the five profile files.
void DeleteProfileDataFiles();
