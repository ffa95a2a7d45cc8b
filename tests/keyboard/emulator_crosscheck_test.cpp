// The program against the emulated keyboard, whose tables are written out on
// their own: both must agree on the protocol and on the factory contents, and
// what the program applies outlives a restart of the emulated keyboard.
#include "device5172_fixture.h"
#include "keyboard/KeyboardProtocol.h"

#include <cstring>

namespace {

// Compares whole blocks, so the stored sums have to match along with the settings, colours and key
// data. A changed default must be changed on both sides.
TEST(EmulatorCrossCheck, FactoryContentsAreTheProgramDefaults)
{
    ProfileRecord defaults;
    FillProfileDefaults(defaults, 0);
    // Not plugged in and not written to, so its memory still holds the factory contents.
    const KeyboardEmulator keyboard;
    const auto& memory = keyboard.Memory();
    EXPECT_EQ(std::memcmp(memory.data() + emu::kSettingsAddress, &defaults.deviceSettings, sizeof defaults.deviceSettings), 0);
    EXPECT_EQ(std::memcmp(memory.data() + emu::kColourMapAddress, &defaults.keyColourMap, sizeof defaults.keyColourMap), 0);
    // Slot blocks lie 256 bytes apart from address 384 on, so slot 2 is compared at 384 + 2 * 256
    // = 896. The stride comes from the emulator and the compared size from the program's type.
    for (int k = 0; k < kKeySlotCount; ++k)
        EXPECT_EQ(std::memcmp(memory.data() + emu::kSlotsAddress + k * emu::kSlotBlockLength, &defaults.slotImages[k],
                              sizeof defaults.slotImages[k]),
                  0)
            << "slot " << k;
}

// The other tests run the program against this emulator, so their results mean little if the two
// disagree on a number. A code, address or length added to the protocol needs a row here.
TEST(EmulatorCrossCheck, ProgramAndKeyboardAgreeOnTheProtocol)
{
    struct Pair {
        // Printed on a mismatch, since two bare numbers would not tell which row failed.
        const char* what;
        int program;
        int keyboard;
    };
    // The first value is the program's constant, the second the emulator's. For most feature
    // reports the length is checked too, by asking FeatureLength for the report id rather than
    // reading a second constant.
    const Pair pairs[] = {
        {"vendor id", kbd::kVendorId, emu::kVendorId},
        {"product id", kbd::kProductId, emu::kProductId},
        {"usage page", kbd::kVendorUsagePage, emu::kVendorUsagePage},
        {"usage", kbd::kVendorUsage, emu::kVendorUsage},
        {"command report id", kbd::kCommandReportId, emu::kCommandReportId},
        {"report data length", kbd::kInputDataLength, emu::kReportDataLength},
        {"chunk", kbd::kChunkSize, emu::kMaxChunk},
        {"settings address", kSettingsAddress, emu::kSettingsAddress},
        {"settings block", kbd::kSettingsBlockSize, emu::kSettingsBlockLength},
        {"colour map address", kColourMapAddress, emu::kColourMapAddress},
        {"colour map block", kbd::kColourMapBlockSize, emu::kColourMapBlockLength},
        {"slots address", kSlotsAddress, emu::kSlotsAddress},
        {"slot block", kSlotImageSize, emu::kSlotBlockLength},
        {"memory end", kbd::kMemoryEnd, emu::kMemorySize},
        {"GetSettings", kbd::kGetSettings, emu::kGetSettings},
        {"BeginWrite", kbd::kBeginWrite, emu::kBeginWrite},
        {"ReadMemory", kbd::kReadMemory, emu::kReadMemory},
        {"WriteMemory", kbd::kWriteMemory, emu::kWriteMemory},
        {"WriteSettingsMemory", kbd::kWriteSettingsMemory, emu::kWriteSettingsMemory},
        {"EndWrite", kbd::kEndWrite, emu::kEndWrite},
        {"BeginPreview", kbd::kBeginPreview, emu::kBeginPreview},
        {"PreviewState", kbd::kPreviewState, emu::kPreviewState},
        {"EndPreview", kbd::kEndPreview, emu::kEndPreview},
        {"ResetProfile", kbd::kResetProfile, emu::kResetProfile},
        {"settings report", kbd::kSettingsReport, emu::kSettingsReport},
        {"key function", kbd::kKeyFunction, emu::kKeyFunction},
        {"stored data changed", kbd::kStoredDataChanged, emu::kStoredDataChanged},
        {"loader data report", kbd::kLoaderDataReport, emu::kLoaderData},
        {"loader key report", kbd::kLoaderKeyReport, emu::kLoaderKey},
        {"loader data length", kbd::kLoaderDataSize, emu::FeatureLength(emu::kLoaderData)},
        {"loader key length", kbd::kLoaderKeySize, emu::FeatureLength(emu::kLoaderKey)},
        {"layout report", kbd::kLayoutInfoReport, emu::kLayoutInfo},
        {"layout length", kbd::kLayoutInfoSize, emu::FeatureLength(emu::kLayoutInfo)},
        {"matrix map report", kbd::kKeyMatrixMapReport, emu::kKeyMatrixMap},
        {"matrix map length", kbd::kKeyMatrixMapSize, emu::FeatureLength(emu::kKeyMatrixMap)},
        {"layout extra report", kbd::kLayoutExtraReport, emu::kLayoutExtra},
        {"LED snapshot report", kbd::kLedSnapshotReport, emu::kLedSnapshot},
        {"stored settings report", kbd::kStoredSettingsReport, emu::kStoredSettings},
        {"stored settings length", kbd::kSettingsBlockSize, emu::FeatureLength(emu::kStoredSettings)},
        {"stored colour map report", kbd::kStoredColourMapReport, emu::kStoredColourMap},
        {"stored colour map length", kbd::kColourMapBlockSize, emu::FeatureLength(emu::kStoredColourMap)},
        {"upload acknowledge report", kbd::kUploadAckReport, emu::kUploadAck},
        {"upload report", kbd::kUploadColourMapReport, emu::kUploadColourMap},
        {"upload length", kKeyColourMapSize, emu::FeatureLength(emu::kUploadColourMap)},
        {"matrix rows", kKeyMatrixRows, emu::kMatrixRows},
        {"matrix columns", kKeyMatrixColumns, emu::kMatrixColumns},
    };
    // EXPECT rather than ASSERT, so one run reports each row that differs.
    for (const auto& p : pairs)
        EXPECT_EQ(p.program, p.keyboard) << p.what;
    // The keyboard's version lies in the range the program supports.
    EXPECT_GE(emu::kDefaultVersion, kbd::kMinFirmwareVersion);
    EXPECT_LE(emu::kDefaultVersion, kbd::kMaxFirmwareVersion);
}

// Follows three values from an edit through the keyboard's memory file into a new device object.
// The profile files are reset in between, so they cannot be the source of the values found at the
// end.
TEST_F(Device5172Test, AppliedProfileOutlivesARestartOfTheKeyboard)
{
    const QString memoryFile = dir.filePath("config/") + kEmulatorMemoryFileName;
    // Set before the keyboard is attached, so that what the commit writes ends up in the file.
    emulator.KeepMemoryIn(memoryFile);
    Attach();
    profiles().records[0].deviceSettings.settings.gameMode = 1;
    profiles().records[0].deviceSettings.settings.sideEffect = 9;
    // The edit goes into keySlots, while the check at the end reads slotImages, the form that is
    // compared with the keyboard's memory blocks elsewhere in these tests.
    profiles().records[0].keySlots[4].data.caption = 0x1B;
    device->CommitProfileSelection(true);
    // Stops here if the commit did not reach the keyboard, because the restart would then have
    // nothing to prove.
    ASSERT_EQ(emulator.Memory()[emu::kGameMode], 1);

    // The program starts again with fresh profile files; the keyboard comes
    // back from its memory file, and the program adopts what it holds.
    device.reset();
    // The first emulator is taken out before the second goes in, so the new device object finds
    // just one keyboard with these ids.
    controller.Unplug(&emulator);
    KeyboardEmulator restarted;
    ASSERT_TRUE(restarted.KeepMemoryIn(memoryFile));
    // The whole memory is compared, not just the three edited values, so a block missing from the
    // file shows up here.
    EXPECT_EQ(restarted.Memory(), emulator.Memory());
    controller.PlugIn(&restarted);
    // The fixture's signal handler looks up the device member on each report, so the new object
    // receives input without another connection.
    device = std::make_unique<TClassDevice5172>();
    device->SetWindowSide(&window);
    // Overwrites the files the first run saved. Without this, the edits could come back from disk
    // and the checks below would pass without the keyboard.
    profiles().SetProfileDefaults(-1);
    profiles().SaveProfiles(-1);
    // During this call the program reads the stored blocks and takes them over into the active
    // profile's record.
    ASSERT_EQ(device->RefreshAttachment(), 1);
    EXPECT_EQ(profiles().records[0].deviceSettings.settings.gameMode, 1);
    EXPECT_EQ(profiles().records[0].deviceSettings.settings.sideEffect, 9);
    EXPECT_EQ(profiles().records[0].slotImages[4].data.caption, 0x1B);
    // The restarted keyboard is a local object and is destroyed before TearDown runs, so the
    // device that talks to it has to go first.
    device.reset();
}

} // namespace
