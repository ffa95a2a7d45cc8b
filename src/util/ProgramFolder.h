#pragma once
#include <QString>

// Folder of the program file, with a trailing slash.
QString ProgramFolder();

// Name of the marker file that an installed program folder holds: its data
// files then live in the user's config folder, never beside the program.
inline constexpr char kInstalledCopyMarker[] = "config-in-home";

// What decides where the data files live.
struct ConfigFolderFacts {
    QString exeDir;               // with a trailing slash
    bool installedCopy = false;   // exeDir holds kInstalledCopyMarker
    bool exeDirWritable = false;
    bool configBesideWritable = false; // exeDir + "config/" exists and is writable
    QString xdgConfigHome;        // $XDG_CONFIG_HOME as given
    QString homeDir;
};

// exeDir + "config/" for a copy run from a folder the user can write to (a
// build folder, a portable copy); otherwise $XDG_CONFIG_HOME/vx70lum/, with
// ~/.config standing in for an unset or relative $XDG_CONFIG_HOME.
QString ChooseConfigFolder(const ConfigFolderFacts& facts);
// The facts of this process.
ConfigFolderFacts ConfigFolderFactsOf(const QString& exeDir);
