// The live preview: what an edit sends, the colour-map upload through feature
// reports, the retry while a command is in flight, and the end of a preview.
#include "device5172_fixture.h"
#include "util/EventWait.h"

#include <cstring>

namespace {

using namespace kbd;

TEST_F(Device5172Test, SelectingAnotherProfilePreviewsItsSettings)
{
    Attach();
    profiles().records[1].deviceSettings.settings.brightness = 2;
    const size_t mark = Mark();
    device->SelectProfile(1);
    const auto commands = Commands(mark);
    ASSERT_EQ(Codes(commands), (std::vector<int>{kBeginPreview, kWriteSettingsMemory, kPreviewState}));
    EXPECT_EQ(commands[1].length, 24);
    // The edit above left the record's sum as it was; the block sent is summed afresh.
    SettingsBlock sent{};
    std::memcpy(&sent, commands[1].payload.constData(), sizeof sent);
    EXPECT_TRUE(HasValidBlockSum(sent));
    EXPECT_EQ(commands[2].payload, QByteArray("\x00\x01", 2)); // nothing painted, not the active profile
    EXPECT_TRUE(device->previewActive);
    EXPECT_TRUE(emulator.InPreview());
    EXPECT_TRUE(emulator.PreviewOfOtherProfile());
    EXPECT_EQ(emulator.EffectiveSettings()[emu::kBrightness], 2);
    EXPECT_EQ(emulator.Memory()[2], 5); // stored data untouched
    EXPECT_GE(window.pictureRefreshes, 1);
    EXPECT_GE(window.pageRefreshes, 1);
}

TEST_F(Device5172Test, PaintedLockKeysAreReportedInThePreviewState)
{
    Attach();
    device->lockKeyOverrides = 0x08 | 0x04;
    const size_t mark = Mark();
    device->LiveUpdate(kPreviewSettings);
    const auto commands = Commands(mark);
    ASSERT_EQ(commands.back().code, kPreviewState);
    EXPECT_EQ(commands.back().payload, QByteArray("\x0C\x00", 2));
    EXPECT_EQ(emulator.PreviewLockOverrides(), 0x0C);
    // Ending the preview clears them.
    device->FinishLiveUpdate(true);
    EXPECT_EQ(device->lockKeyOverrides, 0);
}

TEST_F(Device5172Test, ColourMapPreviewGoesThroughTheUploadReports)
{
    Attach();
    emulator.SetUploadAckDelay(3);
    profiles().records[0].keyColourMap.colours[0] = 4;
    const size_t mark = Mark();
    device->LiveUpdate(kPreviewColourMap);
    std::vector<int> features;
    for (size_t i = mark; i < emulator.Traffic().size(); ++i) {
        const auto& entry = emulator.Traffic()[i];
        if (entry.kind == TrafficEntry::Kind::SetFeature || entry.kind == TrafficEntry::Kind::GetFeatureRequest)
            features.push_back(entry.reportId);
    }
    EXPECT_EQ(features, (std::vector<int>{32, 22, 22, 22, 22}));
    EXPECT_EQ(Codes(Commands(mark)), (std::vector<int>{kBeginPreview, kPreviewState}));
    EXPECT_EQ(emulator.EffectiveColourMap()[0], 4);
    EXPECT_EQ(device->pendingPreview, 0);
    EXPECT_FALSE(device->uploadBusy);
}

TEST_F(Device5172Test, UploadThatIsNeverAcknowledgedFails)
{
    Attach();
    emulator.SetUploadAckDelay(1000);
    const uint8_t map[104] = {};
    EXPECT_FALSE(device->UploadColourMap(map));
    int polls = 0;
    for (const auto& entry : emulator.Traffic())
        polls += entry.kind == TrafficEntry::Kind::GetFeatureRequest && entry.reportId == kUploadAckReport;
    EXPECT_EQ(polls, 100);
    EXPECT_FALSE(device->uploadBusy);
}

// A second colour edit arrives while the first map is still being taken over:
// the upload under way is not waited for from inside its own poll (that wait
// could never end); the second map follows with the retry.
TEST_F(Device5172Test, ColourEditDuringAnUploadIsRetriedAfterIt)
{
    Attach();
    emulator.SetUploadAckDelay(50);
    profiles().records[0].keyColourMap.colours[0] = 4;
    QTimer::singleShot(20, [this] {
        profiles().records[0].keyColourMap.colours[0] = 6;
        device->LiveUpdate(kPreviewColourMap);
    });
    // Ends a wait that would otherwise never return.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { RequestTermination(); });
    watchdog.start(3000);

    const auto start = SteadyClock::now();
    device->LiveUpdate(kPreviewColourMap);
    const bool hung = IsTerminating();
    ClearTerminationRequest();
    watchdog.stop();
    ASSERT_FALSE(hung);
    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(PumpUntil([&] { return emulator.EffectiveColourMap()[0] == 6 && !device->uploadBusy; },
                          std::chrono::seconds(2)));
}

TEST_F(Device5172Test, EditWhileACommandIsInFlightIsRetried)
{
    Attach();
    emulator.SetReplyLatency(std::chrono::milliseconds(30));
    // An edit arrives while a memory read waits for its reply.
    QTimer::singleShot(10, [this] {
        profiles().records[0].deviceSettings.settings.effectSpeed = 4;
        device->LiveUpdate(kPreviewSettings);
    });
    const size_t mark = Mark();
    EXPECT_TRUE(device->ReadChunks(kSlotsAddress, 59));
    EXPECT_EQ(Codes(Commands(mark)), std::vector<int>{kReadMemory});
    EXPECT_TRUE(device->RetryTimer().isActive());
    EXPECT_EQ(device->pendingPreview, 1 << kPreviewSettings);
    ASSERT_TRUE(PumpUntil([&] { return emulator.InPreview() && emulator.EffectiveSettings()[emu::kEffectSpeed] == 4; },
                          std::chrono::seconds(2)));
    EXPECT_EQ(device->pendingPreview, 0);
}

TEST_F(Device5172Test, ClosingWithoutApplyEndsThePreviewAndReadsBack)
{
    Attach();
    profiles().records[0].deviceSettings.settings.brightness = 1; // an edit, previewed, not applied
    device->LiveUpdate(kPreviewSettings);
    ASSERT_EQ(emulator.EffectiveSettings()[emu::kBrightness], 1);
    const size_t mark = Mark();
    device->DiscardChanges(false);
    const auto codes = Codes(Commands(mark));
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], kEndPreview);
    EXPECT_EQ(codes[1], kGetSettings);
    EXPECT_FALSE(emulator.InPreview());
    // The edit is gone from the record, the keyboard keeps its stored data.
    EXPECT_EQ(profiles().records[0].deviceSettings.settings.brightness, 5);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kBeginWrite), 0);
    EXPECT_EQ(window.lockDepth, 0);
    EXPECT_EQ(window.repeatRestores, 1);
}

TEST_F(Device5172Test, ExitingEndsThePreviewWithoutReadingBack)
{
    Attach();
    device->LiveUpdate(kPreviewSettings);
    const size_t mark = Mark();
    device->DiscardChanges(true);
    EXPECT_EQ(Codes(Commands(mark)), std::vector<int>{kEndPreview});
}

TEST_F(Device5172Test, ResetBringsTheKeyboardAndTheProfileBackToFactoryData)
{
    Attach();
    profiles().records[0].deviceSettings.settings.brightness = 2;
    device->LiveUpdate(kPreviewSettings);
    profiles().records[0].keySlots[0].data.caption = 0x19;
    device->ApplyProfile(true, false);
    ASSERT_EQ(emulator.Memory()[2], 2);

    const size_t mark = Mark();
    device->ResetCurrentProfile();
    const auto codes = Codes(Commands(mark));
    EXPECT_EQ(codes.front(), kResetProfile);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kBeginWrite), 0); // factory data is adopted
    EXPECT_EQ(emulator.Memory()[2], 5);
    EXPECT_EQ(profiles().records[0].deviceSettings.settings.brightness, 5);
    EXPECT_EQ(profiles().records[0].keySlots[0].data.caption, 0x4D);
    ExpectProfileFilesWhole();
}

TEST_F(Device5172Test, ResetOfAnotherProfileThanTheActiveOneLeavesTheKeyboardAndTheActiveProfile)
{
    Attach();
    profiles().records[0].deviceSettings.settings.brightness = 2;
    device->ApplyProfile(true, false);
    ASSERT_EQ(emulator.Memory()[2], 2);
    profiles().records[2].deviceSettings.settings.brightness = 1;
    profiles().SaveProfiles(2);
    device->SelectProfile(2);

    const size_t mark = Mark();
    device->ResetCurrentProfile();
    const auto codes = Codes(Commands(mark));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kResetProfile), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kBeginWrite), 0);
    EXPECT_EQ(emulator.Memory()[2], 2); // what the keyboard stores: the active profile's
    EXPECT_EQ(emulator.EffectiveSettings()[emu::kBrightness], 5); // the shown profile's defaults, previewed
    EXPECT_EQ(profiles().records[2].deviceSettings.settings.brightness, 5);
    profiles().LoadProfiles(-1);
    EXPECT_EQ(profiles().records[0].deviceSettings.settings.brightness, 2);
    EXPECT_EQ(profiles().records[2].deviceSettings.settings.brightness, 5);
    ExpectProfileFilesWhole();
}

// The window is closed while a command waits for its reply. The close runs
// inside that wait, so the command cannot finish before the close does: the
// close waits no longer than a reply may take, then ends the preview.
TEST_F(Device5172Test, ClosingInsideACommandWaitEndsWithinTheReplyTimeout)
{
    Attach();
    const std::chrono::milliseconds timeout(500);
    device->SetReplyTimeout(timeout);
    device->LiveUpdate(kPreviewSettings);
    ASSERT_TRUE(device->previewActive);
    emulator.SetReplyLatency(std::chrono::milliseconds(30));
    const size_t mark = Mark();
    QTimer::singleShot(10, [this] { device->DiscardChanges(true); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { RequestTermination(); });
    watchdog.start(int((timeout * 10).count()));

    const auto start = SteadyClock::now();
    device->ReadChunks(kSlotsAddress, 59);
    const bool hung = IsTerminating();
    ClearTerminationRequest();
    watchdog.stop();
    ASSERT_FALSE(hung);
    EXPECT_LT(SteadyClock::now() - start, timeout + std::chrono::seconds(3));
    const auto codes = Codes(Commands(mark));
    EXPECT_NE(std::find(codes.begin(), codes.end(), kEndPreview), codes.end());
    EXPECT_FALSE(device->busy);
}

} // namespace
