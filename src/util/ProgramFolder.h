#pragma once
#include <QString>

// Folder of the program file, with a trailing slash.
QString ProgramFolder();

// Folder of the program's data (skins/, the tray icons, font/), with a
// trailing slash: the program folder itself when skins/ sits beside the
// program (a build folder, a portable copy); otherwise <prefix>/share/vx70lum/
// of a copy installed as <prefix>/bin/vx70lum. When neither holds skins/ it is
// the program folder, so the missing skin set is reported there.
QString DataFolderOf(const QString& exeDir);

// Name of the marker file that an installed data folder holds: the data files
// of such a copy live in the user's config folder, never beside the program.
inline constexpr char kInstalledCopyMarker[] = "config-in-home";

// What decides where the data files live.
struct ConfigFolderFacts {
    QString exeDir;               // with a trailing slash
    bool installedCopy = false;   // the data folder holds kInstalledCopyMarker
    bool exeDirWritable = false;
    bool configBesideWritable = false; // exeDir + "config/" exists and is writable
    QString xdgConfigHome;        // $XDG_CONFIG_HOME as given
    QString homeDir;
};

// exeDir + "config/" for a copy run from a folder the user can write to (a
// build folder, a portable copy); otherwise $XDG_CONFIG_HOME/vx70lum/, with
// ~/.config standing in for an unset or relative $XDG_CONFIG_HOME.
QString ChooseConfigFolder(const ConfigFolderFacts& facts);
// The facts of this process, whose data folder is dataDir.
ConfigFolderFacts ConfigFolderFactsOf(const QString& exeDir, const QString& dataDir);
