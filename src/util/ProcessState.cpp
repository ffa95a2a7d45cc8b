/*
 * Keeps process-wide state in plain variables: the folders and start flags are public globals,
 * while the activity and firmware values are reached through small functions. The folders are
 * empty strings until InitProgramFolders or SetProgramFolders has run. RequestTermination also
 * asks Qt to quit, whereas the other setters only store.
 */
#include "util/ProcessState.h"
#include "util/ProgramFolder.h"

#include <QCoreApplication>
#include <malloc.h>

QString exeDir;
QString dataDir;
QString skinDir;
QString configDir;

bool showAtStart = true;
bool deleteDataOnExit = false;
bool demoMode = false;
bool appConstructed = false;
bool appStarted = false;

namespace {
bool terminationRequested = false;
int openDialogCount = 0;
int skinHandlerDepth = 0;
bool popupMenuShowing = false;
bool firmwareUpdateRunning = false;
bool firmwareDownloadActive = false;
TClassDevice* firmwareUpdateDevice = nullptr;
} // namespace

void InitProgramFolders()
{
    // The order matters: dataDir comes from exeDir, and the last two need dataDir, whose trailing
    // slash the plain concatenation relies on.
    exeDir = ProgramFolder();
    dataDir = DataFolderOf(exeDir);
    skinDir = dataDir + "skins/";
    configDir = ChooseConfigFolder(ConfigFolderFactsOf(exeDir, dataDir));
}

void SetProgramFolders(const QString& exe, const QString& skins, const QString& config)
{
    exeDir = exe;
    dataDir = exe;
    skinDir = skins;
    configDir = config;
}

bool IsTerminating() { return terminationRequested || QCoreApplication::closingDown(); }
void RequestTermination()
{
    // The flag makes IsTerminating true at once, while the queued quit waits for the event loop.
    // Without an application object only the flag is set.
    terminationRequested = true;
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}
void ClearTerminationRequest() { terminationRequested = false; }

void NoteDialogOpen(bool opening)
{
    // Counting allows nested dialogs: two opened and one closed leaves 1, still open. An unmatched
    // close stays at 0 instead of cancelling out the next open.
    if (opening)
        ++openDialogCount;
    else if (openDialogCount > 0)
        --openDialogCount;
}
bool IsDialogOpen() { return openDialogCount > 0; }

void NoteSkinHandler(bool entering)
{
    if (entering)
        ++skinHandlerDepth;
    else if (skinHandlerDepth > 0)
        --skinHandlerDepth;
}
bool IsSkinHandlerRunning() { return skinHandlerDepth > 0; }

void SetPopupMenuShowing(bool showing) { popupMenuShowing = showing; }
bool IsPopupMenuShowing() { return popupMenuShowing; }

bool IsFirmwareUpdateRunning() { return firmwareUpdateRunning; }
void SetFirmwareUpdateRunning(bool running, TClassDevice* device)
{
    firmwareUpdateRunning = running;
    // The device is kept only while an update runs, so callers get null afterwards.
    firmwareUpdateDevice = running ? device : nullptr;
}
bool IsFirmwareDownloadActive() { return firmwareDownloadActive; }
void SetFirmwareDownloadActive(bool active) { firmwareDownloadActive = active; }
TClassDevice* GetFirmwareUpdateDevice() { return firmwareUpdateDevice; }
void ClearFirmwareUpdateState()
{
    firmwareUpdateRunning = false;
    firmwareDownloadActive = false;
    firmwareUpdateDevice = nullptr;
}

void KeepLargeBlocksInOwnMappings()
{
    constexpr int kThresholdBytes = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kThresholdBytes);
}
