// The process frame of the main window: construction, the single-instance
// rule, the start step, closing and destruction.
#include "app/DesktopNotices.h"
#include "app/DesktopReach.h"
#include "app/DeviceActions.h"
#include "app/DeviceView.h"
#include "app/DialogWindows.h"
#include "app/KeepAlive.h"
#include "app/LightSyncSettings.h"
#include "app/MainPageActions.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "app/WindowServices.h"
#include "app/PlainMessage.h"
#include "texts/Language.h"
#include "texts/InterfaceFont.h"
#include "texts/TextAppliers.h"
#include "device/ClassDevice.h"
#include "device/DeviceTable.h"
#include "pages/KeyboardPages.h"
#include "sim/KeyboardEmulator.h"
#include "skin/SkinImage.h"
#include "skin/SkinKeyboard.h"
#include "keyboard/ProfileFiles.h"
#include "util/FileIo.h"
#include "util/Process.h"
#include "util/ProcessState.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <malloc.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

// Debug lines only when asked for (QT_LOGGING_RULES="vx70lum.*.debug=true").
Q_LOGGING_CATEGORY(lcApp, "vx70lum.app", QtInfoMsg)

namespace {
// Longest time in milliseconds that a running copy gets to end by itself before EndOtherInstance
// terminates it.
constexpr int kDestroyWaitMs = 5000;
constexpr int kShowNotifyPauseMs = 200;
const QString kInstanceCaption = QStringLiteral("Talvenor Dual KB Gaming Device Semaphore");
const QString kApplicationTitle = QStringLiteral("Talvenor Gaming Software");
} // namespace

// The members are built in dependency order: SingleInstanceCheckAndInit already uses tray_, and
// its command handler uses reach_, so both exist before it is called. Its result decides whether
// the window is fully wired or the process asks to end.
TForm1::TForm1(const StartOptions& options)
    : options_(options),
      services_(std::make_unique<TWindowServices>(*this)),
      exchange_(this, *services_),
      view_(std::make_unique<TDeviceView>(*this)),
      actions_(std::make_unique<TMainPageActions>(*this)),
      deviceActions_(std::make_unique<TDeviceActions>(this)),
      lightSync_(std::make_unique<TLightSyncSettings>(*this))
{
    ClearFirmwareUpdateState();
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    // Closing or hiding this window must not end the program while it lives in the tray; the end
    // is requested in closeEvent instead.
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = new TSkinImage(this);
    if (exeDir.isEmpty()) // tests and tools set the folders themselves
        InitProgramFolders();
    reach_ = std::make_unique<TDesktopReach>(*this);
    TTrayMenus::Hooks trayHooks;
    trayHooks.showWindow = [this] { ShowMainWindow(true, false); };
    trayHooks.exit = [this] {
        // A non-zero tag makes closeEvent take its exit branch; with zero, close() would only hide
        // the window.
        tag = 1;
        close();
    };
    trayHooks.activateProfile = [this](int profile) { reach_->ActivateProfileFromTray(profile); };
    trayHooks.setLightsOff = [this](bool off) { reach_->SetLightsOffFromTray(off); };
    trayHooks.setLightsOffWhenLocked = [this](bool on) { reach_->SetLightsOffWhenLockedFromTray(on); };
    tray_ = std::make_unique<TTrayMenus>(this, std::move(trayHooks));
    tray_->LoadIcons(dataDir);
    keepAlive_ = std::make_unique<TKeepAlive>(*this);

    if (SingleInstanceCheckAndInit()) {
        tray_->HideUpdateItem();
        tray_->BuildKeyFunctionMenu();
        RegisterTextApplier([this] { view_->ApplyTexts(); }, this);
        RegisterFontApplier([this](const QString& face, int charset) { view_->ApplyFont(face, charset); }, this);
        SetLanguageChangeHandler([this] { view_->ShowDevicePage(-1); });
        switching_ = std::make_unique<TProfileSwitching>(*this);
        SetWindowKeys(this, [this](const QKeyEvent& key) { return view_->PageSwitchKey(key); });
        adjustSize();
        // Set only on this path. PostCreateStart and the show message from a second start both
        // test it, so a start that failed never goes further.
        appConstructed = true;
    } else {
        terminate_ = true;
        RequestTermination();
    }
    // The other windows follow in their fixed order, even when this window asked to end.
    windows_ = std::make_unique<TDialogWindows>(*services_);
}

// Returns true only when this process is to stay. A problem with the instance files, a copy
// already running, a destroy start and a failed Initialise all return false, and the constructor
// then requests termination.
bool TForm1::SingleInstanceCheckAndInit()
{
    // The title stays empty until Initialise has succeeded, where it becomes kInstanceCaption.
    setWindowTitle(QString());
    showAtStart = !options_.hide;
    demoMode = options_.demo;
    // Both options are needed: destroyDelete without destroy deletes nothing.
    deleteDataOnExit = options_.destroy && options_.destroyDelete;

    instance_ = std::make_unique<InstanceGuard>();
    if (const QString problem = InstanceFilesProblem(); !problem.isEmpty()) {
        ShowPlainMessage(QStringLiteral("Not starting: %1.").arg(problem));
        return false;
    }
    // When another copy holds the instance, the guard is still used to find and message that copy
    // before this process ends.
    if (!instance_->TryBecomeInstance()) {
        EndOtherInstance(deleteDataOnExit);
        return false;
    }
    if (options_.destroy)
        return false; // nothing runs: this process only ends
    QCoreApplication::setApplicationName(kApplicationTitle);
    connect(instance_.get(), &InstanceGuard::MessageReceived, this, &TForm1::OnInstanceMessage);
    instance_->SetCommandHandler([this](const QStringList& words) { return reach_->RunCommand(words); });
    // Failing to listen is not fatal; the program runs on, only without hearing later starts.
    if (!instance_->Listen())
        qCWarning(lcApp) << "instance socket unavailable: a second start cannot reach this one";
    return Initialise();
}

// Deals with the copy already running in one of three ways: a destroy start closes it, a hidden
// start leaves it alone, and a plain start asks it to show its window.
void TForm1::EndOtherInstance(bool deleteData)
{
    const qint64 pid = instance_->RunningInstancePid();
    if (options_.destroy) {
        // Open the process first, so that an id reused after it ended is not touched.
        ProcessHandle process;
        if (pid > 0 && IsSameProgramOfThisUser(static_cast<pid_t>(pid)))
            process = OpenProcessById(static_cast<pid_t>(pid));
        // The token carries the choice about user data: on DELETE_TOKEN the receiving copy sets
        // its own deleteDataOnExit and removes the files in its destructor.
        const InstanceMessage close{WM_INSTANCE_CLOSE, deleteData ? DELETE_TOKEN : MESSAGE_TOKEN, MESSAGE_KEY};
        // Force comes last: the other process is terminated only if the message was sent and it is
        // still running after up to 5000 ms. If the message could not be sent, it is left as it
        // is.
        if (SendInstanceMessage(close) && IsProcessRunning(process, kDestroyWaitMs))
            TerminateProcess(process);
        return;
    }
    // A start that asked to stay in the tray (autostart, a restored session)
    // finding a running copy must not open that copy's window.
    if (options_.hide)
        return;
    if (SendInstanceMessage({WM_INSTANCE_SHOW, MESSAGE_TOKEN, MESSAGE_KEY}))
        WaitPumping(kShowNotifyPauseMs);
}

// Builds what the window needs, in order: data folder, settings and language, HID controller,
// device objects, tray icon, then pages. Only failing to create the devices or the pages returns
// false; a folder that can't be written to is reported and the start goes on.
bool TForm1::Initialise()
{
    PrepareDataFolder(configDir);
    if (!QFileInfo(configDir).isWritable())
        TellDataFolderUnusable(configDir);
    WatchDataFileWrites();
    lightSync_->Load();
    LoadLanguageSetting();
    ChooseTextTables();
    CreateHidController();
    windowSides_.clear();
    if (!CreateDeviceObjects(DeviceFactories(), ShowPlainMessage)) {
        ShowPlainMessage(QStringLiteral("CreateClassDevice...Fail!!"));
        return false;
    }
    tray_->CreateTrayIcon();
    // Without a tray the window has a task-bar entry, so minimising it keeps it reachable.
    if (!tray_->HasTrayIcon())
        setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    // State 0 means no device, so the program begins in the unplugged state with the window hidden
    // until a device check says otherwise.
    UpdateTrayState(0);
    if (!view_->Build()) {
        ShowPlainMessage(QStringLiteral("Application Init Fail!!"));
        return false;
    }
    setWindowTitle(kInstanceCaption);
    return true;
}

// Second half of the start, to be called after the constructor. It returns at once when the
// constructor asked to end, so the caller need not check.
void TForm1::PostCreateStart()
{
    if (terminate_ || !appConstructed)
        return;
    ApplyInterfaceTexts();
    ChooseInterfaceFont();
    tray_->AttachMenu();
    // Must be set before the device check: ShowMainWindow returns without doing anything while it
    // is false.
    appStarted = true;
    if (hidController_)
        hidController_->Enumerate();
    HidCtrlDeviceChange();
    tray_->Start();
    reach_->Start();
    keepAlive_->Start();
    // Building the pages decoded many page-sized pictures; give the freed
    // buffers back instead of keeping them in the heap for the life of the tray.
    malloc_trim(0);
    PostDataFileNotices();
    qCDebug(lcApp) << "started";
}

// Handles a message from a second start. One whose lParam is not MESSAGE_KEY, or whose token does
// not fit its kind, is ignored.
void TForm1::OnInstanceMessage(const InstanceMessage& message)
{
    if (message.lParam != MESSAGE_KEY)
        return;
    if (message.message == WM_INSTANCE_CLOSE
        && (message.wParam == MESSAGE_TOKEN || message.wParam == DELETE_TOKEN)) {
        // An ordinary close message also sets this to false, so the latest message decides whether
        // the data goes.
        deleteDataOnExit = message.wParam == DELETE_TOKEN;
        tag = 1;
        close();
    } else if (message.message == WM_INSTANCE_SHOW && message.wParam == MESSAGE_TOKEN) {
        qCDebug(lcApp) << "show requested by a second start";
        // A show request that arrives before PostCreateStart has set appStarted is dropped, not
        // kept for later.
        if (appStarted && appConstructed)
            reach_->ShowWindowOrNotice();
    }
}

// Serves both hiding and ending. With tag at 0 the window is hidden and the event ignored, so the
// object lives on; otherwise the event is accepted and termination requested. Either way the other
// windows close first, and then each device discards its changes and is told which case it is.
void TForm1::closeEvent(QCloseEvent* event)
{
    const bool exiting = tag != 0;
    CloseWindows(false);
    if (!exiting) {
        hide();
        event->ignore();
    }
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->DiscardChanges(exiting);
    if (exiting) {
        event->accept();
        RequestTermination();
    }
}

// Takes things down from the outside in: dialogs first, then the language handler and profile
// switching, the pages, and last the devices and the controller.
TForm1::~TForm1()
{
    windows_.reset();
    RemoveAddedInterfaceFont();
    SetLanguageChangeHandler(nullptr);
    switching_.reset();
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->DestroyPages();
    windowSides_.clear();
    view_->Layout().Release();
    // Must come before DestroyDeviceObjects, because DeleteUserData asks each device in the table
    // to delete its own files.
    if (deleteDataOnExit)
        DeleteUserData();
    DestroyDeviceObjects();
    SetHidCtrl(nullptr);
    StopWatchingDataFileWrites();
    instance_.reset();
    appStarted = false;
    appConstructed = false;
}

void TForm1::DeleteUserData()
{
    if (simulatedKeyboard_)
        simulatedKeyboard_->StopKeepingMemory(); // nothing may bring its file back
    // The name is appended directly to configDir, which must therefore end with a separator. A
    // file that does not exist is no problem: remove just returns false.
    for (const char* name : {"config_main.ini", "lightSyncData.bin", "customDefineColor.txt", "macro.qam", kEmulatorMemoryFileName})
        QFile::remove(configDir + name);
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->DeleteDataFiles();
    QDir().rmdir(configDir); // only when empty
}

// Receives the program's own posted window messages and hands other events to QWidget. The cast
// below relies on the type test made here.
bool TForm1::event(QEvent* e)
{
    if (e->type() != TWindowMessageEvent::eventType())
        return QWidget::event(e);
    const auto* message = static_cast<TWindowMessageEvent*>(e);
    switch (message->message()) {
    case WM_DEVICE_ACTION: deviceActions_->Run(message->wParam(), message->lParam()); break;
    case WM_SKIN_MOVED:
        // Devices hear of a move only when both token and key match. Whatever its number or
        // tokens, a window message counts as handled and returns true.
        if (message->wParam() == MESSAGE_TOKEN && message->lParam() == intptr_t(MESSAGE_KEY))
            for (int i = 0; i < deviceMaxCount; ++i)
                if (deviceTable[i])
                    deviceTable[i]->OnMainWindowMoved();
        break;
    default: break;
    }
    return true;
}

TSkin* TForm1::MainSkin() const { return view_->MainSkin(); }
