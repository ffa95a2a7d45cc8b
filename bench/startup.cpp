// Start-up of the main window over the emulated keyboard, in-process: from
// constructing TForm1 with "Simulate" (and, the first time, the other windows
// in their fixed order) until the window is shown with the keyboard attached
// and ready, ten times, each in a fresh config folder, so the keyboard's
// stored profile is read back and adopted or written every time.
// Bars: the worst start under 400 ms, under 64 MiB resident after the first
// start. Then every keyboard page and dialog opened for the first time, until
// it is painted: under 50 ms each. Then the real program under Xvfb (when
// installed), from process start to its main window mapped, 10 times: bars
// median at most 185 ms, worst at most 250 ms. Then the idle
// cost with the window hidden ("Hide"): timer events over 2 s (only the 10 s
// keep-alive may run, so none are expected) and the CPU time used over 3 s.
#include "app/DesktopReach.h"
#include "app/DeviceActions.h"
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/LightSyncSettings.h"
#include "app/MainPageActions.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "app/WindowServices.h"
#include "app/UpdateWindowLink.h"
#include "dialogs/FormEdit.h"
#include "dialogs/FormSetup.h"
#include "pages/KeyboardPages.h"
#include "skin/SkinImage.h"
#include "skin/UnitHint.h"
#include "update/FormUpdate.h"
#include "keyboard/ClassDevice5172.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "util/ProgramFolder.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QDialog>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/PrivateXServer.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <ctime>

namespace {

constexpr double kStartBarMs = 400;
constexpr double kMemoryBarMib = 64;
constexpr double kFirstOpenBarMs = 50;

// Resident memory of this process in MiB (VmRSS).
double ResidentMib()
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

// The other windows, created once per process after the first main window, as the program does.
void CreateOtherWindows(TForm1& form)
{
    FormSetup();
    MessageBoxForm();
    FormEdit();
    LinkUpdateWindow(form, *FormUpdate());
}

// The in-process figure, printed again beside the real program's.
double& InProcessFirstMs()
{
    static double ms = -1;
    return ms;
}

void BM_StartupToShownWindow(benchmark::State& state)
{
    double firstMs = -1, totalMs = 0, worstMs = 0, rssMib = -1;
    for (auto _ : state) {
        Folders folders;
        StartOptions options;
        options.simulate = true;
        const auto start = SteadyClock::now();
        auto form = std::make_unique<TForm1>(options);
        CreateOtherWindows(*form);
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
            InProcessFirstMs() = ms;
            WaitPumping(300); // what the window holds once it has been painted
            rssMib = ResidentMib(); // the first start is the program's own start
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
    state.counters["rss_mib"] = rssMib;
    std::printf("start-up to the shown window: first %.1f ms, mean %.1f ms, worst %.1f ms (bar %.0f ms: %s)\n",
                firstMs, meanMs, worstMs, kStartBarMs, worstMs < kStartBarMs ? "holds" : "MISSED");
    const double rssAfterAllMib = ResidentMib();
    std::printf("resident memory after the first start: %.1f MiB (bar %.0f MiB: %s); after %d starts and ends: "
                "%.1f MiB\n",
                rssMib, kMemoryBarMib, rssMib >= 0 && rssMib < kMemoryBarMib ? "holds" : "MISSED",
                int(state.iterations()), rssAfterAllMib);
    std::fflush(stdout);
}
BENCHMARK(BM_StartupToShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Time from a request until a window or page shows and has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    QWidget* dialog = nullptr;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || event->type() != QEvent::Paint || painted)
            return false;
        if (auto* shownDialog = qobject_cast<QDialog*>(widget->window()); shownDialog && shownDialog->isVisible()) {
            painted = true;
            dialog = shownDialog;
            // Close it once this paint is done, as a cancel would.
            QTimer::singleShot(0, shownDialog, [shownDialog] { shownDialog->reject(); });
        }
        return false;
    }
};

struct FirstOpen {
    const char* what;
    double ms;
};

double PrintFirstOpen(const FirstOpen& open)
{
    std::printf("  first open of %-28s %6.1f ms (bar %.0f ms: %s)\n", open.what, open.ms, kFirstOpenBarMs,
                open.ms >= 0 && open.ms < kFirstOpenBarMs ? "holds" : "MISSED");
    return open.ms;
}

// Runs a dialog and times it until its first paint (it is then cancelled).
double TimeDialog(const std::function<void()>& run)
{
    PaintWatch watch;
    QApplication::instance()->installEventFilter(&watch);
    const auto start = SteadyClock::now();
    double ms = -1;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (watch.painted && ms < 0)
            ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    });
    probe.start();
    run();
    probe.stop();
    QApplication::instance()->removeEventFilter(&watch);
    return ms;
}

// A keyboard page shown for the first time, until its picture is painted.
double TimePage(TForm1& form, int index)
{
    auto* keyboard = dynamic_cast<TClassDevice5172*>(DeviceAt(0));
    auto* pages = keyboard ? dynamic_cast<TKeyboardPages*>(keyboard->WindowSide()) : nullptr;
    const auto start = SteadyClock::now();
    form.View().ShowDevicePage(index);
    TSkin* page = pages ? pages->Page(index) : nullptr;
    QWidget* image = page ? page->image.data() : nullptr;
    if (!image)
        return -1;
    image->repaint();
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

void BM_FirstOpenOfPagesAndDialogs(benchmark::State& state)
{
    for (auto _ : state) {
        Folders folders;
        StartOptions options;
        options.simulate = true;
        auto form = std::make_unique<TForm1>(options);
        CreateOtherWindows(*form);
        form->PostCreateStart();
        if (!PumpUntil([&form] { return form->isVisible() && KeyboardReady(); }, std::chrono::seconds(5))) {
            state.SkipWithError("the main window did not show with the keyboard attached");
            return;
        }
        WaitPumping(200);
        MacroRecord record{};
        const FirstOpen opens[] = {
            {"the performance page", TimePage(*form, TKeyboardPages::kPerformancePage)},
            {"the assignment page", TimePage(*form, TKeyboardPages::kAssignmentPage)},
            {"the backlight page", TimePage(*form, TKeyboardPages::kBacklightPage)},
            {"the macro manager", TimeDialog([&] { FormSetup()->ShowKeyFunction(3, record); })},
            {"the combo key dialog", TimeDialog([&] { FormSetup()->ShowKeyFunction(0, record); })},
            {"the light sync dialog", TimeDialog([&] { form->LightSync().Run(); })},
            {"the profile manager", TimeDialog([&] { form->Exchange().RunProfileManager(0); })},
            {"the text dialog", TimeDialog([&] {
                 FormEdit()->RunTextDialog(QStringLiteral("skin_lanuch_program.ini"), QString(), QString(), QString(),
                                           QString());
             })},
        };
        std::printf("pages and dialogs opened for the first time, until painted:\n");
        double worst = 0;
        for (const FirstOpen& open : opens)
            worst = std::max(worst, PrintFirstOpen(open));
        state.counters["worst_first_open_ms"] = worst;
        std::fflush(stdout);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpenOfPagesAndDialogs)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the real program under Xvfb ----

constexpr char kMainTitle[] = "Talvenor Dual KB Gaming Device Semaphore";
constexpr int kRealStarts = 10;
constexpr double kRealMedianBarMs = 185;
constexpr double kRealWorstBarMs = 250;

// A private X server on a free display and this benchmark's own connection to it.
struct XvfbServer {
    PrivateXServer server;
    QByteArray display;
    Display* x = nullptr;

    bool start()
    {
        if (!server.start())
            return false;
        display = QByteArray::fromStdString(server.display());
        x = XOpenDisplay(display.constData());
        return x != nullptr;
    }
    ~XvfbServer()
    {
        if (x)
            XCloseDisplay(x);
    }
};

bool IsMainWindow(Display* x, Window window)
{
    char* name = nullptr;
    const bool main = XFetchName(x, window, &name) && name && std::strcmp(name, kMainTitle) == 0;
    if (name)
        XFree(name);
    return main;
}

// Milliseconds from starting the program ("Simulate", fresh folder) until its
// main window is mapped; -1 when it is not within 10 s.
double TimeRealStart(XvfbServer& server, const QString& program)
{
    QTemporaryDir folder;
    const QString bin = ProgramFolder();
    QFile::copy(program, folder.filePath(QStringLiteral("vx70lum")));
    for (const char* name : {"skins", "firmware", "Icon.ico", "IconUnplug.ico"})
        QFile::link(bin + QString::fromLatin1(name), folder.filePath(QString::fromLatin1(name)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("VX70LUM_INSTANCE_DIR"), folder.path());
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(folder.path());
    run.setProgram(folder.filePath(QStringLiteral("vx70lum")));
    run.setArguments({QStringLiteral("Simulate")});
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());

    XSelectInput(server.x, DefaultRootWindow(server.x), SubstructureNotifyMask);
    XSync(server.x, True);
    const auto start = SteadyClock::now();
    run.start();
    double ms = -1;
    const int fd = ConnectionNumber(server.x);
    while (ms < 0 && SteadyClock::now() - start < std::chrono::seconds(10)) {
        while (XPending(server.x)) {
            XEvent event;
            XNextEvent(server.x, &event);
            if (event.type == MapNotify && ms < 0 && IsMainWindow(server.x, event.xmap.window))
                ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        }
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 5);
    }
    run.kill();
    run.waitForFinished(3000);
    return ms;
}

void BM_RealProgramUnderXvfb(benchmark::State& state)
{
    const QString program = ProgramFolder() + QStringLiteral("vx70lum");
    XvfbServer server;
    if (!QFile::exists(program) || !server.start()) {
        state.SkipWithError("no Xvfb or no program beside the benchmark");
        return;
    }
    for (auto _ : state) {
        std::vector<double> starts;
        for (int i = 0; i < kRealStarts; ++i) {
            const double ms = TimeRealStart(server, program);
            if (ms < 0) {
                state.SkipWithError("the program's main window was not mapped within 10 s");
                return;
            }
            starts.push_back(ms);
        }
        std::sort(starts.begin(), starts.end());
        const double median = (starts[kRealStarts / 2 - 1] + starts[kRealStarts / 2]) / 2;
        const double worst = starts.back();
        state.counters["median_ms"] = median;
        state.counters["worst_ms"] = worst;
        std::printf("the program under Xvfb, process start to main window mapped, %d starts: median %.1f ms (bar %.0f ms: "
                    "%s), worst %.1f ms (bar %.0f ms: %s); in-process start above: first %.1f ms\n",
                    kRealStarts, median, kRealMedianBarMs, median <= kRealMedianBarMs ? "holds" : "MISSED", worst,
                    kRealWorstBarMs, worst <= kRealWorstBarMs ? "holds" : "MISSED", InProcessFirstMs());
        std::fflush(stdout);
    }
}
BENCHMARK(BM_RealProgramUnderXvfb)->Unit(benchmark::kMillisecond)->Iterations(1);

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
