#pragma once
// Process-wide state that every layer reads: the program's folders, the start
// flags and the activity state that automatic work checks before it acts.
#include <QString>

class TClassDevice;

// Folders, each with a trailing slash. Set once by InitProgramFolders.
extern QString exeDir;
extern QString dataDir; // skins/, the tray icons, font/
extern QString skinDir;
extern QString configDir;

// exeDir from the program file; dataDir as DataFolderOf decides and skinDir
// in it; configDir as ChooseConfigFolder (util/ProgramFolder.h) decides.
void InitProgramFolders();
// For tests and tools: every folder set explicitly, the data folder being exe.
void SetProgramFolders(const QString& exe, const QString& skins, const QString& config);

// Start flags.
extern bool showAtStart;
extern bool deleteDataOnExit;
extern bool demoMode;
extern bool appConstructed;
extern bool appStarted;

// Page pictures are megabytes each and let go after drawing: blocks this
// large get their own mappings, which go back to the system when freed,
// instead of the allocator raising its threshold and keeping them in the heap.
void KeepLargeBlocksInOwnMappings();

// Application termination was requested (or Qt is closing down).
bool IsTerminating();
void RequestTermination();
void ClearTerminationRequest(); // tests only

// Activity state.
void NoteDialogOpen(bool opening);
bool IsDialogOpen();
void NoteSkinHandler(bool entering);
bool IsSkinHandlerRunning();
void SetPopupMenuShowing(bool showing);
bool IsPopupMenuShowing();

// Firmware-update state.
bool IsFirmwareUpdateRunning();
void SetFirmwareUpdateRunning(bool running, TClassDevice* device);
bool IsFirmwareDownloadActive();
void SetFirmwareDownloadActive(bool active);
TClassDevice* GetFirmwareUpdateDevice();
void ClearFirmwareUpdateState();
