// What automatic profile switching costs while some profile names a program:
// twice a second the watcher looks for new processes. A look reads the newest
// process id (/proc/loadavg) and lists /proc only when a process was created
// since the previous look. Measured: a full look (listing /proc), a quiet look
// (nothing created), and from them the share of a core that looking takes in
// the worst case, every look a full one. Bar: under 0.1 % of a core. With no
// program named there is no look at all (the watcher's timer is stopped).
#include "app/ForegroundWatcher.h"
#include "platform/ProcessWatch.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

namespace {

constexpr double kBarPercent = 0.1;

double ThreadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double fullLookUs = 0;
double watcherLookUs = 0;
size_t processCount = 0;

// Benchmarks run several times while they settle: the figures of the last
// run are printed once, beside the bar, when the program ends.
struct Report {
    ~Report()
    {
        if (fullLookUs <= 0)
            return;
        const double looksPerSecond = 1000.0 / TForegroundWatcher::kScanIntervalMs;
        const double worstPercent = fullLookUs * looksPerSecond / 1e4;
        std::printf("process scan: a full look %.0f us over %zu processes, a look as the watcher makes it %.1f us; "
                    "%.0f looks a second cost at most %.4f%% of a core (bar < %.1f%%: %s); no program named: no "
                    "look\n",
                    fullLookUs, processCount, watcherLookUs, looksPerSecond, worstPercent, kBarPercent,
                    worstPercent < kBarPercent ? "holds" : "FAILS");
    }
} report;

// Listing /proc and taking the processes as known: what a look costs when a
// process was created since the previous one.
void BM_FullLook(benchmark::State& state)
{
    TProcessScan scan;
    int64_t looks = 0;
    const double start = ThreadCpuUs();
    for (auto _ : state) {
        scan.Rebaseline();
        ++looks;
    }
    fullLookUs = (ThreadCpuUs() - start) / double(looks);
    processCount = RunningProcesses().size();
    state.counters["cpu_us"] = fullLookUs;
    state.counters["processes"] = double(processCount);
}
BENCHMARK(BM_FullLook)->Unit(benchmark::kMicrosecond);

// The look as the watcher makes it; on a quiet machine it reads one small file.
void BM_WatcherLook(benchmark::State& state)
{
    TProcessScan scan;
    scan.Rebaseline();
    int64_t looks = 0;
    const double start = ThreadCpuUs();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scan.NewProcesses());
        ++looks;
    }
    watcherLookUs = (ThreadCpuUs() - start) / double(looks);
    state.counters["cpu_us"] = watcherLookUs;
}
BENCHMARK(BM_WatcherLook)->Unit(benchmark::kMicrosecond);

} // namespace
