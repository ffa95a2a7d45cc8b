/*
 * Carries out the operations on the keyboard (switching profiles, lights, status) and reports each
 * status change once. Requests that change something pass Refusal first and return a result with a
 * text for the user; lock and sleep events skip it and go straight to ApplyLights. The lights
 * follow from a few flags combined in LightsWantedOff, so each setter changes its flag and then
 * applies the result. Changes end in NoteChange, which schedules a comparison with the last known
 * status and, if it differs, the StatusChanged signal. That reporting begins with Start.
 */
#include "app/KeyboardOperations.h"
#include "keyboard/ClassDevice5172.h"
#include "texts/Language.h"
#include "util/IniFile.h"
#include "util/ProcessState.h"
#include "util/VersionText.h"

#include <QApplication>
#include <QTimer>

namespace {
const QString kSettingSection = QStringLiteral("Setting");
const QString kOffWhenLockedKey = QStringLiteral("LightsOffWhenLocked");

OperationResult Failure(OperationError error, const QString& message) { return {error, message}; }
OperationResult Success(const QString& message) { return {OperationError::None, message}; }
} // namespace

QString OperationErrorName(OperationError error)
{
    switch (error) {
    case OperationError::None: return QStringLiteral("None");
    case OperationError::BadProfile: return QStringLiteral("BadProfile");
    case OperationError::NoKeyboard: return QStringLiteral("NoKeyboard");
    case OperationError::UpdateRunning: return QStringLiteral("UpdateRunning");
    case OperationError::DialogOpen: return QStringLiteral("DialogOpen");
    case OperationError::Busy: return QStringLiteral("Busy");
    }
    // Reached only by a value outside the cases above.
    return QStringLiteral("Failed");
}

TKeyboardOperations::TKeyboardOperations(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks))
{
    // Single shot with interval 0: the comparison runs from the event loop after the current call,
    // so several changes in one go are compared once.
    compareTimer_ = new QTimer(this);
    compareTimer_->setSingleShot(true);
    compareTimer_->setInterval(0);
    connect(compareTimer_, &QTimer::timeout, this, &TKeyboardOperations::CompareStatus);
}

// Why nothing may be changed now, in the order a user can act on it; success
// (empty message) when it may.
OperationResult TKeyboardOperations::Refusal() const
{
    if (IsFirmwareUpdateRunning())
        return Failure(OperationError::UpdateRunning, QStringLiteral("a firmware update is running; wait until it ends"));
    // The null test must stay ahead of the busy test below, which reads the keyboard's fields. The
    // keyboard hook must be set, while controlsLocked may be left empty.
    const TClassDevice5172* keyboard = hooks_.keyboard();
    if (!keyboard || !keyboard->IsConnected())
        return Failure(OperationError::NoKeyboard, QStringLiteral("no keyboard is connected"));
    if (IsDialogOpen() || QApplication::activeModalWidget() || IsPopupMenuShowing())
        return Failure(OperationError::DialogOpen, QStringLiteral("a dialog or menu of vx70lum is open; close it first"));
    if (keyboard->busy || keyboard->applyDepth > 0 || IsSkinHandlerRunning() || (hooks_.controlsLocked && hooks_.controlsLocked()))
        return Failure(OperationError::Busy, QStringLiteral("the keyboard is busy with another change; try again"));
    return {};
}

// Takes the number as the user counts, from 1, while the hooks and activeProfile count from 0. A
// number out of range is reported as BadProfile even when no keyboard is connected.
OperationResult TKeyboardOperations::ActivateProfile(int number)
{
    if (number < 1 || number > kProfileCount)
        return Failure(OperationError::BadProfile,
                       QStringLiteral("there is no profile %1: the profiles are numbered 1 to %2").arg(number).arg(kProfileCount));
    if (OperationResult refused = Refusal(); !refused.ok())
        return refused;
    hooks_.switchProfile(number - 1);
    NoteChange();
    // Fetched again, since the keyboard may have gone during the switch. The result is judged by
    // activeProfile, because switchProfile's own outcome is not used here.
    const TClassDevice5172* keyboard = hooks_.keyboard();
    if (!keyboard || !keyboard->IsConnected())
        return Failure(OperationError::NoKeyboard, QStringLiteral("the keyboard went away while profile %1 was being made active").arg(number));
    if (keyboard->activeProfile != number - 1)
        return Failure(OperationError::Busy, QStringLiteral("profile %1 could not be made active").arg(number));
    return Success(QStringLiteral("profile %1 (%2) is active").arg(number).arg(hooks_.profileTitle(number - 1)));
}

OperationResult TKeyboardOperations::StepProfile(int step)
{
    // May be null here; it is read only after Refusal has confirmed a connected keyboard.
    const TClassDevice5172* keyboard = hooks_.keyboard();
    if (OperationResult refused = Refusal(); !refused.ok())
        return refused;
    // Wraps at both ends. The remainder of a negative number is negative in C++, so kProfileCount
    // is added before the second remainder: from index 0 with step -1, the sum is kProfileCount -
    // 1, the last profile.
    const int next = ((keyboard->activeProfile + step) % kProfileCount + kProfileCount) % kProfileCount;
    return ActivateProfile(next + 1);
}

// The user's own switch wins at any time; a locked screen or sleep counts only when the setting is
// on.
bool TKeyboardOperations::LightsWantedOff() const { return userLightsOff_ || (offWhenAway_ && (screenLocked_ || sleeping_)); }

void TKeyboardOperations::ApplyLights()
{
    // Without a keyboard the flags are still kept and the status is still compared.
    if (TClassDevice5172* keyboard = hooks_.keyboard())
        keyboard->SetLightsOff(LightsWantedOff());
    NoteChange();
}

OperationResult TKeyboardOperations::SetLights(bool on)
{
    if (OperationResult refused = Refusal(); !refused.ok())
        return refused;
    userLightsOff_ = !on;
    ApplyLights();
    // The wish is stored, but the locked screen or sleep still holds the lights off, so the answer
    // says so.
    if (on && LightsWantedOff())
        return Success(QStringLiteral("lights stay off while the screen is locked; they come on when it unlocks"));
    return Success(on ? QStringLiteral("lights on") : QStringLiteral("lights off (nothing stored on the keyboard changed)"));
}

// Flips the user's own choice, not what the lights show: with userLightsOff_ true it asks for on,
// even if a locked screen keeps them dark.
OperationResult TKeyboardOperations::ToggleLights() { return SetLights(userLightsOff_); }

OperationResult TKeyboardOperations::ShowWindow()
{
    hooks_.showWindow();
    return Success(QStringLiteral("window shown"));
}

KeyboardStatus TKeyboardOperations::Status() const
{
    KeyboardStatus status;
    const TClassDevice5172* keyboard = hooks_.keyboard();
    status.connected = keyboard && keyboard->IsConnected();
    // Counted from 1, and 1 when there is no keyboard object.
    status.activeProfile = keyboard ? keyboard->activeProfile + 1 : 1;
    for (int i = 0; i < kProfileCount; ++i)
        status.profileNames << hooks_.profileTitle(i);
    if (status.connected && keyboard->firmwareVersion >= 0)
        status.firmwareVersion = FormatVersion(uint16_t(keyboard->firmwareVersion));
    // Worked out from the flags, not read back from the keyboard.
    status.lightsOn = !LightsWantedOff();
    return status;
}

QString TKeyboardOperations::StatusText() const
{
    const KeyboardStatus status = Status();
    const int active = status.activeProfile - 1;
    return QStringLiteral("connected: %1\nactive profile: %2 (%3)\nfirmware: %4\nlights: %5")
        .arg(status.connected ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(status.activeProfile)
        .arg(active >= 0 && active < status.profileNames.size() ? status.profileNames[active] : QString())
        .arg(status.firmwareVersion.isEmpty() ? QStringLiteral("-") : status.firmwareVersion)
        .arg(status.lightsOn ? QStringLiteral("on") : QStringLiteral("off"));
}

void TKeyboardOperations::LoadSettings()
{
    // Only sets the flag; the lights are not touched until the next ApplyLights. A missing entry
    // reads as 0, which is off.
    offWhenAway_ = ReadIniNumber(LanguageSettingsFile(), kSettingSection, kOffWhenLockedKey, 0, false) == 1;
}

void TKeyboardOperations::SetLightsOffWhenLocked(bool on)
{
    offWhenAway_ = on;
    WriteIniNumber(LanguageSettingsFile(), kSettingSection, kOffWhenLockedKey, on ? 1 : 0, false);
    ApplyLights();
}

void TKeyboardOperations::SetScreenLocked(bool locked)
{
    // A repeated event must not send the lights state again.
    if (locked == screenLocked_)
        return;
    screenLocked_ = locked;
    ApplyLights();
}

void TKeyboardOperations::SetSleeping(bool sleeping)
{
    if (sleeping == sleeping_)
        return;
    sleeping_ = sleeping;
    ApplyLights();
}

void TKeyboardOperations::NoteChange()
{
    // Before Start there is no status to compare with, so changes are ignored.
    if (started_ && !compareTimer_->isActive())
        compareTimer_->start();
}

void TKeyboardOperations::Start()
{
    // Sets the baseline first, so the state at start is not itself reported as a change.
    last_ = Status();
    started_ = true;
}

void TKeyboardOperations::CompareStatus()
{
    const KeyboardStatus now = Status();
    // A change undone before the timer fires gives no signal.
    if (now == last_)
        return;
    const KeyboardStatus before = last_;
    // Stored before the signal, so a receiver that causes another change has it compared with the
    // new status; `before` keeps the old one for the signal.
    last_ = now;
    emit StatusChanged(now, before);
}
