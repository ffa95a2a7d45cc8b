// Start-up of the main window over the emulated keyboard, in-process: from
// constructing TForm1 with "Simulate" until the window is shown with the
// keyboard attached and ready (each run in a fresh config folder, so the
// keyboard's stored profile is read back and adopted or written every time).
// Bars: under 400 ms to the shown window, under 80 MB resident after start.
// Then the idle cost with the window hidden ("Hide"): timer events over 2 s
// (only the 10 s keep-alive may run, so none are expected) and the CPU time
// used over 3 s.
#include "app/MainWindow.h"
#include "keyboard/ClassDevice5172.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "util/ProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr double kStartBarMs = 400;
constexpr double kMemoryBarMb = 80;

// Resident memory of this process in MB (VmRSS).
double ResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// A program folder of its own: the skins beside this benchmark, a fresh config.
struct Folders {
    QTemporaryDir dir;
    Folders()
    {
        const QString bin = ProgramFolder();
        SetProgramFolders(bin, bin + "skins/", dir.path() + "/config/");
        qputenv("VX70LUM_INSTANCE_DIR", dir.path().toLocal8Bit());
        ClearTerminationRequest();
        showAtStart = true;
    }
};

bool KeyboardReady()
{
    TClassDevice* device = DeviceAt(0);
    return device && device->IsConnected() && device->ready;
}

class TimerEventCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

void BM_StartupToShownWindow(benchmark::State& state)
{
    double firstMs = -1, totalMs = 0, worstMs = 0, rssMb = -1;
    for (auto _ : state) {
        Folders folders;
        StartOptions options;
        options.simulate = true;
        const auto start = SteadyClock::now();
        auto form = std::make_unique<TForm1>(options);
        form->PostCreateStart();
        const bool shown = PumpUntil([&form] { return form->isVisible() && KeyboardReady(); },
                                     std::chrono::seconds(5));
        const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        if (!shown) {
            state.SkipWithError("the main window did not show with the keyboard attached");
            return;
        }
        if (firstMs < 0) {
            firstMs = ms;
            rssMb = ResidentMb(); // the first start is the program's own start
        }
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    const double meanMs = totalMs / double(state.iterations());
    state.counters["first_ms"] = firstMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["worst_ms"] = worstMs;
    state.counters["rss_mb"] = rssMb;
    std::printf("start-up to the shown window: first %.1f ms, mean %.1f ms, worst %.1f ms (bar %.0f ms: %s)\n",
                firstMs, meanMs, worstMs, kStartBarMs, worstMs < kStartBarMs ? "holds" : "MISSED");
    const double rssAfterAllMb = ResidentMb();
    std::printf("resident memory after the first start: %.1f MB (bar %.0f MB: %s); after %d starts and ends: "
                "%.1f MB\n",
                rssMb, kMemoryBarMb, rssMb >= 0 && rssMb < kMemoryBarMb ? "holds" : "MISSED",
                int(state.iterations()), rssAfterAllMb);
}
BENCHMARK(BM_StartupToShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleWithTheWindowHidden(benchmark::State& state)
{
    for (auto _ : state) {
        // What waiting itself costs, without a window.
        double baselineMs = ProcessCpuMs();
        WaitPumping(3000);
        baselineMs = ProcessCpuMs() - baselineMs;

        Folders folders;
        StartOptions options;
        options.simulate = true;
        options.hide = true;
        auto form = std::make_unique<TForm1>(options);
        form->PostCreateStart();
        if (!PumpUntil(KeyboardReady, std::chrono::seconds(5)) || form->isVisible()) {
            state.SkipWithError("the keyboard did not attach, or the window showed");
            return;
        }
        WaitPumping(200); // let the attach settle

        TimerEventCounter counter;
        QCoreApplication::instance()->installEventFilter(&counter);
        WaitPumping(2000);
        QCoreApplication::instance()->removeEventFilter(&counter);

        const double cpuBefore = ProcessCpuMs();
        WaitPumping(3000);
        const double cpuMs = ProcessCpuMs() - cpuBefore;

        state.counters["timer_events_2s"] = counter.count;
        state.counters["cpu_ms_3s"] = cpuMs;
        state.counters["baseline_cpu_ms_3s"] = baselineMs;
        std::printf("idle, window hidden: %d timer events in 2 s (keep-alive only: none expected), "
                    "%.2f ms CPU in 3 s (the wait alone, no window: %.2f ms)\n",
                    counter.count, cpuMs, baselineMs);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IdleWithTheWindowHidden)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
