#pragma once
// What the desktop asks of the keyboard from outside the windows: the session
// bus, the command line of a second start and the tray all call these, so
// every path checks the same preconditions and gives the same answers. Lights
// off is a preview at brightness 0; nothing stored changes.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;
class TClassDevice5172;

enum class OperationError { None, BadProfile, NoKeyboard, UpdateRunning, DialogOpen, Busy };

struct OperationResult {
    OperationError error = OperationError::None;
    QString message; // what was done, or why not
    bool ok() const { return error == OperationError::None; }
};

struct KeyboardStatus {
    bool connected = false;
    int activeProfile = 1; // 1..5
    QStringList profileNames;
    QString firmwareVersion; // empty without a keyboard
    bool lightsOn = true;
    bool operator==(const KeyboardStatus&) const = default;
};

class TKeyboardOperations : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<TClassDevice5172*()> keyboard;          // the keyboard, attached or not
        std::function<void(int profile)> switchProfile;       // 0-based, as switching by program does
        std::function<QString(int profile)> profileTitle;     // 0-based
        std::function<bool()> controlsLocked;                 // an apply, reset or preview end runs
        std::function<void()> showWindow;                     // main window, or the no-keyboard window
    };

    explicit TKeyboardOperations(Hooks hooks, QObject* parent = nullptr);

    OperationResult ActivateProfile(int number); // 1..5
    // +1 the next profile, -1 the previous one, after 5 comes 1.
    OperationResult StepProfile(int step);
    OperationResult SetLights(bool on);
    OperationResult ToggleLights();
    OperationResult ShowWindow();
    KeyboardStatus Status() const;
    QString StatusText() const;

    // Lights off while the screen is locked or the machine sleeps; kept as
    // LightsOffWhenLocked in config_main.ini, off unless set.
    bool LightsOffWhenLocked() const { return offWhenAway_; }
    void SetLightsOffWhenLocked(bool on);
    void LoadSettings();
    void SetScreenLocked(bool locked);
    void SetSleeping(bool sleeping);

    // Something may have changed what Status() shows; compared once the event
    // loop is free, and StatusChanged follows when it did.
    void NoteChange();
    // The status StatusChanged compares against starts from now.
    void Start();

signals:
    void StatusChanged(const KeyboardStatus& now, const KeyboardStatus& before);

private:
    OperationResult Refusal() const;
    bool LightsWantedOff() const;
    void ApplyLights();
    void CompareStatus();

    Hooks hooks_;
    bool userLightsOff_ = false;
    bool offWhenAway_ = false;
    bool screenLocked_ = false;
    bool sleeping_ = false;
    bool started_ = false;
    KeyboardStatus last_;
    QTimer* compareTimer_ = nullptr;
};

// Words for an operation's error on the bus ("NoKeyboard", ...).
QString OperationErrorName(OperationError error);
