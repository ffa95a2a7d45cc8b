// The emulator behind the simulated HID controller: identity and descriptor,
// queued replies, faults, unplugging and the traffic log.
#include "device/DeviceMatch.h"
#include "sim/SimHidController.h"
#include "util/EventWait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Vendor and product id, usage page and usage, report length and report id that a device must show
// to be taken as the keyboard. Another product id is refused as a wrong identity further down.
const VendorInterface kKeyboardInterface{0x062A, 0x8519, 0xFF19, 0xFF19, 64, 8};

// Wires the emulator to the controller and checks its device out, so a test starts with a device
// ready for use. Commands go through SendCommand to the device; replies come back through the
// controller's DeviceData signal and collect in replies while the event loop runs. A test
// therefore has to pump, through WaitReplies or WaitPumping, before it looks at them.
class SimFixture : public ::testing::Test {
protected:
    SimFixture()
    {
        // The lambda reads the device member when a reply arrives, so it stays right after a test
        // checks out another device.
        QObject::connect(&controller, &THidController::DeviceData, [this](THidDevice* from, uint8_t id, const QByteArray& data) {
            EXPECT_EQ(from, device);
            EXPECT_EQ(id, 8);
            replies.push_back(data);
        });
        controller.PlugIn(&emulator);
        controller.CheckOutByCallback(device, [](THidDevice& d) { return MatchesVendorInterface(d, kKeyboardInterface); });
    }

    bool SendCommand(uint8_t command, uint16_t parameter = 0, QByteArray payload = {})
    {
        // The same layout as the log shows below: report id 8, command, parameter with the low
        // byte first, payload length, payload.
        uint8_t report[64] = {8, command, static_cast<uint8_t>(parameter), static_cast<uint8_t>(parameter >> 8),
                              static_cast<uint8_t>(payload.size())};
        std::memcpy(report + 5, payload.constData(), static_cast<size_t>(payload.size()));
        size_t written = 0;
        // A short write counts as a failure too, so true means that the full 64 bytes were
        // accepted.
        return device->Write(report, sizeof report, written) && written == sizeof report;
    }

    bool WaitReplies(size_t count, int ms = 500)
    {
        // Returns as soon as enough replies are there; the time is only the upper limit, and more
        // replies than asked for also count.
        return PumpUntil([&] { return replies.size() >= count; }, std::chrono::milliseconds(ms));
    }

    KeyboardEmulator emulator;
    SimHidController controller;
    // Filled in by the checkout and owned by the controller. It stays usable after an unplug until
    // it is checked in.
    THidDevice* device = nullptr;
    std::vector<QByteArray> replies;
};

TEST_F(SimFixture, DescriptorYieldsTheVendorInterface)
{
    ASSERT_NE(device, nullptr);
    const HidCaps caps = device->Caps();
    EXPECT_EQ(caps.usagePage, 0xFF19);
    EXPECT_EQ(caps.usage, 0xFF19);
    EXPECT_EQ(caps.inputReportByteLength, 64);
    EXPECT_EQ(caps.outputReportByteLength, 64);
    // One length has to serve for the different feature reports, so it is that of the larger of
    // these two, plus one byte for the report id.
    EXPECT_EQ(caps.featureReportByteLength, 1 + emu::kKeyMatrixMapLength > 1 + emu::kLedSnapshotLength
                                                   ? 1 + emu::kKeyMatrixMapLength
                                                   : 1 + emu::kLedSnapshotLength);
    std::vector<HidValueCap> features;
    ASSERT_TRUE(device->ValueCaps(HidReportType::Feature, features));
    std::vector<int> ids;
    for (const auto& cap : features)
        ids.push_back(cap.reportId);
    // Checks only that these ids are present; others may be there as well.
    for (int id : {5, 6, 16, 17, 18, 19, 20, 21, 22, 32})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    EXPECT_EQ(device->Attributes().versionNumber, 0x0104);
}

TEST_F(SimFixture, ReplyArrivesQueuedAfterTheLatency)
{
    emulator.SetReplyLatency(std::chrono::milliseconds(3));
    ASSERT_TRUE(SendCommand(emu::kGetSettings));
    EXPECT_TRUE(replies.empty()); // never a direct callback
    const auto start = SteadyClock::now();
    ASSERT_TRUE(WaitReplies(1));
    // The clock starts after the command was sent, when part of the 3 ms may already have passed,
    // hence the limit of 2.5 ms.
    EXPECT_GE(SteadyClock::now() - start, std::chrono::microseconds(2500));
    // The report id is passed separately, which leaves 63 of the 64 bytes, and the command code
    // comes first.
    EXPECT_EQ(replies[0].size(), 63);
    EXPECT_EQ(static_cast<uint8_t>(replies[0][0]), emu::kGetSettings);
    EXPECT_EQ(static_cast<uint8_t>(replies[0][3]), 5); // factory brightness
}

TEST_F(SimFixture, ZeroLatencyStillQueues)
{
    emulator.SetReplyLatency(std::chrono::microseconds(0));
    ASSERT_TRUE(SendCommand(emu::kBeginWrite));
    // Even with nothing to wait for, the reply must not arrive inside the write, so callers meet
    // the same order at any latency.
    EXPECT_TRUE(replies.empty());
    ASSERT_TRUE(WaitReplies(1));
}

TEST_F(SimFixture, FaultsShapeTheReplies)
{
    struct Case {
        EmulatorFault fault;
        std::vector<int> expectedCodes; // reply codes seen within 100 ms
    };
    // The unsolicited 0x72 comes ahead of the command's own reply 0x02. The late reply must stay
    // the last case: its 300 ms outlast the 100 ms window, and it would land among the replies of
    // a case after it.
    const Case cases[] = {
        {{EmulatorFault::Kind::NoReply}, {}},
        {{EmulatorFault::Kind::OtherReplyCode, 1, 1, 0, 0x05}, {0x05}},
        {{EmulatorFault::Kind::UnsolicitedReply, 1, 1, 0, 0x72}, {0x72, 0x02}},
        {{EmulatorFault::Kind::LateReply, 1, 1, 300, 0}, {}},
    };
    for (const auto& c : cases) {
        replies.clear();
        emulator.InjectFault(c.fault);
        ASSERT_TRUE(SendCommand(emu::kBeginWrite));
        // A fixed wait, because two of the cases expect that nothing comes, which cannot be waited
        // for.
        WaitPumping(100);
        std::vector<int> codes;
        for (const auto& r : replies)
            codes.push_back(static_cast<uint8_t>(r[0]));
        EXPECT_EQ(codes, c.expectedCodes) << static_cast<int>(c.fault.kind);
    }
    EXPECT_TRUE(WaitReplies(1, 500)); // the late reply does come
    replies.clear();
    ASSERT_TRUE(SendCommand(emu::kBeginWrite)); // faults were one-shot
    EXPECT_TRUE(WaitReplies(1));
}

TEST_F(SimFixture, UnplugAtTheNthTransferFailsItAndRaisesDeviceChange)
{
    // Runs the event loop before the counter is connected, so anything still queued from the
    // fixture's setup is not counted.
    WaitPumping(5);
    int changes = 0;
    QObject::connect(&controller, &THidController::DeviceChange, [&changes] { ++changes; });
    // The 2 is the transfer that fails: the first command below still goes through.
    emulator.InjectFault({EmulatorFault::Kind::UnplugAtTransfer, 2});
    EXPECT_TRUE(SendCommand(emu::kGetSettings));
    EXPECT_FALSE(SendCommand(emu::kGetSettings));
    EXPECT_FALSE(device->IsPluggedIn());
    // Unplugging does not take the device from whoever checked it out; the pointer is given up by
    // the CheckIn further down.
    EXPECT_TRUE(device->IsCheckedOut());
    EXPECT_FALSE(SendCommand(emu::kGetSettings));
    EXPECT_TRUE(PumpUntil([&] { return changes > 0; }, std::chrono::milliseconds(200)));
    WaitPumping(20);
    // The first command was accepted, but its reply was still queued when the second one pulled
    // the plug, so it has to be dropped.
    EXPECT_TRUE(replies.empty()); // nothing arrives from a device that is gone
    controller.CheckIn(device);

    // Plugged in again it is a new device that answers.
    ASSERT_NE(controller.PlugIn(&emulator), nullptr);
    ASSERT_TRUE(controller.CheckOutByCallback(device, [](THidDevice& d) { return MatchesVendorInterface(d, kKeyboardInterface); }));
    ASSERT_TRUE(SendCommand(emu::kGetSettings));
    EXPECT_TRUE(WaitReplies(1));
}

TEST_F(SimFixture, WrongFeatureReportIdAndFeatureLengths)
{
    // The first byte names the wanted report on the way in and holds the id of the answer on the
    // way out, so the buffer is one byte longer than the data.
    uint8_t buffer[1 + emu::kLayoutInfoLength] = {emu::kLayoutInfo};
    ASSERT_TRUE(device->GetFeature(buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], emu::kLayoutInfo);
    EXPECT_EQ(buffer[3], 8);
    EXPECT_EQ(buffer[4], 13);
    emulator.InjectFault({EmulatorFault::Kind::WrongFeatureReportId, 1, 1, 0, 21});
    buffer[0] = emu::kLayoutInfo;
    // The call still succeeds with the wrong id, so only a look at the first byte can reveal it.
    ASSERT_TRUE(device->GetFeature(buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 21);
    // No report has the id 99, so the request itself fails.
    uint8_t unknown[8] = {99};
    EXPECT_FALSE(device->GetFeature(unknown, sizeof unknown));
}

TEST_F(SimFixture, TrafficLogLinesInMemoryAndInTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.txt");
    ASSERT_TRUE(emulator.SetTraceFile(path));
    // Cleared before the first transfer, so the memory and the trace file start from the same
    // point and can be compared line by line at the end.
    emulator.ClearTrafficLog();
    ASSERT_TRUE(SendCommand(emu::kWriteSettingsMemory, 0x0102, QByteArray("\xAA\x0B", 2)));
    ASSERT_TRUE(WaitReplies(1));
    uint8_t ack[2] = {emu::kUploadAck};
    ASSERT_TRUE(device->GetFeature(ack, sizeof ack));
    uint8_t map[1 + 104] = {emu::kUploadColourMap};
    ASSERT_TRUE(device->SetFeature(map, sizeof map));

    const QStringList lines = emulator.TrafficLog();
    // Command, reply, feature request, its answer, and the colour map.
    ASSERT_EQ(lines.size(), 5);
    const auto fields = [&](int i) { return lines[i].split(' '); };
    // Field 0 is the time. The report id is decimal and the data hexadecimal: command 05, then
    // parameter 0x0102 as 02 01, then length 02.
    EXPECT_EQ(fields(0).mid(1, 7), QStringList({">", "out", "8", "05", "02", "01", "02"}));
    // Time, direction, kind and report id, then the 63 bytes after the id.
    EXPECT_EQ(fields(0).size(), 4 + 63);
    EXPECT_EQ(fields(0)[8], "aa");
    EXPECT_EQ(fields(1).mid(1, 4), QStringList({"<", "in", "8", "05"}));
    EXPECT_EQ(fields(2).mid(1), QStringList({">", "getf", "22", "1"}));
    EXPECT_EQ(fields(3).mid(1, 3), QStringList({"<", "getf", "22"}));
    EXPECT_EQ(fields(4).mid(1, 3), QStringList({">", "setf", "32"}));
    // Monotonic microseconds.
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_LE(fields(i - 1)[0].toLongLong(), fields(i)[0].toLongLong());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts), lines);
}

// A simulated keyboard left running (the picture reads it 20 times a second)
// must not grow without end; the newest traffic is what stays.
TEST_F(SimFixture, TrafficLogInMemoryKeepsTheLatestEntriesOfALongRun)
{
    emulator.ClearTrafficLog();
    // Enough to go past the limit: each round logs two lines, so twice the kept number plus 200
    // would pile up if nothing were dropped.
    const int requests = int(TrafficLog::kKeptEntries) + 100; // a request line and an answer line each
    for (int i = 0; i < requests; ++i) {
        uint8_t ack[2] = {emu::kUploadAck};
        ASSERT_TRUE(device->GetFeature(ack, sizeof ack));
    }
    uint8_t map[1 + 104] = {emu::kUploadColourMap};
    ASSERT_TRUE(device->SetFeature(map, sizeof map));
    const std::vector<TrafficEntry>& entries = emulator.Traffic();
    // The two bounds leave room for dropping old entries in batches: some must have gone, but
    // never so many that fewer than kKeptEntries remain.
    EXPECT_LT(entries.size(), size_t(2 * requests));
    EXPECT_GE(entries.size(), TrafficLog::kKeptEntries);
    ASSERT_GE(entries.size(), 3u);
    // The colour map was sent once, after the loop, so finding it at the end with the last request
    // and answer before it shows that old entries were dropped and the order was kept.
    EXPECT_EQ(entries.back().kind, TrafficEntry::Kind::SetFeature);
    EXPECT_EQ(entries[entries.size() - 2].kind, TrafficEntry::Kind::GetFeatureAnswer);
    EXPECT_EQ(entries[entries.size() - 3].kind, TrafficEntry::Kind::GetFeatureRequest);
}

TEST(SimDescriptionTest, ArbitraryDeviceForMatchTables)
{
    SimHidController controller;
    SimDeviceDescription description = SimHidController::DescriptionOf(KeyboardEmulator());
    // Makes the query for output values fail, so the match has to stop at the output report
    // although the identity fits.
    description.failValueCaps[static_cast<int>(HidReportType::Output)] = true;
    SimHidDevice* device = controller.PlugInDescription(description);
    EXPECT_EQ(CheckVendorInterface(*device, kKeyboardInterface), MatchFailure::OutputReportId);
    // Put right again, so the product id is the only thing wrong with the second device.
    description.failValueCaps[static_cast<int>(HidReportType::Output)] = false;
    description.attributes.productId = 0x8518;
    EXPECT_EQ(CheckVendorInterface(*controller.PlugInDescription(description), kKeyboardInterface), MatchFailure::Identity);
    controller.UnplugDevice(device);
    // Both devices were on the bus; the first one was never checked out, so unplugging removes it
    // from the list directly.
    EXPECT_EQ(controller.Devices().size(), 1u);
}

TEST(SimEmulatorLifetimeTest, DestroyedEmulatorLeavesTheBus)
{
    SimHidController controller;
    // Held by pointer so the test can destroy it while the controller and the checked-out device
    // live on.
    auto emulator = std::make_unique<KeyboardEmulator>();
    THidDevice* device = nullptr;
    controller.PlugIn(emulator.get());
    ASSERT_TRUE(controller.CheckOutByCallback(device, [](THidDevice& d) { return MatchesVendorInterface(d, kKeyboardInterface); }));
    emulator.reset();
    // The device object outlives its emulator and must answer without it: it reports itself
    // unplugged and refuses the write.
    EXPECT_FALSE(device->IsPluggedIn());
    uint8_t report[64] = {8, 1};
    size_t written = 0;
    EXPECT_FALSE(device->Write(report, sizeof report, written));
    // Only with the check-in may the controller let go of the device, after which the list is
    // empty.
    controller.CheckIn(device);
    EXPECT_TRUE(controller.Devices().empty());
}

} // namespace
