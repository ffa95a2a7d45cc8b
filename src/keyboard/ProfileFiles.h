#pragma once
// The five profile records of the keyboard, their files under configDir
// ("Default1.VX70LUM" .. "Default5.VX70LUM"), export and import, and the
// settings file config_VX70LUM.ini with the active profile and page.
#include "device/ClassDevice.h"
#include "keyboard/ProfileRecord.h"

#include <QString>
#include <array>
#include <functional>

extern const char kProfileFileExtension[];   // ".VX70LUM"
extern const char kProfileFileTypeName[];    // "VX70LUM Profile"
extern const char kProfileSettingsFileName[]; // "config_VX70LUM.ini"
constexpr int kKeyboardPageCount = 3;
constexpr int kDefaultActivePage = 2;

// The five records, process-wide.
extern std::array<ProfileRecord, kProfileCount> profileRecords;
// The keyboard's stored blocks as last read or written.
extern KeyboardImage keyboardImage;
// The active profile's Windows repeat delay and speed, to put back when the
// pages are left; -1 until profiles have been loaded.
extern int rememberedRepeatDelay;
extern int rememberedRepeatRate;

// The device object whose active/selected profile and executablePaths go with
// the records (the keyboard object registers itself). Without one, profile 0
// counts as active and selected.
void RegisterProfileOwner(TClassDevice* owner);
TClassDevice* ProfileOwner();
// Switches the foreground watcher off (false) and back (true) around the copy
// of program paths; installed by the main window.
void SetShellHookSwitch(std::function<void(bool active)> setActive);

QString ProfileFileName(int index);
QString ProfileSettingsPath();

// index < 0: all five; 0..4: that one; above 4: nothing.
void SetProfileDefaults(int index);
void LoadProfiles(int index);
void SaveProfiles(int index);
void RefreshSums();

// index < 0: the selected profile.
bool ExportProfile(int index, const QString& path);
bool ImportProfile(int index, const QString& path);
void SetActiveProfile(int index);
bool IsFreeProfilePath(const QString& path);
void SyncProgramPaths();

// Reads ActiveProfile and ActivePage into the owner (range-checked) and starts
// selectedProfile and savedProfile at the active profile.
void ReadProfileSettings(TClassDevice& device);
// Deletes config_VX70LUM.ini and the five profile files.
void DeleteProfileDataFiles();

// keyboardImage <- the record's settings, colour map and slot images.
void CopyProfileToKeyboardImage(const ProfileRecord& record);
