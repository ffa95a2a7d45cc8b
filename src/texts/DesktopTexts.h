#pragma once
// Texts of the desktop side of the program (command line, data folder,
// device access, display server), in the three languages of the text tables.
#include <QString>

enum class DesktopText {
    Usage,              // --help
    UnknownStartWord,   // %1: the word
    NoXServer,          // which features need X11
    DataFolderTitle,
    DataFolderUnusable, // %1: the folder
    DataFileNotSaved,   // %1: the file
    AccessTitle,
    AccessDenied,
    UnappliedChangesApply,   // asked before a firmware update
    UnappliedChangesDiscard, // asked when the first answer was no
    NoKeyboardTitle,
    NoKeyboardCable,      // nothing plugged in
    NoKeyboardAccess,     // plugged in, but this user may not open it
    NoKeyboardReopenTray,
    NoKeyboardReopen,     // no tray
    TrayLightsOff,
    TrayLightsOffWhenLocked,
    Count
};

// The text in the current interface language; before one is chosen, in the
// system language.
QString GetDesktopText(DesktopText id);
// The text in the language of the table with the given tag (English for others).
QString GetDesktopText(DesktopText id, int tableTag);
