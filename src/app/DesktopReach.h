#pragma once
// Reaching the program from the desktop: the keyboard operations the session
// bus, the command line of a second start and the tray share, the bus
// service, the tray's keyboard items and the no-keyboard window.
#include <QStringList>

class TBusService;
class TForm1;
class TKeyboardOperations;
class TNoKeyboardWindow;
struct InstanceReply;

class TDesktopReach {
public:
    explicit TDesktopReach(TForm1& form);

    // After the first device check of the start step.
    void Start();
    TKeyboardOperations& Operations() const { return *operations_; }
    TNoKeyboardWindow* NoKeyboardWindow() const { return noKeyboardWindow_; }
    // The main window when a keyboard is there, otherwise the no-keyboard window.
    void ShowWindowOrNotice();
    // Something the bus and the tray show may have changed.
    void NoteKeyboardStateChange();
    // The tray's keyboard items: each reports back through the tray's keyboard state.
    void ActivateProfileFromTray(int profile);
    void SetLightsOffFromTray(bool off);
    void SetLightsOffWhenLockedFromTray(bool on);
    // A command of a second start.
    InstanceReply RunCommand(const QStringList& words);

private:
    void ShowNoKeyboardWindow();
    void RefreshTrayKeyboardItems();
    void TellTrayResult(bool ok, const QString& message);

    TForm1& form_;
    TKeyboardOperations* operations_ = nullptr;
    TBusService* bus_ = nullptr;
    TNoKeyboardWindow* noKeyboardWindow_ = nullptr;
};
