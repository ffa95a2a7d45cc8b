// Loading the five profile files and the macro library, each against a bar of
// 2 ms per load. The label of each result says whether the bar holds.
#include "keyboard/ProfileFiles.h"
#include "macro/MacroStore.h"
#include "util/FileIo.h"
#include "util/ProcessState.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr double kBarMs = 2.0;

KeyboardProfiles& Profiles()
{
    static KeyboardProfiles profiles;
    return profiles;
}

// One configuration folder with five valid profile files and a full library.
const QTemporaryDir& BenchFolder()
{
    static QTemporaryDir dir;
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        SetProgramFolders(dir.path() + "/", dir.path() + "/skins/", dir.path() + "/config/");
        Profiles().SetProfileDefaults(-1);
        for (int i = 0; i < kProfileCount; ++i)
            Profiles().records[i].programPath.SetText(QStringLiteral("/usr/bin/program%1").arg(i), kPathUnits);
        Profiles().SaveProfiles(-1);
        MacroStore store;
        for (int i = 0; i < kMaxMacros; ++i) {
            MacroRecord record = DefaultMacroRecord();
            record.data.eventCount = kMaxMacroEvents;
            for (int e = 0; e < kMaxMacroEvents; ++e)
                record.data.events[e] = static_cast<uint16_t>(i * 7 + e);
            store.AddWithData(QStringLiteral("Macro %1").arg(i), record);
        }
        store.Save();
    }
    return dir;
}

// Runs body once per iteration and labels the result with the bar's verdict.
template <typename Body> void Measure(benchmark::State& state, Body body)
{
    BenchFolder();
    using Clock = std::chrono::steady_clock;
    Clock::duration total{};
    for (auto _ : state) {
        auto start = Clock::now();
        body();
        total += Clock::now() - start;
    }
    double perLoadMs = std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
    state.counters["ms_per_load"] = perLoadMs;
    bool holds = perLoadMs < kBarMs;
    state.SetLabel(holds ? "bar 2 ms per load: holds" : "bar 2 ms per load: EXCEEDED");
}

void BM_LoadAndVerifyFiveProfiles(benchmark::State& state)
{
    Measure(state, [] {
        Profiles().LoadProfiles(-1);
        benchmark::DoNotOptimize(Profiles().records[4].recordSum);
    });
    for (int i = 0; i < kProfileCount; ++i)
        if (!HasValidRecordSum(Profiles().records[i]) || Profiles().records[i].programPath.IsEmpty())
            state.SkipWithError("a profile file did not load");
}

void BM_LoadMacroLibrary(benchmark::State& state)
{
    MacroStore store;
    Measure(state, [&] {
        store.Load(false);
        benchmark::DoNotOptimize(store.Count());
    });
    if (store.Count() != kMaxMacros)
        state.SkipWithError("macro.qam did not load");
}

} // namespace

BENCHMARK(BM_LoadAndVerifyFiveProfiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadMacroLibrary)->Unit(benchmark::kMicrosecond);
