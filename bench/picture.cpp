// The live keyboard picture: the shown main window over the emulated keyboard,
// on the backlight page, its picture refreshed by the keyboard's own 50 ms
// snapshot timer, on a private X server (Xvfb, when installed; offscreen
// otherwise). Over 30 s each (BENCH_SECONDS to change): the process's CPU, its
// wake-ups (voluntary context switches of all its threads) and the X server's
// CPU, with a lighting whose snapshot never changes and with a running wave
// whose snapshot changes on every tick, each beside an empty 20 Hz Qt timer
// measured first in the same run. Bars: the unchanged snapshot at most 1 % of
// a core; the changing one at most 22 wake-ups a second, at most 2.5 times the
// empty timer's CPU, and the X server at most the program's CPU.
#include "app/DesktopReach.h"
#include "app/DeviceActions.h"
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/LightSyncSettings.h"
#include "app/MainPageActions.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "app/WindowServices.h"
#include "keyboard/ClassDevice5172.h"
#include "pages/KeyboardPages.h"
#include "skin/SkinImage.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "util/ProgramFolder.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/PrivateXServer.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

constexpr double kBarPercent = 1.0;
constexpr double kBarWakeUpsPerSecond = 22;
constexpr double kBarTimesEmptyTimer = 2.5;

PrivateXServer& XServer()
{
    static PrivateXServer server;
    return server;
}

} // namespace

// The picture is measured where it is shown: on an X server of its own, unless
// the caller chose a platform.
void PrepareBenchProcess()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!XServer().start()) {
        std::printf("no Xvfb: measured offscreen, without an X server\n");
        return;
    }
    qputenv("DISPLAY", XServer().display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::atexit([] { XServer().stop(); });
}

namespace {

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

int MeasureSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("BENCH_SECONDS");
    return seconds > 0 ? seconds : 30;
}

// Runs the event loop as the program does between events (a pumping wait
// would add wake-ups of its own).
void RunEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Voluntary context switches so far of each thread of this process, by
// thread id: every one is the thread going to sleep, to be woken again.
std::map<QString, long long> WakeUpsByThread()
{
    std::map<QString, long long> wakeUps;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(id + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        QString name = id;
        long long count = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                name = QString::fromLatin1(line.mid(5).trimmed()) + QLatin1Char('/') + id;
            if (line.startsWith("voluntary_ctxt_switches:"))
                count = line.mid(24).trimmed().toLongLong();
        }
        wakeUps[name] = count;
    }
    return wakeUps;
}

double XServerCpuMs() { return XServer().pid() > 0 ? ProcessCpuMsOf(XServer().pid()) : 0; }

// What the process and the X server used while the event loop ran for the
// measured time.
struct Use {
    int seconds = 0;
    double ms = 0; // the process's CPU
    double xServerMs = 0;
    long long wakeUps = 0;
    QString wakeUpsByThread; // where they happened, per second
    double percent() const { return ms / (seconds * 10.0); }
    double xServerPercent() const { return xServerMs / (seconds * 10.0); }
    double wakeUpsPerSecond() const { return double(wakeUps) / seconds; }
};

Use UseOfEventLoopFor(int seconds)
{
    const auto wakeUpsBefore = WakeUpsByThread();
    const double xBefore = XServerCpuMs();
    const double cpuBefore = ProcessCpuMs();
    RunEventLoopFor(seconds * 1000);
    Use use{seconds, ProcessCpuMs() - cpuBefore, XServerCpuMs() - xBefore, 0, {}};
    for (const auto& [thread, count] : WakeUpsByThread()) {
        const auto before = wakeUpsBefore.find(thread);
        const long long woken = count - (before == wakeUpsBefore.end() ? 0 : before->second);
        use.wakeUps += woken;
        if (woken > 0)
            use.wakeUpsByThread += QStringLiteral(" %1 %2").arg(thread).arg(double(woken) / seconds, 0, 'f', 1);
    }
    return use;
}

Use UseOfEventLoop() { return UseOfEventLoopFor(MeasureSeconds()); }

// The empty 20 Hz timer's figures, which the picture's bars are read against.
Use& EmptyTimer()
{
    static Use use;
    return use;
}

void PrintUse(benchmark::State& state, const char* what, const Use& use)
{
    state.counters["cpu_percent"] = use.percent();
    state.counters["wake_ups_per_s"] = use.wakeUpsPerSecond();
    state.counters["x_server_percent"] = use.xServerPercent();
    std::printf("%s over %d s: %.2f %% of a core (%.0f ms CPU), %.1f wake-ups/s (by thread:%s), X server %.2f %% "
                "(%.0f ms CPU)\n",
                what, use.seconds, use.percent(), use.ms, use.wakeUpsPerSecond(), qPrintable(use.wakeUpsByThread),
                use.xServerPercent(), use.xServerMs);
    std::fflush(stdout);
}

// A figure printed beside the bars, to read them by.
void ReportComparison(benchmark::State& state, const char* what, const Use& use)
{
    PrintUse(state, (std::string("for comparison, ") + what).c_str(), use);
}

const char* Verdict(bool holds) { return holds ? "holds" : "MISSED"; }

struct Lighting {
    const char* name;
    uint8_t effectGroup, variant, sideEffect;
};

// "Constantly bright" green with a red side light: the snapshot never changes.
constexpr Lighting kStill{"unchanged snapshot", 0, 2, 4};
// "Flow by direction" with the colourful side cycle: a wave runs across the keys.
constexpr Lighting kWave{"snapshot changing every tick", 3, 0, 2};

TClassDevice5172* Keyboard() { return dynamic_cast<TClassDevice5172*>(DeviceAt(0)); }

bool KeyboardReady()
{
    TClassDevice5172* keyboard = Keyboard();
    return keyboard && keyboard->IsConnected() && keyboard->ready;
}

// The shown main window over the emulated keyboard, on the backlight page.
struct ShownBacklightPage {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    TSkinImage* picture = nullptr;

    ShownBacklightPage()
    {
        const QString bin = ProgramFolder();
        SetProgramFolders(bin, bin + "skins/", dir.path() + "/config/");
        qputenv("VX70LUM_INSTANCE_DIR", dir.path().toLocal8Bit());
        ClearTerminationRequest();
        showAtStart = true;
        StartOptions options;
        options.simulate = true;
        form = std::make_unique<TForm1>(options);
        form->PostCreateStart();
        if (!PumpUntil([this] { return form->isVisible() && KeyboardReady(); }, std::chrono::seconds(10)))
            return;
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        form->View().ShowDevicePage(TKeyboardPages::kBacklightPage);
        auto* pages = dynamic_cast<TKeyboardPages*>(Keyboard()->WindowSide());
        if (pages && pages->Picture())
            picture = pages->Picture()->image;
    }

    void light(const Lighting& lighting)
    {
        TClassDevice5172* keyboard = Keyboard();
        DeviceSettings& s = keyboard->Profiles().records[size_t(keyboard->selectedProfile)].deviceSettings.settings;
        s.userMode = 0;
        s.brightness = 5;
        s.effectSpeed = 5;
        s.effectColour = 3;
        s.effectGroup = lighting.effectGroup;
        s.groupVariant[lighting.effectGroup] = lighting.variant;
        s.sideEffect = lighting.sideEffect;
        keyboard->LiveUpdate(kbd::kPreviewSettings);
        WaitPumping(1000); // the preview settles, the picture shows it
    }
};

// Runs measure once per iteration on the shown backlight page.
template <typename Measurement>
void OnShownPicture(benchmark::State& state, Measurement measure)
{
    ShownBacklightPage shown;
    if (!shown.picture) {
        state.SkipWithError("the main window did not show the keyboard picture");
        return;
    }
    for (auto _ : state)
        measure(shown);
}

// The shown picture at 20 Hz over the measured time, printed with its frames.
Use MeasurePicture(benchmark::State& state, ShownBacklightPage& shown, const Lighting& lighting)
{
    shown.light(lighting);
    const int shownBefore = shown.picture->timesShown();
    const Use use = UseOfEventLoop();
    const int frames = shown.picture->timesShown() - shownBefore;
    state.counters["picture_frames"] = frames;
    const std::string what = std::string("picture at 20 Hz, ") + lighting.name + " (" + std::to_string(frames) +
                             " picture frames shown)";
    PrintUse(state, what.c_str(), use);
    return use;
}

void BM_PictureUnchangedSnapshot(benchmark::State& state)
{
    OnShownPicture(state, [&](ShownBacklightPage& shown) {
        const Use use = MeasurePicture(state, shown, kStill);
        std::printf("  bar: at most %.1f %% of a core: %s\n", kBarPercent, Verdict(use.percent() <= kBarPercent));
        std::fflush(stdout);
    });
}

void BM_PictureChangingSnapshot(benchmark::State& state)
{
    OnShownPicture(state, [&](ShownBacklightPage& shown) {
        const Use use = MeasurePicture(state, shown, kWave);
        const Use& empty = EmptyTimer();
        const double timesEmpty = empty.ms > 0 ? use.ms / empty.ms : 0;
        state.counters["times_empty_timer"] = timesEmpty;
        std::printf("  bar: at most %.0f wake-ups/s (empty timer: %.1f): %.1f, %s\n", kBarWakeUpsPerSecond,
                    empty.wakeUpsPerSecond(), use.wakeUpsPerSecond(),
                    Verdict(use.wakeUpsPerSecond() <= kBarWakeUpsPerSecond));
        std::printf("  bar: CPU at most %.1f times the empty timer's (%.2f %%): %.1f times, %s\n", kBarTimesEmptyTimer,
                    empty.percent(), timesEmpty, Verdict(empty.ms > 0 && timesEmpty <= kBarTimesEmptyTimer));
        std::printf("  bar: the X server's CPU at most the program's (%.2f %%): %.2f %% (empty timer: %.2f %%), %s\n",
                    use.percent(), use.xServerPercent(), empty.xServerPercent(),
                    Verdict(XServer().pid() > 0 && use.xServerMs <= use.ms));
        std::fflush(stdout);
    });
}

// The floor: the same shown window with the picture's timer stopped.
void BM_ShownWindowWithoutPictureRefresh(benchmark::State& state)
{
    OnShownPicture(state, [&](ShownBacklightPage& shown) {
        shown.light(kStill);
        Keyboard()->SnapshotTimer().stop();
        ReportComparison(state, "the shown window without the picture refresh", UseOfEventLoop());
    });
}

// What the machine itself charges for waking the process 20 times a second: an
// empty 50 ms Qt timer, no window. It moves with the machine's load, which is
// why the picture's bars are read against it, measured in the same run.
void BM_EmptyTimerAt20Hz(benchmark::State& state)
{
    for (auto _ : state) {
        QTimer tick;
        tick.start(50);
        EmptyTimer() = UseOfEventLoop();
        ReportComparison(state, "an empty Qt timer waking the process at 20 Hz", EmptyTimer());
    }
}

// The wave's frames 2 ms apart instead of 50: what a frame costs while the
// machine still holds its memory and code in the processor's caches. A virtual
// machine whose other guests use the core between two 50 ms ticks makes each
// frame start cold; the gap between this figure and the bar's shows it.
void BM_PictureFramesCloseTogether(benchmark::State& state)
{
    OnShownPicture(state, [&](ShownBacklightPage& shown) {
        shown.light(kWave);
        QTimer& timer = Keyboard()->SnapshotTimer();
        timer.setInterval(2);
        const int shownBefore = shown.picture->timesShown();
        const Use use = UseOfEventLoopFor(5);
        const int frames = shown.picture->timesShown() - shownBefore;
        timer.setInterval(kbd::kSnapshotIntervalMs);
        if (frames <= 0) {
            state.SkipWithError("no picture frame was shown");
            return;
        }
        const double perFrameUs = use.ms * 1000.0 / frames;
        const double at20Hz = perFrameUs * 20 / 1e6 * 100;
        state.counters["cpu_us_per_frame"] = perFrameUs;
        std::printf("for comparison, the wave's frames 2 ms apart: %.0f us of CPU per frame shown (%d frames); "
                    "at 20 Hz that would be %.2f %% of a core\n",
                    perFrameUs, frames, at20Hz);
        std::fflush(stdout);
    });
}

// The empty timer first: the picture's bars are read against it.
BENCHMARK(BM_EmptyTimerAt20Hz)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShownWindowWithoutPictureRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PictureFramesCloseTogether)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PictureUnchangedSnapshot)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PictureChangingSnapshot)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
