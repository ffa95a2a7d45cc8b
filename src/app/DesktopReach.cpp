/*
 * Connects one set of keyboard operations to the session bus, the tray and the commands of a
 * second start. The constructor builds the operations from hooks into the form; Start must follow
 * before the bus service exists. Tray clicks and commands run through the operations, and their
 * status changes come back as a refresh of the tray items.
 */
#include "app/DesktopReach.h"
#include "app/BusService.h"
#include "app/DesktopNotices.h"
#include "app/InstanceCommands.h"
#include "app/KeyboardOperations.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "app/NoKeyboardWindow.h"
#include "keyboard/ClassDevice5172.h"
#include "sim/SimHidController.h"
#include "util/ProcessState.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

TDesktopReach::TDesktopReach(TForm1& form) : form_(form)
{
    // The hooks ask the form at each call, so they follow a change of keyboard. They hold this
    // object's address, so it must stay in place as long as the operations, which belong to the
    // form, can call them.
    TKeyboardOperations::Hooks hooks;
    hooks.keyboard = [this] { return form_.Keyboard(); };
    hooks.switchProfile = [this](int profile) {
        form_.Switching().Switch(IndexOfDevice(form_.Keyboard()), profile);
    };
    hooks.profileTitle = [this](int profile) { return ProfileTitle(form_.Keyboard(), profile); };
    hooks.controlsLocked = [this] { return !form_.UiLock().IsEnabled(); };
    hooks.showWindow = [this] { ShowWindowOrNotice(); };
    operations_ = new TKeyboardOperations(std::move(hooks), &form);
    QObject::connect(operations_, &TKeyboardOperations::StatusChanged, &form, [this] { RefreshTrayKeyboardItems(); });
}

void TDesktopReach::Start()
{
    operations_->LoadSettings();
    operations_->Start();
    bus_ = new TBusService(*operations_, &form_);
    if (bus_->Publish())
        qCDebug(lcApp) << "session bus interface published";
    RefreshTrayKeyboardItems();
    // With a keyboard available no window is opened here, even when showAtStart is set.
    if (showAtStart && !AnyAvailable(false))
        ShowNoKeyboardWindow();
}

void TDesktopReach::NoteKeyboardStateChange()
{
    if (operations_)
        operations_->NoteChange();
}

void TDesktopReach::ShowWindowOrNotice()
{
    if (!appStarted)
        return;
    // An available keyboard is not enough: while the tray has its configuration item disabled, the
    // notice window appears instead.
    if (AnyAvailable(false) && form_.Tray().IsConfigEnabled())
        form_.ShowMainWindow(true, false);
    else
        ShowNoKeyboardWindow();
}

void TDesktopReach::ShowNoKeyboardWindow()
{
    // Made on first need and then reused; the form owns it.
    if (!noKeyboardWindow_)
        noKeyboardWindow_ = new TNoKeyboardWindow(&form_);
    THidController* controller = form_.HidController();
    const bool accessDenied = controller && KeyboardLockedOut(*controller);
    if (noKeyboardWindow_->ShowNotice(accessDenied, form_.Tray().HasTrayIcon()))
        qCDebug(lcApp) << "no-keyboard window shown";
}

void TDesktopReach::RefreshTrayKeyboardItems()
{
    const KeyboardStatus status = operations_->Status();
    // The operations count profiles from 1 and the tray from 0, so active profile 3 is shown as 2.
    // The lights are inverted as well, because the tray item says "off".
    form_.Tray().ShowKeyboardState(status.connected, status.activeProfile - 1, status.profileNames, !status.lightsOn,
                             operations_->LightsOffWhenLocked());
}

void TDesktopReach::ActivateProfileFromTray(int profile)
{
    // Back from the tray's count to that of the operations: item 0 is profile 1.
    const OperationResult result = operations_->ActivateProfile(profile + 1);
    TellTrayResult(result.ok(), result.message);
}

void TDesktopReach::SetLightsOffFromTray(bool off)
{
    const OperationResult result = operations_->SetLights(!off);
    TellTrayResult(result.ok(), result.message);
}

void TDesktopReach::SetLightsOffWhenLockedFromTray(bool on)
{
    operations_->SetLightsOffWhenLocked(on);
    TellTrayResult(true, QString());
}

void TDesktopReach::TellTrayResult(bool ok, const QString& message)
{
    if (!ok)
        form_.Tray().TellProblem(message);
    RefreshTrayKeyboardItems(); // a refused click leaves its item as it was
}

InstanceReply TDesktopReach::RunCommand(const QStringList& words)
{
    // Covers both ends of the run: before appStarted is set and once termination has begun, no
    // command reaches the operations.
    if (!appStarted || IsTerminating())
        return {kCommandRefused, QStringLiteral("vx70lum is starting or ending; try again")};
    qCDebug(lcApp) << "command from a second start:" << words.join(u' ');
    EmulatorHandles sim;
    // With a real keyboard the handles keep their defaults. The cast relies on a simulated
    // keyboard coming with a SimHidController.
    if (form_.SimulatedKeyboard()) {
        sim.emulator = form_.SimulatedKeyboard();
        sim.controller = static_cast<SimHidController*>(form_.HidController());
    }
    return RunInstanceCommand(words, *operations_, sim);
}
