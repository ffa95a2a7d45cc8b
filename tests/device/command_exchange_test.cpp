/*
 * Drives commands and feature reports from a device object to an emulated keyboard and checks
 * report layout, spacing, reply matching and the ways a wait can end. A fault is injected before
 * the transfer it should disturb, and the result is read from the emulator's traffic log or the
 * device's own fields. Timers started before SendCommand fire while it waits, so unplugging or a
 * late report happens inside the call. The tests that create their own controller install it
 * before the device refreshes and clear it at the end.
 */
#include "DeviceFixture.h"

#include <QTimer>

using namespace std::chrono;

namespace {
// The code travels in the first data byte, and a reply has to carry the same code to end the wait.
constexpr int kGetSettings = 0x01;
constexpr int kBeginWrite = 0x02;

milliseconds Elapsed(SteadyClock::time_point start)
{
    // The cast drops fractions, so 299.9 ms reads as 299 and rounding cannot satisfy a lower bound
    // too early.
    return duration_cast<milliseconds>(SteadyClock::now() - start);
}
} // namespace

TEST_F(AttachedKeyboard, CommandReportIsLaidOutByteForByte)
{
    const uint8_t payload[] = {0xAA, 0xBB, 0xCC};
    // The two bytes of 0x1234 differ, so a swapped byte order would show up in the comparison.
    ASSERT_TRUE(device.SendCommand(kBeginWrite, 0x1234, payload, 3));
    ASSERT_TRUE(device.SendCommand(kGetSettings, 0, nullptr, 0));

    const auto outs = Outputs();
    ASSERT_EQ(outs.size(), 2u);
    // The report ID is held apart from the data, which leaves 63 of the 64 bytes. Four of those
    // carry code, parameter and length, so 59 remain for the payload. Comparing the whole array
    // also proves that the unused tail is zero.
    QByteArray expected(63, '\0');
    expected[0] = char(kBeginWrite);
    expected[1] = char(0x34); // parameter, low byte first
    expected[2] = char(0x12);
    expected[3] = char(3);
    expected[4] = char(0xAA);
    expected[5] = char(0xBB);
    expected[6] = char(0xCC);
    EXPECT_EQ(outs[0].reportId, 8);
    EXPECT_EQ(outs[0].data.toHex(), expected.toHex());

    // A null payload is allowed when its length is 0; everything after the code then stays zero.
    QByteArray empty(63, '\0');
    empty[0] = char(kGetSettings);
    EXPECT_EQ(outs[1].data.toHex(), empty.toHex());
}

TEST_F(AttachedKeyboard, OversizedPayloadIsRefusedWithoutTraffic)
{
    // 252 is one more than the longest accepted length.
    std::vector<uint8_t> payload(252, 0x55);
    EXPECT_FALSE(device.SendCommand(kBeginWrite, 0, payload.data(), 252));
    EXPECT_FALSE(device.SendCommand(kBeginWrite, 0, payload.data(), -1));
    EXPECT_TRUE(keyboard.Traffic().empty());
    // A refused call must not leave the device marked busy.
    EXPECT_FALSE(device.busy);
    // 251 is still a valid length; only 59 bytes reach a 64-byte report.
    EXPECT_TRUE(device.SendCommand(kBeginWrite, 0, payload.data(), 251));
}

TEST_F(AttachedKeyboard, TransfersAreAtLeastTwoMillisecondsApartOnTheWire)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(device.SendCommand(kGetSettings, 0, nullptr, 0));
    uint8_t data[24];
    ASSERT_TRUE(device.GetFeatureReport(20, data, sizeof data));

    std::vector<qint64> starts;
    // Only entries that start a transfer are timed: five commands and one feature read make the
    // six expected below.
    for (const TrafficEntry& entry : keyboard.Traffic())
        if (entry.kind == TrafficEntry::Kind::Out || entry.kind == TrafficEntry::Kind::GetFeatureRequest)
            starts.push_back(entry.micros);
    ASSERT_EQ(starts.size(), 6u);
    // Each start is compared with the one before it, so the loop begins at 1. The log counts
    // microseconds, hence 2000 for two milliseconds.
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], 2000) << "transfer " << i;
}

// A reply carrying another code never ends the wait: the command times out.
TEST_F(AttachedKeyboard, ReplyWithAnotherCodeIsIgnoredUntilTheTimeout)
{
    const milliseconds timeout(300);
    device.SetReplyTimeout(timeout);
    keyboard.InjectFault({EmulatorFault::Kind::OtherReplyCode, 1, 1, 0, 0x55});
    const auto start = SteadyClock::now();
    EXPECT_FALSE(device.SendCommand(kGetSettings, 0, nullptr, 0));
    EXPECT_GE(Elapsed(start), timeout);
    // The upper bound is generous so that a slow machine does not fail the test; the lower bound
    // is the one that proves the full wait.
    EXPECT_LT(Elapsed(start), timeout + milliseconds(3000));
    // The foreign code is still recorded, although it does not complete the command.
    EXPECT_EQ(device.lastReplyCommand, 0x55);
    EXPECT_FALSE(device.busy);
}

TEST_F(AttachedKeyboard, UnsolicitedReportWithTheAwaitedCodeEndsTheWait)
{
    // With the emulator's own answer suppressed, only the report sent by the timer can complete
    // the command. This needs SendCommand to process events while it waits.
    keyboard.InjectFault({EmulatorFault::Kind::NoReply, 1, 1, 0, 0});
    QTimer::singleShot(30, &keyboard, [this] { keyboard.SendInputReport(kBeginWrite); });
    const auto start = SteadyClock::now();
    EXPECT_TRUE(device.SendCommand(kBeginWrite, 0, nullptr, 0));
    EXPECT_LT(Elapsed(start), milliseconds(1000));
}

TEST_F(AttachedKeyboard, UnplugDuringTheWaitEndsItAtOnce)
{
    keyboard.InjectFault({EmulatorFault::Kind::NoReply, 1, 1, 0, 0});
    // Unplugged once the command has reached the keyboard, however loaded the machine.
    QTimer unplug;
    unplug.setInterval(5);
    QObject::connect(&unplug, &QTimer::timeout, [&] {
        if (Outputs().empty())
            return;
        // Stopping the timer first keeps a later tick from unplugging the keyboard a second time.
        unplug.stop();
        controller.Unplug(&keyboard);
    });
    unplug.start();
    const auto start = SteadyClock::now();
    EXPECT_FALSE(device.SendCommand(kGetSettings, 0, nullptr, 0));
    EXPECT_LT(Elapsed(start), milliseconds(500));

    // The next refresh detaches; plugging in again attaches with a new serial.
    const int serial = device.attachSerial;
    // RefreshAttachment answers -1 when it detaches and 1 when it attaches.
    EXPECT_EQ(device.RefreshAttachment(), -1);
    EXPECT_EQ(device.hidDevice, nullptr);
    EXPECT_EQ(device.firmwareVersion, -1);
    EXPECT_EQ(device.detachedCalls, 1);
    controller.PlugIn(&keyboard);
    EXPECT_EQ(device.RefreshAttachment(), 1);
    // Detaching leaves the serial alone: a detach followed by an attach raises it by one, not two.
    EXPECT_EQ(device.attachSerial, serial + 1);
    EXPECT_TRUE(device.SendCommand(kGetSettings, 0, nullptr, 0));
}

TEST_F(AttachedKeyboard, FeatureReadWithForeignReportIdFailsAndLeavesDataUntouched)
{
    keyboard.InjectFault({EmulatorFault::Kind::WrongFeatureReportId, 1, 1, 0, 21});
    uint8_t data[24];
    // The fill pattern makes any write by the failed read visible.
    std::fill(std::begin(data), std::end(data), 0xEE);
    EXPECT_FALSE(device.GetFeatureReport(20, data, sizeof data));
    EXPECT_TRUE(std::all_of(std::begin(data), std::end(data), [](uint8_t b) { return b == 0xEE; }));
    // The fault covers one read only, so the same call now succeeds. A zero length and a null
    // source are refused as well.
    EXPECT_TRUE(device.GetFeatureReport(20, data, sizeof data));
    EXPECT_FALSE(device.GetFeatureReport(20, data, 0));
    EXPECT_FALSE(device.SetFeatureReport(32, nullptr, 104));
}

TEST_F(AttachedKeyboard, InputReportsOfAnotherIdOrSizeAreNotReplies)
{
    const uint8_t data[63] = {kGetSettings};
    // Each refused call breaks one condition: report ID 9, 62 bytes, or no device.
    EXPECT_FALSE(device.HandleInputReport(device.hidDevice, 9, 63, data));
    EXPECT_FALSE(device.HandleInputReport(device.hidDevice, 8, 62, data));
    EXPECT_FALSE(device.HandleInputReport(nullptr, 8, 63, data));
    // Still -1, so none of the refused reports was recorded as a reply.
    EXPECT_EQ(device.lastReplyCommand, -1);
    EXPECT_TRUE(device.HandleInputReport(device.hidDevice, 8, 63, data));
    EXPECT_EQ(device.lastReplyCommand, kGetSettings);
}

TEST(UnsupportedVersion, AttachedButEveryTransferIsRefused)
{
    SimHidController controller;
    SetHidCtrl(&controller);
    KeyboardEmulator keyboard;
    // The version has to be in place before the refresh, which reads it while attaching.
    keyboard.SetVersion(0x0200);
    controller.PlugIn(&keyboard);
    TestDevice device;
    ASSERT_EQ(device.RefreshAttachment(), 1);
    EXPECT_TRUE(device.IsConnected());
    EXPECT_FALSE(device.versionSupported);
    EXPECT_EQ(device.firmwareVersion, 0x0200);
    // Dropping what was logged so far makes the emptiness check below cover the refused calls
    // alone.
    keyboard.ClearTrafficLog();

    uint8_t data[104] = {};
    EXPECT_FALSE(device.SendCommand(kGetSettings, 0, nullptr, 0));
    EXPECT_FALSE(device.GetFeatureReport(20, data, 24));
    EXPECT_FALSE(device.SetFeatureReport(32, data, 104));
    EXPECT_TRUE(keyboard.Traffic().empty());
    // The installed pointer refers to a local controller, so it is cleared before that object is
    // destroyed.
    SetHidCtrl(nullptr);
}

TEST_F(AttachedKeyboard, OrdinaryTransfersToADeviceUnderFirmwareDownloadAreRefused)
{
    // The update names this device and the download is marked active; clearing that state makes
    // ordinary commands work again.
    SetFirmwareUpdateRunning(true, &device);
    SetFirmwareDownloadActive(true);
    uint8_t data[24];
    EXPECT_FALSE(device.SendCommand(kGetSettings, 0, nullptr, 0));
    EXPECT_FALSE(device.GetFeatureReport(20, data, sizeof data));
    EXPECT_TRUE(keyboard.Traffic().empty());
    ClearFirmwareUpdateState();
    EXPECT_TRUE(device.SendCommand(kGetSettings, 0, nullptr, 0));
}

// A device that talks to the keyboard while it attaches, as the keyboard's
// class does.
class CommandOnAttachDevice : public TestDevice {
public:
    void OnAttached() override
    {
        // The base step runs first; the command is then a transfer nested inside
        // RefreshAttachment.
        TestDevice::OnAttached();
        attachCommandOk = SendCommand(kGetSettings, 0, nullptr, 0);
    }
    bool attachCommandOk = false;
};

// Unplug and replug inside the reply wait, with the refresh (and the new
// attach's own commands) running before the wait looks again: the command was
// sent to the old attachment and must fail, even though the nested transfers
// left their own serial behind.
TEST(ReattachDuringTheWait, CommandStartedBeforeTheReattachFails)
{
    SimHidController controller;
    SetHidCtrl(&controller);
    KeyboardEmulator keyboard;
    CommandOnAttachDevice device;
    // This test has no fixture, so it forwards input reports itself. Without the connection no
    // reply would reach the device.
    QObject::connect(&controller, &THidController::DeviceData,
                     [&device](THidDevice* hid, uint8_t id, const QByteArray& data) {
                         device.HandleInputReport(hid, id, static_cast<int>(data.size()),
                                                  reinterpret_cast<const uint8_t*>(data.constData()));
                     });
    controller.PlugIn(&keyboard);
    ASSERT_EQ(device.RefreshAttachment(), 1);
    ASSERT_TRUE(device.attachCommandOk);
    const int serial = device.attachSerial;

    keyboard.InjectFault({EmulatorFault::Kind::NoReply, 1, 1, 0, 0});
    // Reset so that a true value afterwards can only come from the second attach.
    device.attachCommandOk = false;
    // All three steps run in one callback, so the outer wait never sees the keyboard missing. It
    // can only notice that the serial moved from n to n + 1.
    QTimer::singleShot(30, &keyboard, [&] {
        controller.Unplug(&keyboard);
        controller.PlugIn(&keyboard);
        device.RefreshAttachment();
    });
    const auto start = SteadyClock::now();
    EXPECT_FALSE(device.SendCommand(kGetSettings, 0, nullptr, 0));
    EXPECT_LT(Elapsed(start), milliseconds(1000));
    EXPECT_TRUE(device.attachCommandOk);
    EXPECT_EQ(device.attachSerial, serial + 1);
    EXPECT_FALSE(device.busy);
    SetHidCtrl(nullptr);
}
