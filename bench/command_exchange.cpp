// Back-to-back commands over the emulated keyboard: the rate against the 500
// per second that the 2 ms idle gap allows, and the CPU time each costs (the
// waits must sleep in the event loop, not spin).
#include "device/DeviceTable.h"
#include "keyboard/ClassDevice5172.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"
#include "util/ProcessState.h"

#include <QTemporaryDir>
#include "support/EmulatedKeyboard.h"

#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// CPU seconds used so far by all threads of the process together. Time spent asleep adds nothing,
// so the difference between two calls tells waiting from spinning.
double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Times the whole run itself instead of using the library's per-iteration time, since the gap to
// be measured lies between one command and the next.
void BM_BackToBackCommands(benchmark::State& state)
{
    EmulatedKeyboard rig;
    SimHidController& controller = rig.controller;
    KeyboardEmulator& keyboard = rig.keyboard;
    TClassDevice5172& device = rig.device;
    controller.PlugIn(&keyboard);
    if (device.RefreshAttachment() != 1 || !device.IsConnected()) {
        state.SkipWithError("keyboard did not attach");
        return;
    }
    constexpr int kGetSettings = 0x01;
    int64_t commands = 0;
    int failures = 0;
    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = SteadyClock::now();
    for (auto _ : state) {
        if (!device.SendCommand(kGetSettings, 0, nullptr, 0))
            ++failures;
        ++commands;
    }
    // The CPU clock is read before the wall clock at the start and after it here, so the CPU span
    // encloses the wall span and the share can only err upwards, against the bar.
    const double wall = std::chrono::duration<double>(SteadyClock::now() - wallStart).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double rate = commands / wall;
    const double cpuShare = cpu / wall;
    state.counters["commands_per_s"] = rate;
    // One command per 2 ms is 500 a second. For example, 1000 commands in 2.05 s give 487.8 a
    // second, or 97.6 percent, above the 475 that the bar asks for.
    state.counters["gap_limit_pct"] = 100.0 * rate / 500.0;
    state.counters["cpu_us_per_cmd"] = 1e6 * cpu / commands;
    state.counters["cpu_pct_of_wall"] = 100.0 * cpuShare;
    state.counters["failures"] = failures;
    std::printf("bars: rate %.1f/s = %.1f%% of the gap limit (bar >= 95%%: %s); CPU %.2f%% of wall (bar < 5%%: %s)\n",
                rate, 100.0 * rate / 500.0, rate >= 475.0 ? "holds" : "FAILS", 100.0 * cpuShare,
                cpuShare < 0.05 ? "holds" : "FAILS");
}

} // namespace

BENCHMARK(BM_BackToBackCommands)->Iterations(1000)->Unit(benchmark::kMillisecond);
