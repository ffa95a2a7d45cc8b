#pragma once
// Top-level windows created on the X display, reported with the id of the
// process that owns them (the window's _NET_WM_PID). A window that gets its
// pid only after creation is reported when the property appears; windows that
// never get one are not reported.
#include <QObject>
#include <functional>
#include <sys/types.h>

class QSocketNotifier;

class TWindowCreationWatch : public QObject {
public:
    explicit TWindowCreationWatch(QObject* parent = nullptr);
    ~TWindowCreationWatch() override;

    // False when no X display can be opened.
    bool Start();
    void Stop();
    bool IsWatching() const { return watching_; }
    bool HasDisplay() const { return display_ != nullptr; }

    std::function<void(pid_t pid)> onWindowProcess;

private:
    void ReadEvents();
    void WindowCreated(unsigned long window);
    void PropertyChanged(unsigned long window, unsigned long atom);
    bool ReportPid(unsigned long window);

    void* display_ = nullptr; // Display*
    unsigned long pidAtom_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    bool watching_ = false;
};
