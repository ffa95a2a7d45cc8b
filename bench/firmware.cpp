// Firmware update speed: a full download of the built-in image over the
// emulated boot loader against its floor (one 2 ms transfer gap per packet,
// the restart's 10 ms pause, the emulated reboot and the keyboard's
// re-attach), bar 1.15x the floor; and reading a full 64 KiB HEX file, bar 5 ms
// for the median of many loads.
#include "device/DeviceTable.h"
#include "keyboard/BuiltinFirmware.h"
#include "keyboard/ClassDevice5172.h"
#include "keyboard/FirmwareDownload.h"
#include "keyboard/FirmwareImage.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"

#include <QFile>
#include <QTemporaryDir>
#include "support/EmulatedKeyboard.h"
#include "texts/TextId.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;

double Seconds(SteadyClock::time_point since) { return std::chrono::duration<double>(SteadyClock::now() - since).count(); }

// Measures one attach first, because the download ends in a reboot and a second attach whose cost
// belongs in the floor, then times UpdateFirmware as a whole.
void BM_BuiltinImageDownload(benchmark::State& state)
{
    EmulatedKeyboard rig;
    SimHidController& controller = rig.controller;
    KeyboardEmulator& keyboard = rig.keyboard;
    TClassDevice5172& device = rig.device;
    // Connected before PlugIn, so that device changes, including those after the reboot, lead to a
    // new look for the keyboard.
    QObject::connect(&controller, &THidController::DeviceChange, [&] { device.RefreshAttachment(); });
    controller.PlugIn(&keyboard);
    const auto attachStart = SteadyClock::now();
    if (!PumpUntil([&] { return device.IsConnected(); }, 5000ms)) {
        state.SkipWithError("keyboard did not attach");
        return;
    }
    const double attach = Seconds(attachStart);
    FirmwareImage image;
    int version = -1;
    if (!LoadCheckedFirmware(device, device.firmwareFileName, true, image, version)) {
        state.SkipWithError("built-in image refused");
        return;
    }
    // Rounds up to whole 128-byte packets, counting the addresses from 0x8000 up to and including
    // ImageEnd(). An end of 0x807F gives (128 + 127) / 128 = 1 packet, 0x8080 gives 256 / 128 = 2.
    const int packets = (image.ImageEnd() - 0x7FFF + 127) / 128;
    // Each packet counts as two transfers; the loader keys and three single transfers are added.
    const int transfers = fw::kLoaderKeyCount + 1 + 1 + 2 * packets + 1;
    // In seconds: 2 ms per transfer, the 10 ms pause, 20 ms for the emulated reboot and the attach
    // time measured above.
    const double floor = transfers * 0.002 + 0.010 + 0.020 + attach;
    double wall = 0;
    TextId result = TextId::NoText;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        result = UpdateFirmware(device, image, nullptr);
        wall = Seconds(start);
    }
    state.counters["floor_ms"] = 1e3 * floor;
    state.counters["download_ms"] = 1e3 * wall;
    // The verdict needs the updated state as well as the time, so a download that fails early
    // cannot pass as a fast one.
    std::printf("bars: download %.0f ms (%s) against floor %.0f ms (%d transfers, re-attach %.0f ms): %.2fx "
                "(bar <= 1.15x: %s)\n",
                1e3 * wall, result == fw::kStateUpdated ? "updated" : "FAILED", 1e3 * floor, transfers, 1e3 * attach,
                wall / floor, result == fw::kStateUpdated && wall <= 1.15 * floor ? "holds" : "FAILS");
}

// Builds 4096 Intel HEX data records of 16 bytes each, covering 0x0000 to 0xFFFF without holes,
// and the end record. The fixed seed makes the text the same on each run.
QByteArray FullHexText()
{
    QByteArray text;
    uint32_t state = 1;
    for (int address = 0; address < 0x10000; address += 16) {
        // Record layout: length, address high and low byte, type 0 for data, then 16 data bytes
        // and the checksum, 21 bytes in all.
        uint8_t record[21] = {16, uint8_t(address >> 8), uint8_t(address), 0};
        for (int i = 0; i < 16; ++i) {
            state = state * 1103515245u + 12345u;
            // Takes bits 16 to 23, since the lowest bits of such a generator repeat after a few
            // steps.
            record[4 + i] = uint8_t(state >> 16);
        }
        uint8_t sum = 0;
        for (int i = 0; i < 20; ++i)
            sum = uint8_t(sum + record[i]);
        // The checksum makes all 21 bytes add up to 0 modulo 256: a sum of 0x1E gives 0xE2.
        record[20] = uint8_t(-sum);
        text += ':' + QByteArray(reinterpret_cast<const char*>(record), 21).toHex().toUpper() + "\r\n";
    }
    return text + ":00000001FF\r\n";
}

void BM_LoadFullHexFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/full.hex";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(FullHexText()) <= 0) {
        state.SkipWithError("cannot write the HEX file");
        return;
    }
    // Closing writes out what QFile still buffers; the loads below open the file by its path.
    file.close();
    auto image = std::make_unique<FirmwareImage>();
    std::vector<double> times;
    bool loaded = true;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        // The load stands left of && so that it still runs after an earlier failure, while a
        // single failure keeps the flag false to the end.
        loaded = LoadHexImage(*image, path, nullptr, 0) && loaded;
        times.push_back(Seconds(start));
    }
    // The bar holds for the typical load; on a shared machine the slowest run
    // mostly measures the scheduler, so it is shown next to it.
    std::sort(times.begin(), times.end());
    // Needs sorted times. With 200 loads, a share of 0.5 picks index 100 and 0.9 picks index 180;
    // the min keeps a share of 1.0 on the last entry. Seconds become milliseconds.
    const auto at = [&times](double share) { return 1e3 * times[std::min(times.size() - 1, size_t(share * double(times.size())))]; };
    const double median = at(0.5);
    double load = -1;
    // The first field is the load average over one minute; -1 is printed when it cannot be read.
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = at(0.9);
    state.counters["worst_ms"] = 1e3 * times.back();
    std::printf("bars: LoadHexImage of a 64 KiB HEX file, median of %zu: %.2f ms (90%%: %.2f ms, slowest: %.2f ms, "
                "load %.2f) (bar < 5 ms: %s)\n",
                times.size(), median, at(0.9), 1e3 * times.back(), load,
                loaded && median < 5.0 ? "holds" : "FAILS");
}

} // namespace

BENCHMARK(BM_BuiltinImageDownload)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFullHexFile)->Iterations(200)->Unit(benchmark::kMillisecond);
