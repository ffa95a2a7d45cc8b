#pragma once
// Automatic profile switching: when a program starts whose path is stored for
// a profile of an attached device, that profile is selected on the device.
// Top-level window creation on the X display is the event source; processes
// that appeared since the last look are checked too, so programs without an X
// window (a Wayland session) or without a pid on their window are seen.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

class QTimer;
class TProcessScan;
class TWindowCreationWatch;

struct ProfileSwitch {
    int device;
    int profile;
};

// Whether some available device names a program for one of its profiles.
bool AnyProgramNamed();

// Every (device, profile) whose stored program is this path, in table order:
// whole path, case-insensitive; a stored path that is a symlink also matches
// the program it leads to. Only available devices take part.
std::vector<ProfileSwitch> ProfileSwitchesFor(const QString& executablePath);

class TForegroundWatcher : public QObject {
    Q_OBJECT
public:
    // How often new processes are looked for: a program runs about this long
    // before its profile is switched to.
    static constexpr int kScanIntervalMs = 500;

    explicit TForegroundWatcher(int scanIntervalMs = kScanIntervalMs, QObject* parent = nullptr);
    ~TForegroundWatcher() override;

    // Wanted (remembered) and active: watching runs only when both are set.
    // Windows and processes are looked at only while some available device
    // names a program for one of its profiles; program paths change only
    // inside a pause of watching, so starting again looks at them afresh.
    void SetActive(bool active, bool remember);
    bool IsWanted() const { return wanted_; }
    bool IsWatching() const { return watching_; }
    bool IsLooking() const { return looking_; }
    bool HasWindowEvents() const;

    // Receives each switch, posted so the watcher returns at once.
    std::function<void(int device, int profile)> onSwitch;

    // A process was seen starting (by its window or by the scan).
    void ProcessStarted(pid_t pid);
    void ScanProcesses();

private:
    void StartWatching();
    void StopWatching();
    void StartLooking();
    void StopLooking();

    TWindowCreationWatch* windows_ = nullptr;
    std::unique_ptr<TProcessScan> scan_;
    QTimer* scanTimer_ = nullptr;
    bool wanted_ = false;
    bool watching_ = false;
    bool looking_ = false;
};
