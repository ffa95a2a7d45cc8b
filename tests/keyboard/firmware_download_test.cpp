// The boot-loader download against the emulated loader: every step, its
// faults, the retry rules, the restart and the checks before a run.
#include "device5172_fixture.h"
#include "firmware_test_support.h"
#include "keyboard/BuiltinFirmware.h"
#include "keyboard/FirmwareDownload.h"
#include "util/EventWait.h"
#include "util/FileIo.h"
#include "texts/TextId.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace fwtest;
using namespace std::chrono_literals;
using namespace fw;

// Runs firmware downloads against an emulated keyboard and compares three things: the states and
// progress reported, the packets the emulator logged, and the contents of its flash. The fixture
// builds a small image and attaches the device; Download() then raises the update and download
// flags and runs a downloader that reports into RecordingProgress. Loader faults are armed on the
// emulator before a run and are addressed by packet number. Download() does not lower the update
// flag, so a test that goes on using the keyboard lowers both flags first.
constexpr uint16_t kNewVersion = 0x0110;

// Keeps the progress calls in order so that a test can compare whole sequences. Assigning a fresh
// RecordingProgress empties the lists and the hook, while the address handed to the downloader
// stays the same.
struct RecordingProgress : IFirmwareProgress {
    void SetRange(int minimum, int maximum, int value) override { ranges.push_back({minimum, maximum, value}); }
    void SetValue(int value) override
    {
        values.push_back(value);
        if (onValue)
            onValue();
    }
    void Complete() override { ++completes; }
    void ShowState(TextId textIndex) override { states.push_back(textIndex); }

    std::vector<std::array<int, 3>> ranges;
    std::vector<int> values;
    int completes = 0;
    std::vector<TextId> states;
    // Runs inside SetValue, which lets a test act on the device in the middle of a transfer. Left
    // empty, it is skipped.
    std::function<void()> onValue;
};

class FirmwareDownloadTest : public Device5172Test {
protected:
    void SetUp() override
    {
        Device5172Test::SetUp();
        // The main window's device change handler, reduced to the attach.
        QObject::connect(&controller, &THidController::DeviceChange, [this] {
            // The handler is connected before Attach(), so the pointer is tested before use.
            if (device)
                device->RefreshAttachment();
        });
        // The image covers 0x8000 to 0x8400 inclusive, 0x401 = 1025 bytes: eight packets of 128
        // bytes and a ninth with a single byte. The packet counts, progress values, fault
        // positions and FlashHoldsImage() all depend on this size.
        const auto bytes = MakeImage(0x8400, kNewVersion);
        ASSERT_TRUE(LoadHexImage(image, "t.hex", bytes.data(), bytes.size()));
        Attach();
    }

    void TearDown() override
    {
        // An ASSERT that leaves a test early skips that test's own cleanup. The flags live outside
        // the fixture, so without these calls they would carry over into the next test.
        SetFirmwareDownloadActive(false);
        SetFirmwareUpdateRunning(false, nullptr);
        Device5172Test::TearDown();
    }

    FirmwareDownloader Downloader()
    {
        FirmwareDownloader downloader(*device, image, &progress);
        // Long enough for the re-attach (which reads the whole keyboard) on a busy machine.
        downloader.SetRestartLimit(3000ms);
        return downloader;
    }

    // Runs the whole sequence, retries included, and returns the text id of the final state.
    // Unlike UpdateFirmware, which lowers both flags itself, this leaves the update flag raised
    // for the caller to clear.
    TextId Download()
    {
        SetFirmwareUpdateRunning(true, device.get());
        SetFirmwareDownloadActive(true);
        return Downloader().DownloadFirmware();
    }

    // Loader packets (report 5) the emulator was sent, by command.
    std::vector<QByteArray> Packets(int command = -1) const
    {
        std::vector<QByteArray> packets;
        // QByteArray holds plain char, which may be signed: 0x81 would then read as -127 and never
        // match the int 0x81. The cast keeps commands from 0x80 upwards comparable. A negative
        // command selects every packet.
        for (const auto& e : emulator.Traffic())
            if (e.kind == TrafficEntry::Kind::SetFeature && e.reportId == 5 && (command < 0 || uint8_t(e.data[0]) == command))
                packets.push_back(e.data);
        return packets;
    }

    int KeyReports() const
    {
        return int(std::count_if(emulator.Traffic().begin(), emulator.Traffic().end(),
                                 [](const TrafficEntry& e) { return e.kind == TrafficEntry::Kind::SetFeature && e.reportId == 6; }));
    }

    bool FlashHoldsImage() const
    {
        const auto& flash = emulator.Loader().Flash();
        // The end 0x8401 is exclusive, so the last byte compared is the one at 0x8400. It must
        // follow the image size chosen in SetUp.
        return std::equal(flash.begin() + 0x8000, flash.begin() + 0x8401, image.bytes.begin() + 0x8000);
    }

    FirmwareImage image;
    RecordingProgress progress;
};

TEST_F(FirmwareDownloadTest, TheNewFirmwareStaysAfterTheKeyboardIsPluggedInAgain)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(kEmulatorMemoryFileName);
    // The folder is still empty here; the download then changes the emulator whose memory is kept
    // in the file. The second emulator below reads the same file, so its version can only come
    // from what was kept.
    emulator.KeepMemoryIn(file);
    ASSERT_EQ(Download(), fw::kStateUpdated);
    KeyboardEmulator replugged;
    ASSERT_TRUE(replugged.KeepMemoryIn(file));
    EXPECT_EQ(replugged.Attributes().versionNumber, kNewVersion);
    EXPECT_EQ(replugged.Memory(), emulator.Memory()) << "the profiles are not touched";
}

TEST_F(FirmwareDownloadTest, FullDownloadWritesVerifiesAndRestartsIntoTheNewVersion)
{
    const int attachesBefore = device->attachSerial;
    EXPECT_EQ(Download(), fw::kStateUpdated);
    EXPECT_EQ(progress.states, (std::vector<TextId>{kStateEntering, kStateWriting, kStateVerifying, kStateRestarting, kStateUpdated}));

    // These counts describe a run without faults: one erase, nine writes, nine verifies and one
    // restart, with the enter packet in front, 21 loader packets in all.
    EXPECT_EQ(KeyReports(), 9);
    ASSERT_EQ(Packets(0x81).size(), 1u);
    EXPECT_EQ(uint8_t(Packets(0x81)[0][5]), 8) << "whole 128-byte blocks";
    const auto writes = Packets(0x82);
    ASSERT_EQ(writes.size(), 9u);
    // The eighth write is the last full one. The ninth carries the remaining byte, 1025 - 8 * 128
    // = 1, and its little-endian address is 0x8000 + 1024 = 0x8400.
    EXPECT_EQ(uint8_t(writes[7][4]), 128);
    EXPECT_EQ(uint8_t(writes[8][4]), 1);
    EXPECT_EQ(uint8_t(writes[8][2]) | uint8_t(writes[8][3]) << 8, 0x8400);
    EXPECT_EQ(Packets(0x83).size(), 9u);
    const auto restarts = Packets(0x84);
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(uint8_t(restarts[0][1]), 0x32);

    // Range 0..0x401, a mark after the eighth packet, then the maximum.
    ASSERT_EQ(progress.ranges.size(), 2u);
    EXPECT_EQ(progress.ranges[0], (std::array<int, 3>{0, 0x401, 0}));
    // One mark comes from the write pass and one from the verify pass, each after 8 * 128 = 1024
    // bytes. That is also why there are two ranges and two completes.
    EXPECT_EQ(progress.values, (std::vector<int>{1024, 1024}));
    EXPECT_EQ(progress.completes, 2);

    EXPECT_TRUE(FlashHoldsImage());
    EXPECT_TRUE(device->IsConnected());
    // The serial rises by one for the re-attach after the restart, so a download that only kept
    // the old connection would not pass.
    EXPECT_EQ(device->attachSerial, attachesBefore + 1) << "the keyboard came back as a new HID device";
    EXPECT_EQ(device->firmwareVersion, kNewVersion);
    EXPECT_FALSE(IsFirmwareDownloadActive()) << "the restart ends the download";
}

TEST_F(FirmwareDownloadTest, EachLoaderFaultEndsInItsStateAndRetriesWithoutReenteringTheLoader)
{
    using K = LoaderFault::Kind;
    // A fault is its kind, the packet it starts at, and how many times it strikes, -1 meaning
    // without end. A failed enter repeats only the enter packet, up to five attempts. A failed
    // erase, write or verify starts again at the erase, also up to five, without a second enter
    // packet. A restart that fails is not repeated. With nine writes at 3 to 11, packet 13 is the
    // second verify.
    struct Case {
        const char* what;
        LoaderFault fault; // packet 1 is the enter packet, 2 the erase, 3.. the writes
        TextId state;
        std::vector<TextId> states;
        size_t enterPackets;
        size_t erasePackets;
    } cases[] = {
        {"enter unanswered once", {K::NoAnswer, 1, 1}, kStateUpdated, {kStateEntering, kStateEnterFailed, kStateEntering, kStateWriting, kStateVerifying, kStateRestarting, kStateUpdated}, 2, 1},
        {"enter never answered", {K::NoAnswer, 1, -1}, kStateEnterFailed, {kStateEntering, kStateEnterFailed, kStateEntering, kStateEnterFailed, kStateEntering, kStateEnterFailed, kStateEntering, kStateEnterFailed, kStateEntering, kStateEnterFailed}, 5, 0},
        {"erase answer with a bad sum", {K::BadSum, 2, 1}, kStateUpdated, {kStateEntering, kStateWriting, kStateWriteFailed, kStateWriting, kStateVerifying, kStateRestarting, kStateUpdated}, 1, 2},
        {"write unanswered", {K::NoAnswer, 5, 1}, kStateUpdated, {kStateEntering, kStateWriting, kStateWriteFailed, kStateWriting, kStateVerifying, kStateRestarting, kStateUpdated}, 1, 2},
        {"verify mismatch once", {K::VerifyMismatch, 13, 1}, kStateUpdated, {kStateEntering, kStateWriting, kStateVerifying, kStateVerifyFailed, kStateWriting, kStateVerifying, kStateRestarting, kStateUpdated}, 1, 2},
        {"verify always mismatches", {K::VerifyMismatch, 1, -1}, kStateVerifyFailed,
         {kStateEntering, kStateWriting, kStateVerifying, kStateVerifyFailed, kStateWriting, kStateVerifying, kStateVerifyFailed, kStateWriting, kStateVerifying, kStateVerifyFailed, kStateWriting, kStateVerifying, kStateVerifyFailed, kStateWriting, kStateVerifying, kStateVerifyFailed}, 1, 5},
        {"restart never comes back", {K::NoRestart, 1, 1}, kStateRestartFailed, {kStateEntering, kStateWriting, kStateVerifying, kStateRestarting, kStateRestartFailed}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emulator.Loader().ClearFaults();
        emulator.ClearTrafficLog();
        // The states are compared as a complete list, so nothing from the previous case may
        // remain.
        progress = RecordingProgress();
        // A case may start with the keyboard gone, as after a restart that never came back. It has
        // to be attached before the fault is armed and the run begins.
        if (!device->IsConnected()) {
            controller.PlugIn(&emulator);
            ASSERT_TRUE(PumpUntil([&] { return device->IsConnected(); }, 1000ms));
        }
        emulator.Loader().ArmFault(c.fault);
        // After the first case the keyboard already has the new version, and later cases still
        // expect a full update: the downloader itself does not refuse an equal version.
        EXPECT_EQ(Download(), c.state);
        EXPECT_EQ(progress.states, c.states);
        EXPECT_EQ(Packets(0x80).size(), c.enterPackets);
        EXPECT_EQ(Packets(0x81).size(), c.erasePackets);
        SetFirmwareUpdateRunning(false, nullptr);
        SetFirmwareDownloadActive(false);
    }
}

// Every loader fault at every packet of a whole download: the run ends in a
// state of its own within the limits, shown to the user as its last state,
// the keyboard is usable once it is back with its profile memory untouched,
// and the profile files are whole.
TEST_F(FirmwareDownloadTest, EveryFaultAtEveryPacketEndsAndLeavesTheKeyboardUsable)
{
    // A profile of the user's own on the keyboard, not its factory contents.
    ProfileRecord& active = profiles().records[size_t(device->activeProfile)];
    active.deviceSettings.settings.brightness = 1;
    active.deviceSettings.settings.sideEffect = 9;
    active.keyColourMap.colours[5] = 3;
    device->ApplyProfile(true, false);
    // A copy, taken before any download, which serves as the reference for every run below.
    const EmulatorMemory profileMemory = emulator.Memory();
    // Makes sure the edit reached the emulator before the comparisons rely on it.
    ASSERT_EQ(profileMemory[2], 1);

    ASSERT_EQ(Download(), fw::kStateUpdated);
    // The clean run supplies the loop bound, so the loop still covers each packet if the image
    // size changes.
    const int packets = int(Packets().size());
    ASSERT_GT(packets, 10);
    SetFirmwareUpdateRunning(false, nullptr);
    SetFirmwareDownloadActive(false);

    using K = LoaderFault::Kind;
    for (K kind : {K::NoAnswer, K::BadSum, K::VerifyMismatch, K::Unplug}) {
        for (int at = 1; at <= packets; ++at) {
            SCOPED_TRACE(testing::Message() << "fault " << int(kind) << " at packet " << at << " of " << packets);
            emulator.Loader().ClearFaults();
            emulator.Loader().ArmFault({kind, at, 1});
            progress = RecordingProgress();
            const auto start = SteadyClock::now();
            const TextId state = Download();
            // The bound has to leave room for the 3000 ms restart limit, which is waited out in
            // full when the keyboard does not return.
            EXPECT_LT(SteadyClock::now() - start, 10s);
            // Compares text ids by order, so the end states must stay between kStateEnterFailed
            // and kStateUpdated in TextId.
            EXPECT_GE(state, fw::kStateEnterFailed);
            EXPECT_LE(state, fw::kStateUpdated);
            // Fatal, because back() on an empty vector is undefined.
            ASSERT_FALSE(progress.states.empty());
            EXPECT_EQ(progress.states.back(), state) << "the state the run ends in is the one shown";
            EXPECT_TRUE(emulator.Memory() == profileMemory) << "the keyboard's profile memory changed";
            // A run that fails may stop with the flash partly written, so the image is only
            // compared after a success.
            if (state == fw::kStateUpdated) {
                EXPECT_TRUE(FlashHoldsImage());
            }
            SetFirmwareUpdateRunning(false, nullptr);
            SetFirmwareDownloadActive(false);

            // A fault that has not struck yet would otherwise hit a later packet. The keyboard is
            // plugged in only if the controller no longer has it, which is the case after an
            // unplug.
            emulator.Loader().ClearFaults();
            if (!controller.DeviceOf(&emulator))
                controller.PlugIn(&emulator);
            ASSERT_TRUE(PumpUntil([&] { return device->IsConnected(); }, 3000ms));
            // Succeeds only with the download flag lowered, since ordinary commands are refused
            // while a download runs.
            EXPECT_TRUE(device->SendCommand(kbd::kGetSettings, 0, nullptr, 0)) << "usable again";
            EXPECT_TRUE(emulator.Memory() == profileMemory) << "the attach afterwards changed the keyboard's memory";
            ExpectProfileFilesWhole();
            if (HasFailure())
                return; // one failing packet says enough
        }
    }
}

TEST_F(FirmwareDownloadTest, AnUnansweredPacketGivesUpAfter101Polls)
{
    emulator.Loader().ArmFault({LoaderFault::Kind::NoAnswer, 1, 1});
    SetFirmwareDownloadActive(true);
    auto downloader = Downloader();
    // Calls the single step instead of DownloadFirmware, whose repeated enter attempts would
    // multiply the polls being counted.
    EXPECT_EQ(downloader.EnterLoader(), fw::kNoAnswer);
    const auto polls = std::count_if(emulator.Traffic().begin(), emulator.Traffic().end(), [](const TrafficEntry& e) {
        return e.kind == TrafficEntry::Kind::GetFeatureRequest && e.reportId == 5;
    });
    EXPECT_EQ(polls, fw::kTransferTries);
}

TEST_F(FirmwareDownloadTest, UnplugDuringTheWriteStopsAndTheKeyboardReattachesAfterwards)
{
    // Packets 1 and 2 are enter and erase, so packet 6 is the fourth write. An unanswered write is
    // retried from the erase; a missing keyboard ends the run at once.
    emulator.Loader().ArmFault({LoaderFault::Kind::Unplug, 6, 1});
    EXPECT_EQ(Download(), fw::kStateWriteFailed);
    EXPECT_EQ(progress.states, (std::vector<TextId>{kStateEntering, kStateWriting, kStateWriteFailed})) << "no attempt without a keyboard";
    EXPECT_FALSE(device->IsConnected());
    SetFirmwareUpdateRunning(false, nullptr);
    SetFirmwareDownloadActive(false);

    controller.PlugIn(&emulator);
    ASSERT_TRUE(PumpUntil([&] { return device->IsConnected(); }, 1000ms));
    EXPECT_TRUE(device->SendCommand(kbd::kGetSettings, 0, nullptr, 0)) << "usable again";
}

TEST_F(FirmwareDownloadTest, OrdinaryCommandsAreRefusedWhileTheDownloadRuns)
{
    bool refused = true;
    size_t commandsDuring = 0;
    progress.onValue = [&] {
        const size_t before = Commands().size();
        // Once a command gets through, refused stays false for the rest of the run. The command
        // count shows in addition that a refused command never reaches the emulator.
        refused = refused && !device->SendCommand(kbd::kGetSettings, 0, nullptr, 0);
        commandsDuring += Commands().size() - before;
    };
    EXPECT_EQ(UpdateFirmware(*device, image, &progress), fw::kStateUpdated);
    // Without a progress value the hook would not have run, and refused would still hold its
    // initial true.
    EXPECT_FALSE(progress.values.empty());
    EXPECT_TRUE(refused);
    EXPECT_EQ(commandsDuring, 0u);
    EXPECT_FALSE(IsFirmwareUpdateRunning());
    EXPECT_FALSE(IsFirmwareDownloadActive());
}

TEST_F(FirmwareDownloadTest, WithoutAKeyboardNothingIsSent)
{
    controller.Unplug(&emulator);
    ASSERT_TRUE(PumpUntil([&] { return !device->IsConnected(); }, 1000ms));
    // Clears the log after the detach, so that whatever is logged afterwards belongs to the
    // download.
    emulator.ClearTrafficLog();
    EXPECT_EQ(Download(), fw::kStateEnterFailed);
    // The run fails before kStateEntering is shown and makes no further attempts.
    EXPECT_EQ(progress.states, std::vector<TextId>{kStateEnterFailed});
    EXPECT_TRUE(emulator.Traffic().empty());
}

TEST_F(FirmwareDownloadTest, BuiltInImageUpdatesAndLeavesTheProfileFilesAlone)
{
    std::vector<QByteArray> filesBefore;
    for (int i = 0; i < kProfileCount; ++i)
        filesBefore.push_back(ReadWholeFile(ProfileFileName(i)).value_or("missing"));

    FirmwareImage builtin;
    int version = -1;
    ASSERT_TRUE(LoadCheckedFirmware(*device, device->firmwareFileName, true, builtin, version));
    // The update has to raise the version, otherwise the version check after it would pass without
    // any download.
    EXPECT_GT(version, device->firmwareVersion) << "the emulator starts below the built-in image";
    EXPECT_EQ(UpdateFirmware(*device, builtin, &progress), fw::kStateUpdated);
    EXPECT_EQ(device->firmwareVersion, version);

    for (int i = 0; i < kProfileCount; ++i)
        EXPECT_EQ(ReadWholeFile(ProfileFileName(i)).value_or("missing"), filesBefore[size_t(i)]) << i;
}

TEST_F(FirmwareDownloadTest, FilesAreCheckedByNameSumAndHeaderBeforeAnyTransfer)
{
    std::vector<uint8_t> bytes(kBuiltinFirmwareImage, kBuiltinFirmwareImage + kBuiltinFirmwareLength);
    const QString goodName = QString::fromLatin1(kBuiltinFirmwareName);
    // Opening with WriteOnly truncates, so a second call with the same name replaces the content.
    // The file is closed when the lambda returns, before the loader reads it.
    const auto write = [&](const QString& name, const std::vector<uint8_t>& content) {
        const QString path = dir.path() + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ToHex(content));
        return path;
    };
    FirmwareImage loaded;
    int version = -1;
    EXPECT_TRUE(LoadCheckedFirmware(*device, write(goodName, bytes), false, loaded, version));

    auto changed = bytes;
    // Flipping the lowest bit changes the byte sum by one, so it no longer agrees with the sum in
    // the name.
    changed[0x9000] ^= 0x01;
    EXPECT_FALSE(LoadCheckedFirmware(*device, write(goodName, changed), false, loaded, version)) << "sum";
    QString wrongSum = goodName;
    // The name ends in version, hyphen, sum and ".hex". The four digits of the sum therefore start
    // 4 + 4 = 8 characters from the end, those of the version 4 + 1 + 4 + 4 = 13.
    wrongSum.replace(wrongSum.size() - 8, 4, "0000");
    EXPECT_FALSE(LoadCheckedFirmware(*device, write(wrongSum, bytes), false, loaded, version)) << "name's sum";
    EXPECT_FALSE(LoadCheckedFirmware(*device, write("firmware.hex", bytes), false, loaded, version)) << "name";

    // Same sum, other header: the version in the name does not match the text.
    QString otherVersion = goodName;
    otherVersion.replace(otherVersion.size() - 13, 4, "0199");
    EXPECT_FALSE(LoadCheckedFirmware(*device, write(otherVersion, bytes), false, loaded, version)) << "header";
    // Covers the accepted file as well: loading and checking send nothing to the loader.
    EXPECT_TRUE(Packets().empty());
}

} // namespace
