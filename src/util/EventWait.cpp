#include "util/EventWait.h"
#include "util/ProcessState.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <memory>
#include <vector>

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Bound for one sleep, so that a state change made without an event is still
// seen promptly.
constexpr auto kMaxSleep = std::chrono::milliseconds(10);
constexpr unsigned long kTimerSlackNs = 1000;

// A timerfd watched by the event loop: arming it wakes a blocked
// processEvents() at a nanosecond-precise time.
class WakeTimer {
public:
    WakeTimer()
        : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        // The kernel may defer a thread's timer by its slack (50 us by
        // default); the 2 ms transfer gap wants the wake-up on time.
        static const bool tightSlack = prctl(PR_SET_TIMERSLACK, kTimerSlackNs) == 0;
        Q_UNUSED(tightSlack);
        if (fd_ >= 0) {
            notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
            QObject::connect(notifier_, &QSocketNotifier::activated, [fd = fd_] {
                uint64_t expirations;
                [[maybe_unused]] auto n = ::read(fd, &expirations, sizeof expirations);
            });
        }
    }
    ~WakeTimer()
    {
        delete notifier_;
        if (fd_ >= 0)
            ::close(fd_);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    bool valid() const { return fd_ >= 0; }

    void armAt(SteadyClock::time_point when)
    {
        // steady_clock is CLOCK_MONOTONIC on Linux.
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
        if (ns <= 0)
            ns = 1;
        itimerspec timing{};
        timing.it_value.tv_sec = ns / 1000000000;
        timing.it_value.tv_nsec = ns % 1000000000;
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &timing, nullptr);
        armed_ = true;
    }

    // A wait that found its condition at once never armed the timer (most
    // transfers): no system call for it then.
    void disarm()
    {
        if (!armed_)
            return;
        itimerspec timing{};
        timerfd_settime(fd_, 0, &timing, nullptr);
        armed_ = false;
    }

private:
    int fd_;
    bool armed_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

// Waits nest (a timer inside a wait may wait again), so each wait takes its
// own timer; finished ones are kept for the next wait instead of reopened.
class PooledWakeTimer {
public:
    PooledWakeTimer()
    {
        if (pool().empty()) {
            timer_ = std::make_unique<WakeTimer>();
        } else {
            timer_ = std::move(pool().back());
            pool().pop_back();
        }
    }
    ~PooledWakeTimer()
    {
        if (!timer_->valid())
            return;
        timer_->disarm();
        pool().push_back(std::move(timer_));
    }
    WakeTimer* operator->() const { return timer_.get(); }

private:
    static std::vector<std::unique_ptr<WakeTimer>>& pool()
    {
        static std::vector<std::unique_ptr<WakeTimer>> timers;
        return timers;
    }
    std::unique_ptr<WakeTimer> timer_;
};

} // namespace

bool PumpUntil(const std::function<bool()>& done, SteadyClock::time_point deadline)
{
    PooledWakeTimer wake;
    for (;;) {
        if (done())
            return true;
        auto now = SteadyClock::now();
        if (now >= deadline || IsTerminating())
            return false;
        if (!wake->valid()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            continue;
        }
        wake->armAt(std::min(deadline, now + kMaxSleep));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::microseconds timeout)
{
    return PumpUntil(done, SteadyClock::now() + timeout);
}

void WaitPumping(int milliseconds)
{
    PumpUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

uint32_t TickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(SteadyClock::now().time_since_epoch()).count());
}
