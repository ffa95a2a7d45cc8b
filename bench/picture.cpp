// The live keyboard picture: the shown main window over the emulated keyboard,
// on the backlight page, its picture refreshed by the keyboard's own 50 ms
// snapshot timer. The process's CPU time over 30 s (BENCH_SECONDS to change)
// with a lighting whose snapshot never changes and with a running wave whose
// snapshot changes on every tick. Bar: at most 1 % of a core each.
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

#include <cstdio>
#include <ctime>

namespace {

constexpr double kBarPercent = 1.0;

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

// The process's CPU while the event loop runs for the measured time.
struct CpuUse {
    int seconds;
    double ms;
    double percent() const { return ms / (seconds * 10.0); }
};

CpuUse CpuOfEventLoopFor(int seconds)
{
    const double cpuBefore = ProcessCpuMs();
    RunEventLoopFor(seconds * 1000);
    return {seconds, ProcessCpuMs() - cpuBefore};
}

CpuUse CpuOfEventLoop() { return CpuOfEventLoopFor(MeasureSeconds()); }

// A figure printed beside the bars, to read them by.
void ReportComparison(benchmark::State& state, const char* what, const CpuUse& use)
{
    state.counters["cpu_percent"] = use.percent();
    std::printf("for comparison, %s: %.2f %% of a core over %d s\n", what, use.percent(), use.seconds);
    std::fflush(stdout);
}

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

void Measure(benchmark::State& state, const Lighting& lighting)
{
    OnShownPicture(state, [&](ShownBacklightPage& shown) {
        shown.light(lighting);
        const int shownBefore = shown.picture->timesShown();
        const CpuUse use = CpuOfEventLoop();
        const int frames = shown.picture->timesShown() - shownBefore;
        const double percent = use.percent();
        state.counters["cpu_percent"] = percent;
        state.counters["picture_frames"] = frames;
        std::printf("picture at 20 Hz, %s: %.2f %% of a core over %d s (%.0f ms CPU, %d picture frames shown; "
                    "bar %.1f %%: %s)\n",
                    lighting.name, percent, use.seconds, use.ms, frames, kBarPercent,
                    percent <= kBarPercent ? "holds" : "MISSED");
        std::fflush(stdout);
    });
}

// The floor: the same shown window with the picture's timer stopped.
void BM_ShownWindowWithoutPictureRefresh(benchmark::State& state)
{
    OnShownPicture(state, [&](ShownBacklightPage& shown) {
        shown.light(kStill);
        Keyboard()->SnapshotTimer().stop();
        ReportComparison(state, "the shown window without the picture refresh", CpuOfEventLoop());
    });
}
BENCHMARK(BM_ShownWindowWithoutPictureRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the machine itself charges for waking the process 20 times a second: an
// empty 50 ms timer, no window. On a virtual machine this alone can be a
// quarter of the bar, and it moves with the machine's load.
void BM_EmptyTimerAt20Hz(benchmark::State& state)
{
    for (auto _ : state) {
        QTimer tick;
        tick.start(50);
        ReportComparison(state, "an empty timer waking the process at 20 Hz", CpuOfEventLoop());
    }
}
BENCHMARK(BM_EmptyTimerAt20Hz)->Unit(benchmark::kMillisecond)->Iterations(1);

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
        const CpuUse use = CpuOfEventLoopFor(5);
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
BENCHMARK(BM_PictureFramesCloseTogether)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PictureUnchangedSnapshot(benchmark::State& state) { Measure(state, kStill); }
BENCHMARK(BM_PictureUnchangedSnapshot)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PictureChangingSnapshot(benchmark::State& state) { Measure(state, kWave); }
BENCHMARK(BM_PictureChangingSnapshot)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
