// A forced apply of a full profile over the emulated keyboard (reply latency
// 1 ms), against the floor that the 2 ms gap between transfers sets: the
// number of commands times 2 ms. Bar: within 15 percent of that floor.
// Reported twice: the whole apply (which ends by saving the five profile files
// crash-safely, with a flush to disk each) and its command exchange alone
// (first command out to last reply in, from the emulator's traffic log).
#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "sim/SimHidController.h"
#include "util/ProcessState.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double kBar = 1.15;

void BM_ForcedApplyOfAFullProfile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    SetProgramFolders(root, root + "skins/", root + "config/");
    SimHidController controller;
    SetHidCtrl(&controller);
    KeyboardEmulator emulator;
    emulator.SetReplyLatency(std::chrono::milliseconds(1));
    auto device = std::make_unique<TClassDevice5172>();
    device->Profiles().LoadProfiles(-1);
    QObject::connect(&controller, &THidController::DeviceData, [&device](THidDevice* from, uint8_t id, const QByteArray& data) {
        device->HandleInputReport(from, id, static_cast<int>(data.size()), reinterpret_cast<const uint8_t*>(data.constData()));
    });
    controller.PlugIn(&emulator);
    if (device->RefreshAttachment() != 1 || !device->IsConnected()) {
        state.SkipWithError("the emulated keyboard did not attach");
        return;
    }

    int commands = 0;
    double totalMs = 0;
    double wireMs = 0;
    for (auto _ : state) {
        emulator.ClearTrafficLog();
        const int before = emulator.TransferCount();
        const auto start = SteadyClock::now();
        device->ApplyProfile(false, true);
        const auto elapsed = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        state.SetIterationTime(elapsed / 1000.0);
        commands = emulator.TransferCount() - before;
        totalMs += elapsed;
        const auto& traffic = emulator.Traffic();
        if (!traffic.empty())
            wireMs += static_cast<double>(traffic.back().micros - traffic.front().micros) / 1000.0;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double meanMs = totalMs / iterations;
    const double meanWireMs = wireMs / iterations;
    const double floorMs = commands * 2.0;
    state.counters["commands"] = commands;
    state.counters["floor_ms"] = floorMs;
    state.counters["wire_ms"] = meanWireMs;
    state.counters["ratio"] = meanMs / floorMs;
    state.counters["wire_ratio"] = meanWireMs / floorMs;
    auto verdict = [floorMs](double ms) { return ms <= floorMs * kBar ? "holds" : "MISSED"; };
    std::printf("forced apply, %d commands, floor %.1f ms, bar %.0f%% over the floor\n", commands, floorMs, (kBar - 1) * 100);
    std::printf("  whole apply (with saving the files): %.1f ms, ratio %.3f: bar %s\n", meanMs, meanMs / floorMs, verdict(meanMs));
    std::printf("  command exchange alone:              %.1f ms, ratio %.3f: bar %s\n", meanWireMs, meanWireMs / floorMs,
                verdict(meanWireMs));

    device.reset();
    SetHidCtrl(nullptr);
}

BENCHMARK(BM_ForcedApplyOfAFullProfile)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
