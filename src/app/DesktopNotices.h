#pragma once
// Problems of the desktop around the program that the user must hear about,
// each told once per run in the skinned message box, after the event loop
// has started: the data folder cannot be used, a data file was not saved,
// a keyboard is present that this user may not open.
#include <QString>

class THidController;

// From now on a failed write of a file in configDir is told (once).
void WatchDataFileWrites();
void StopWatchingDataFileWrites();

// The folder could not be created or is not writable.
void TellDataFolderUnusable(const QString& folder);
// A data file was not saved; quiet after any data folder notice.
void TellDataFileNotSaved(const QString& path);
// Tells, after the event loop has started, which damaged data files were
// replaced by defaults (and where their originals are kept), and a data file
// write that failed since the last call. Callers may be inside device work.
void PostDataFileNotices();
// A keyboard the device table wants is plugged in but cannot be opened.
void TellKeyboardAccessDenied();

// True when the controller lists a device of the device table that this
// user may not open, while no device of the table is connected.
bool KeyboardLockedOut(const THidController& controller);

void ResetDesktopNotices(); // tests only
