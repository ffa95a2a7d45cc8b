// Applying a profile: what is written and in which chunks, what an unchanged
// profile costs, settings changed on the keyboard during an apply, and a
// keyboard that falls silent or is pulled out in the middle.
#include "device5172_fixture.h"
#include "util/EventWait.h"
#include "util/FileIo.h"

namespace {

using namespace kbd;

// (address, length) of every write command.
std::vector<std::pair<int, int>> Writes(const std::vector<SentCommand>& commands, int code)
{
    std::vector<std::pair<int, int>> writes;
    for (const auto& c : commands)
        if (c.code == code)
            writes.emplace_back(c.parameter, c.length);
    return writes;
}

TEST_F(Device5172Test, ForcedApplyWritesEveryBlockInItsChunks)
{
    Attach();
    const size_t mark = Mark();
    device->ApplyProfile(true, true);
    const auto commands = Commands(mark);

    EXPECT_EQ(Writes(commands, kWriteSettingsMemory),
              (std::vector<std::pair<int, int>>{{0, 24}, {256, 59}, {315, 47}}));
    std::vector<std::pair<int, int>> slotWrites;
    for (int k = 0; k < 10; ++k)
        for (int part = 0; part < 5; ++part)
            slotWrites.emplace_back(384 + 256 * k + 59 * part, part < 4 ? 59 : 20);
    EXPECT_EQ(Writes(commands, kWriteMemory), slotWrites);

    const auto codes = Codes(commands);
    EXPECT_EQ(codes.front(), kGetSettings);
    EXPECT_EQ(codes[1], kBeginWrite);
    EXPECT_EQ(codes[codes.size() - 2], kEndWrite);
    EXPECT_EQ(codes.back(), kGetSettings);
    // The payload is the record's bytes.
    EXPECT_EQ(commands[2].payload, QByteArray(reinterpret_cast<const char*>(&profiles().records[0].deviceSettings), 24));
    EXPECT_TRUE(emulator.StoredSumsValid());
    EXPECT_EQ(window.lockDepth, 0);
    EXPECT_GE(window.locks, 1);
}

TEST_F(Device5172Test, UnchangedApplySendsOnlyTheFrame)
{
    Attach();
    const size_t mark = Mark();
    device->ApplyProfile(true, false);
    EXPECT_EQ(Codes(Commands(mark)), (std::vector<int>{kGetSettings, kBeginWrite, kEndWrite, kGetSettings}));
}

TEST_F(Device5172Test, ApplyWritesOnlyTheBlocksThatDiffer)
{
    Attach();
    profiles().records[0].keySlots[4].data.caption = 0x1B; // any change of slot 4
    profiles().records[0].keyColourMap.colours[3] = 2;
    const size_t mark = Mark();
    device->CommitProfileSelection(true);
    const auto commands = Commands(mark);
    EXPECT_EQ(Writes(commands, kWriteSettingsMemory), (std::vector<std::pair<int, int>>{{256, 59}, {315, 47}}));
    const auto slotWrites = Writes(commands, kWriteMemory);
    ASSERT_EQ(slotWrites.size(), 5u);
    EXPECT_EQ(slotWrites.front().first, 384 + 4 * 256);
    EXPECT_EQ(emulator.Memory()[kSlotsAddress + 4 * 256 + 1], 0x1B);
    // The image follows the keyboard: a second apply writes nothing.
    const size_t again = Mark();
    device->ApplyProfile(false, false);
    EXPECT_EQ(Codes(Commands(again)), (std::vector<int>{kGetSettings, kBeginWrite, kEndWrite, kGetSettings}));
}

TEST_F(Device5172Test, SettingsReportDuringApplyCausesOneMoreSettingsWrite)
{
    Attach();
    // A settings report (all zero, so unlike the record) arrives while slot 2 is written.
    const int beforeSlot2 = 2 /*GetSettings, BeginWrite*/ + 1 + 2 + 2 * 5 + 1;
    emulator.InjectFault({EmulatorFault::Kind::UnsolicitedReply, beforeSlot2, 1, 0, kSettingsReport});
    const size_t mark = Mark();
    device->ApplyProfile(false, true);
    const auto commands = Commands(mark);
    const auto settingsWrites = Writes(commands, kWriteSettingsMemory);
    ASSERT_EQ(std::count(settingsWrites.begin(), settingsWrites.end(), std::make_pair(0, 24)), 2);
    const auto codes = Codes(commands);
    const auto endWrite = std::find(codes.begin(), codes.end(), kEndWrite);
    ASSERT_NE(endWrite, codes.end());
    const auto index = static_cast<size_t>(endWrite - codes.begin());
    EXPECT_EQ(commands[index - 1].code, kWriteSettingsMemory);
    EXPECT_EQ(commands[index - 1].parameter, 0);
    EXPECT_FALSE(device->settingsChangedDuringApply);
    // The record keeps its own settings, and so does the keyboard.
    EXPECT_EQ(profiles().records[0].deviceSettings.settings.brightness, 5);
    EXPECT_EQ(emulator.Memory()[2], 5);
}

TEST_F(Device5172Test, KeyboardThatStopsAnsweringEndsTheApply)
{
    Attach();
    // The reply to the second write of slot 0 never comes.
    emulator.InjectFault({EmulatorFault::Kind::NoReply, 2 + 3 + 2});
    const size_t mark = Mark();
    const auto start = SteadyClock::now();
    device->ApplyProfile(true, true);
    const auto elapsed = SteadyClock::now() - start;
    EXPECT_LT(elapsed, kReplyTimeout + std::chrono::seconds(2));
    const auto codes = Codes(Commands(mark));
    // No slot write after the one that failed; the frame is still closed.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kWriteMemory), 2);
    EXPECT_EQ(codes[codes.size() - 2], kEndWrite);
    EXPECT_EQ(codes.back(), kGetSettings);
    EXPECT_EQ(device->applyDepth, 0);
    EXPECT_EQ(window.lockDepth, 0);
    EXPECT_FALSE(device->busy);
    ExpectProfileFilesWhole();
}

TEST_F(Device5172Test, UnplugMidApplyEndsItQuicklyAndKeepsTheFiles)
{
    Attach();
    profiles().records[0].deviceSettings.settings.brightness = 1; // an edit, previewed
    device->LiveUpdate(kPreviewSettings);
    // The keyboard goes while the settings are written.
    emulator.InjectFault({EmulatorFault::Kind::UnplugAtTransfer, 3});
    const auto start = SteadyClock::now();
    device->CommitProfileSelection(true);
    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(device->IsConnected());
    EXPECT_EQ(device->applyDepth, 0);
    EXPECT_EQ(window.lockDepth, 0);
    ExpectProfileFilesWhole();
    ProfileRecord onDisk;
    ASSERT_TRUE(ReadFileExact(ProfileFileName(0), &onDisk, sizeof onDisk));
    EXPECT_EQ(onDisk.deviceSettings.settings.brightness, 1);

    EXPECT_EQ(device->RefreshAttachment(), -1);
    EXPECT_FALSE(device->ready);
    EXPECT_FALSE(device->layoutValid);
    // Further sequences on the detached keyboard end at once.
    const auto again = SteadyClock::now();
    device->LiveUpdate(kPreviewSettings);
    device->FinishLiveUpdate(false);
    device->ResetKeyboardProfile();
    EXPECT_LT(SteadyClock::now() - again, std::chrono::milliseconds(200));
}

// The keyboard is pulled out and put back while an apply runs, and the new
// attach (which starts from a clean state) runs inside it: once both are over
// the nesting count is back at zero, settings changed on the keyboard reach the
// record again and the next apply is framed by GetSettings as usual.
TEST_F(Device5172Test, ReattachInsideAnApplyLeavesNoApplyRunning)
{
    Attach();
    bool replugged = false;
    window.onRefreshPicture = [&] {
        if (replugged || device->applyDepth == 0)
            return;
        replugged = true;
        controller.Unplug(&emulator);
        controller.PlugIn(&emulator);
        EXPECT_EQ(device->RefreshAttachment(), 1);
    };
    device->CommitProfileSelection(true);
    window.onRefreshPicture = nullptr;
    ASSERT_TRUE(replugged);
    ASSERT_TRUE(device->IsConnected());
    EXPECT_EQ(device->applyDepth, 0);

    emulator.PressFnCombination(FnCombination::BrightnessDown); // 5 -> 4
    EXPECT_TRUE(PumpUntil([&] { return profiles().records[0].deviceSettings.settings.brightness == 4; },
                          std::chrono::milliseconds(500)));

    const size_t mark = Mark();
    device->ApplyProfile(false, false);
    const auto codes = Codes(Commands(mark));
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), kGetSettings);
    EXPECT_EQ(codes.back(), kGetSettings);
}

TEST_F(Device5172Test, UnplugDuringAttachLeavesNoHalfState)
{
    controller.PlugIn(&emulator);
    emulator.InjectFault({EmulatorFault::Kind::UnplugAtTransfer, 20}); // inside the slot reads
    const auto start = SteadyClock::now();
    EXPECT_EQ(device->RefreshAttachment(), 1);
    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(device->RefreshAttachment(), -1);
    ExpectProfileFilesWhole();
    // Plugged in again it attaches normally.
    controller.PlugIn(&emulator);
    EXPECT_EQ(device->RefreshAttachment(), 1);
    EXPECT_TRUE(device->layoutValid);
    EXPECT_EQ(device->attachSerial, 2);
}

TEST_F(Device5172Test, ImportedSettingsReachTheKeyboardWithTheNextApply)
{
    Attach();
    ProfileRecord imported = profiles().records[0];
    imported.deviceSettings.settings.brightness = 2;
    imported.deviceSettings.settings.sideEffect = 9;
    UpdateRecordSum(imported);
    const QString path = dir.filePath("imported.VX70LUM");
    ASSERT_TRUE(WriteFileAtomic(path, &imported, sizeof imported));
    ASSERT_TRUE(device->TransferProfileFile(true, -1, path));
    EXPECT_EQ(window.pageRefreshes, 1);

    device->CommitProfileSelection(true);
    EXPECT_EQ(emulator.Memory()[emu::kBrightness], 2);
    EXPECT_EQ(emulator.Memory()[emu::kSideEffect], 9);
    ProfileRecord onDisk;
    ASSERT_TRUE(ReadFileExact(ProfileFileName(0), &onDisk, sizeof onDisk));
    EXPECT_EQ(onDisk.deviceSettings.settings.brightness, 2);
}

TEST_F(Device5172Test, ChangeNoticeDuringAnApplyIsReadBackAfterIt)
{
    Attach();
    // The keyboard reports a change of its stored data early in the apply, and
    // the picture refresh near its end takes longer than the read-back delay.
    emulator.InjectFault({EmulatorFault::Kind::UnsolicitedReply, 2, 1, 0, kStoredDataChanged});
    window.onRefreshPicture = [] { WaitPumping(300); };
    const size_t mark = Mark();
    device->ApplyProfile(false, true);
    window.onRefreshPicture = nullptr;
    auto codes = Codes(Commands(mark));
    const auto endWrite = std::find(codes.begin(), codes.end(), kEndWrite);
    ASSERT_NE(endWrite, codes.end());
    EXPECT_EQ(std::vector<int>(endWrite, codes.end()), (std::vector<int>{kEndWrite, kGetSettings}));
    // The read-back follows once the apply is over.
    ASSERT_TRUE(PumpUntil([&] { return window.pageRefreshes > 0; }, std::chrono::seconds(3)));
    codes = Codes(Commands(mark));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kReadMemory), 44);
    ExpectProfileFilesWhole();
}

} // namespace
