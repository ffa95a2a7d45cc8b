// The editor window and the foreground watcher: a drag in the colour field
// must reach the devices as a preview quickly (bar 8 ms per move), and
// watching must cost next to nothing while unrelated programs come and go
// (bar 50 ms of the GUI thread's CPU for 200 programs).
#include "app/ForegroundWatcher.h"
#include "device/DeviceTable.h"
#include "device/LightSync.h"
#include "dialogs/ColourField.h"
#include "dialogs/ColourPanel.h"
#include "dialogs/FormEdit.h"
#include "texts/Language.h"
#include "util/EventWait.h"
#include "support/StubDevice.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// A lighting device that counts the previews it is given.
class CountingDevice : public StubDevice {
public:
    CountingDevice() : StubDevice(1, 2) { isVirtualDevice = true; }
    int previews = 0;
    void ApplyLightSync(const LightSyncRecord* record, bool, bool preview) override { previews += record && preview; }
    QString GetDisplayName() override { return QStringLiteral("Bench"); }
};

struct Folders {
    Folders()
    {
        const QString root = dir.path() + u'/';
        SetProgramFolders(root, QCoreApplication::applicationDirPath() + "/skins/", root + "config/");
        ChangeLanguage(kTableEnglish);
        deviceTable[0] = std::make_unique<CountingDevice>();
        deviceMaxCount = 1;
    }
    ~Folders() { DestroyDeviceObjects(); }
    CountingDevice& device() { return static_cast<CountingDevice&>(*deviceTable[0]); }
    QTemporaryDir dir;
};

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_ColourFieldDragToPreview(benchmark::State& state)
{
    Folders folders;
    LightSyncRecord record = DefaultLightSyncRecord();
    record.deviceTypes = 1;
    bool ran = false;
    SetFormEditTestHook([&](TFormEdit* form) {
        ran = true;
        TColourField* field = form->ColourPanel()->Field();
        const int before = folders.device().previews;
        int step = 0;
        for (auto _ : state) {
            // A diagonal drag: every move lands on a new colour.
            const QPointF at(step % field->width(), (step * 7) % field->height());
            QMouseEvent move(QEvent::MouseMove, at, field->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(field, &move);
            ++step;
        }
        state.counters["previews_per_move"] =
            double(folders.device().previews - before) / double(std::max<int64_t>(1, state.iterations()));
        state.counters["bar_ms"] = 8;
        form->done(2);
    });
    FormEdit()->RunLightSyncDialog(kLightSyncSkin, record);
    SetFormEditTestHook(nullptr);
    if (!ran)
        state.SkipWithError("light sync dialog did not open");
}
BENCHMARK(BM_ColourFieldDragToPreview)->Unit(benchmark::kMillisecond);

// Starts and waits for `count` short programs from another thread, then ends `loop`.
void RunPrograms(int count, QEventLoop& loop)
{
    for (int i = 0; i < count; ++i) {
        pid_t pid = 0;
        char program[] = "/bin/true";
        char* argv[] = {program, nullptr};
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0)
            waitpid(pid, nullptr, 0);
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
}

void BM_WatcherCostFor200Programs(benchmark::State& state)
{
    Folders folders;
    const QString stored = QStringLiteral("/opt/never/started");
    for (int j = 0; j < kProfileCount; ++j)
        for (int u = 0; u < stored.size(); ++u)
            folders.device().executablePaths[size_t(j)][size_t(u)] = stored[u].unicode();
    for (auto _ : state) {
        // Scans every 100 ms here, a hundred times as often as in the program.
        TForegroundWatcher watcher(100);
        watcher.SetActive(true, true);
        QEventLoop loop;
        const double start = ThreadCpuMs();
        std::thread spawner(RunPrograms, 200, std::ref(loop));
        loop.exec(); // the GUI thread only sleeps in its event loop and runs the watcher
        watcher.ScanProcesses();
        const double used = ThreadCpuMs() - start;
        spawner.join();
        state.SetIterationTime(used / 1e3);
        state.counters["gui_cpu_ms"] = used;
        state.counters["bar_ms"] = 50;
        state.counters["x_events"] = watcher.HasWindowEvents();
    }
}
BENCHMARK(BM_WatcherCostFor200Programs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
