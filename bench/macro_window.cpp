// Macro window speed: reloading a library of 100 macros into the open window
// with a 125-event macro selected (list of names, event list filled), a
// keystroke while recording until its entry is painted in the event list, and
// opening the manager until it is painted, its pages built on opening.
#include "dialogs/FormSetup.h"
#include "dialogs/MacroLists.h"
#include "platform/KeyTap.h"
#include "util/KeyTable.h"
#include "util/ProcessState.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, double totalMs, double barMs)
{
    const double perIteration = totalMs / double(state.iterations());
    state.counters["ms_per_op"] = perIteration;
    state.SetLabel(perIteration < barMs ? "bar holds" : "bar FAILS");
}

// A configuration folder holding a full library of 125-event macros.
struct FullLibrary {
    QTemporaryDir dir;
    FullLibrary()
    {
        SetProgramFolders(dir.path() + "/", QCoreApplication::applicationDirPath() + "/skins/", dir.path() + "/config/");
        MacroStore& store = GetMacroStore();
        store.Load(false);
        MacroRecord record = DefaultMacroRecord();
        record.data.eventCount = kMaxMacroEvents;
        for (int i = 0; i < kMaxMacroEvents; ++i)
            record.data.events[i] = static_cast<uint16_t>(i % 3 == 2 ? 0xC000 | (i + 1) : (i % 3 ? 0x4004 : 0x0004));
        for (int i = 0; i < kMaxMacros; ++i)
            store.AddWithData(QStringLiteral("Macro %1").arg(i), record);
        store.Save();
    }
};

void RunInManager(const std::function<void(TFormSetup*)>& work, const QString& selected)
{
    MacroRecord record = DefaultMacroRecord();
    record.name.SetText(selected);
    TFormSetup::SetTestHook([&work](TFormSetup* form) {
        work(form);
        form->done(2);
    });
    FormSetup()->ShowKeyFunction(MacroManager, record);
    TFormSetup::SetTestHook({});
}

// First in the file, so that the first opening of the process is among those measured.
void BM_OpenManagerUntilPainted(benchmark::State& state)
{
    FullLibrary library;
    // The first opening in a process is the slow one (its pictures' memory is
    // touched for the first time), so the worst opening is reported.
    double worstMs = 0;
    for (auto _ : state) {
        MacroRecord record = DefaultMacroRecord();
        record.name.SetText(QStringLiteral("Macro 9"));
        const auto start = Clock::now();
        TFormSetup::SetTestHook([&](TFormSetup* form) {
            form->repaint();
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            form->done(2);
        });
        FormSetup()->ShowKeyFunction(MacroManager, record);
        TFormSetup::SetTestHook({});
    }
    state.counters["worst_ms"] = worstMs;
    state.SetLabel(worstMs < 50.0 ? "bar holds" : "bar FAILS");
}
BENCHMARK(BM_OpenManagerUntilPainted)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadLibraryIntoWindow(benchmark::State& state)
{
    FullLibrary library;
    RunInManager(
        [&state](TFormSetup* form) {
            double totalMs = 0;
            for (auto _ : state) {
                const auto start = Clock::now();
                form->StoreChanged(); // reload: library, name list, selected macro's 125 events
                totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            if (form->Events().Count() != kMaxMacroEvents)
                state.SkipWithError("the event list was not filled");
            Report(state, totalMs, 20.0);
        },
        QStringLiteral("Macro 57"));
}
BENCHMARK(BM_LoadLibraryIntoWindow)->Unit(benchmark::kMillisecond);

void BM_KeystrokeToShownEntry(benchmark::State& state)
{
    FullLibrary library;
    RunInManager(
        [&state](TFormSetup* form) {
            auto* list = form->findChild<TMacroDataList*>();
            form->ClickElement("BUTTON_Start_Record");
            double totalMs = 0;
            uint32_t time = 0;
            bool release = false;
            for (auto _ : state) {
                if (form->Events().Count() >= 120) {
                    state.PauseTiming();
                    form->ClickElement("BUTTON_Start_Record"); // stop
                    form->ClickElement("BUTTON_Start_Record"); // and record anew
                    state.ResumeTiming();
                }
                time += 37;
                const auto start = Clock::now();
                form->HandleKeystroke(TapKey{0x1E, release ? kKeyFlagUp : 0, time});
                list->viewport()->repaint();
                totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                release = !release;
            }
            if (!form->IsRecording())
                state.SkipWithError("recording stopped");
            Report(state, totalMs, 1.0);
        },
        QStringLiteral("Macro 3"));
}
BENCHMARK(BM_KeystrokeToShownEntry)->Unit(benchmark::kMicrosecond);

} // namespace
