// The main window's side of reaching the program from the desktop: the
// keyboard operations the bus, the command line and the tray share, the bus
// service, the tray's keyboard items and the no-keyboard window.
#include "app/BusService.h"
#include "app/DesktopNotices.h"
#include "app/InstanceCommands.h"
#include "app/KeyboardOperations.h"
#include "app/MainWindow.h"
#include "app/NoKeyboardWindow.h"
#include "keyboard/ClassDevice5172.h"
#include "sim/SimHidController.h"
#include "util/ProcessState.h"

#include <QLoggingCategory>

// The category itself is defined in MainWindowFrame.cpp, so one logging rule governs these lines
// too.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

void TForm1::CreateOperations()
{
    // The hooks read keyboard_ when they are called, not now, so the operations follow a keyboard
    // that is plugged in or replaced later.
    TKeyboardOperations::Hooks hooks;
    hooks.keyboard = [this] { return keyboard_; };
    hooks.switchProfile = [this](int profile) { ProfileSwitch(IndexOfDevice(keyboard_), profile); };
    hooks.profileTitle = [this](int profile) { return ProfileTitle(keyboard_, profile); };
    hooks.controlsLocked = [this] { return !IsUiEnabled(); };
    hooks.showWindow = [this] { ShowWindowOrNotice(); };
    operations_ = new TKeyboardOperations(std::move(hooks), this);
    // Each status change redraws the tray items, whichever of the bus, the command line or the
    // tray caused it.
    connect(operations_, &TKeyboardOperations::StatusChanged, this, [this] { RefreshTrayKeyboardItems(); });
}

// After the first device check of the start step.
void TForm1::StartDesktopReach()
{
    // The settings are loaded before Start, and the bus service is made only after both, since it
    // is given the operations to work on.
    operations_->LoadSettings();
    operations_->Start();
    bus_ = new TBusService(*operations_, this);
    if (bus_->Publish())
        qCDebug(lcApp) << "session bus interface published";
    RefreshTrayKeyboardItems();
    // At start the notice appears only if the start did not ask to stay hidden and no device is
    // available.
    if (showAtStart && !AnyAvailable(false))
        ShowNoKeyboardWindow();
}

void TForm1::NoteKeyboardStateChange()
{
    // May be called before CreateOperations has run; the change is then simply not noted.
    if (operations_)
        operations_->NoteChange();
}

void TForm1::ShowWindowOrNotice()
{
    if (!appStarted)
        return;
    // The main window needs an available device and an enabled configuration entry; if either is
    // lacking, the notice window is shown instead.
    if (AnyAvailable(false) && IsConfigEnabled())
        ShowMainWindow(true, false);
    else
        ShowNoKeyboardWindow();
}

void TForm1::ShowNoKeyboardWindow()
{
    // Made on first need and then reused; as a child of this window it is deleted with it.
    if (!noKeyboardWindow_)
        noKeyboardWindow_ = new TNoKeyboardWindow(this);
    const bool accessDenied = hidController_ && KeyboardLockedOut(*hidController_);
    if (noKeyboardWindow_->ShowNotice(accessDenied, HasTrayIcon()))
        qCDebug(lcApp) << "no-keyboard window shown";
}

void TForm1::RefreshTrayKeyboardItems()
{
    const KeyboardStatus status = operations_->Status();
    // The status counts profiles from 1 and the tray from 0, so active profile 1 is passed as 0.
    // The lights flag is turned round as well, because the tray item says that they are off.
    tray_->ShowKeyboardState(status.connected, status.activeProfile - 1, status.profileNames, !status.lightsOn,
                             operations_->LightsOffWhenLocked());
}

void TForm1::TellTrayResult(bool ok, const QString& message)
{
    if (!ok)
        tray_->TellProblem(message);
    RefreshTrayKeyboardItems(); // a refused click leaves its item as it was
}

InstanceReply TForm1::OnInstanceCommand(const QStringList& words)
{
    // Commands are refused until the start step has set appStarted, and again once the program is
    // ending, so operations_ is not used outside that span.
    if (!appStarted || IsTerminating())
        return {kCommandRefused, QStringLiteral("vx70lum is starting or ending; try again")};
    qCDebug(lcApp) << "command from a second start:" << words.join(u' ');
    EmulatorHandles sim;
    // With a simulated keyboard the controller must be a SimHidController, as the cast does not
    // check it. Without one the handles stay empty.
    if (simulatedKeyboard_) {
        sim.emulator = simulatedKeyboard_;
        sim.controller = static_cast<SimHidController*>(hidController_);
    }
    return RunInstanceCommand(words, *operations_, sim);
}
