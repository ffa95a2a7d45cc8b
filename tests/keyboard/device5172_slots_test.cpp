// The keyboard's virtual slots as the main window uses them: which HID
// interface it takes, profile selection and commit, discarding edits, reload
// and the snapshot timer.
#include "device5172_fixture.h"
#include "util/EventWait.h"
#include "util/IniFile.h"

namespace {

using namespace kbd;

// Both interfaces share vendor and product id, so the device has to choose by usage page and
// usage. The checks cover both sides: the right interface is held, and the other was not left
// checked out.
TEST_F(Device5172Test, TakesTheVendorInterfaceAndLeavesTheOrdinaryKeyboardAlone)
{
    // The keyboard's boot interface: same ids, generic desktop page, 8-byte reports.
    SimDeviceDescription boot = SimHidController::DescriptionOf(emulator);
    boot.caps = HidCaps{0x06, 0x01, 9, 2, 0};
    // Plugged in before Attach, so the boot interface is already a candidate when the device
    // searches.
    THidDevice* bootDevice = controller.PlugInDescription(boot);
    Attach();
    EXPECT_NE(device->hidDevice, bootDevice);
    EXPECT_EQ(device->hidDevice, controller.DeviceOf(&emulator));
    EXPECT_FALSE(bootDevice->IsCheckedOut());
    EXPECT_EQ(device->firmwareVersion, 0x0104);
    EXPECT_EQ(device->productName, "VX70LUM");
}

TEST_F(Device5172Test, CommitMakesTheSelectedProfileActiveAndRemembersIt)
{
    Attach();
    profiles().records[3].deviceSettings.settings.brightness = 3;
    // The edit above exists only in the record in memory, so the commit has to carry it to the
    // keyboard as well as switch the profile.
    device->SelectProfile(3); // previews profile 4
    device->CommitProfileSelection(true);
    EXPECT_EQ(device->activeProfile, 3);
    EXPECT_EQ(device->savedProfile, 3);
    EXPECT_FALSE(device->previewActive);
    EXPECT_FALSE(emulator.InPreview());
    // The settings block starts at address 0, so a settings offset also works as a memory address
    // here.
    EXPECT_EQ(emulator.Memory()[emu::kBrightness], 3);
    EXPECT_EQ(window.repeatProfiles.back(), 3);
    IniFile ini(ProfileSettingsPath());
    // The file stores the zero-based index, so the fourth profile is written as 3.
    EXPECT_EQ(ini.value("Setting", "ActiveProfile"), "3");
    ExpectProfileFilesWhole();
}

// A second keyboard object loading its profiles must not overwrite the first
// one's unsaved edits or its image of the keyboard.
TEST_F(Device5172Test, EachKeyboardObjectOwnsItsRecordsAndImage)
{
    Attach();
    profiles().records[2].deviceSettings.settings.brightness = 1;
    // A copy by value, compared byte for byte at the end. A reference would follow the changes it
    // is meant to detect.
    const KeyboardImage before = profiles().image;

    TClassDevice5172 other;
    other.Profiles().LoadProfiles(-1);
    // Changed on purpose: if the two objects shared one image, this write would show up in the
    // memcmp below.
    other.Profiles().image.settings.settings.brightness = 3;

    const int edited = profiles().records[2].deviceSettings.settings.brightness;
    const int fromFile = other.Profiles().records[2].deviceSettings.settings.brightness;
    EXPECT_EQ(edited, 1);
    // The edit to 1 was not saved, so the second object must see the value from the file.
    EXPECT_NE(fromFile, 1);
    EXPECT_EQ(std::memcmp(&before, &profiles().image, sizeof before), 0);
}

TEST_F(Device5172Test, DiscardingThrowsAwayUnappliedEditsWithoutPreviewingThem)
{
    Attach();
    device->SelectProfile(2);
    profiles().records[2].keySlots[0].data.caption = 0x1C;
    // Taken after SelectProfile, whose own preview commands would otherwise be counted below.
    const size_t mark = Mark();
    device->DiscardChanges(false);
    // Profile 0 is still the active one, because selecting 2 only previewed it. Discarding
    // therefore returns the selection to 0.
    EXPECT_EQ(device->selectedProfile, 0);
    EXPECT_EQ(profiles().records[2].keySlots[0].data.caption, 0x4D); // back from its file
    const auto codes = Codes(Commands(mark));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kBeginPreview), 0); // re-selecting sends no preview
    EXPECT_EQ(codes.front(), kEndPreview);
    EXPECT_FALSE(emulator.InPreview());
}

TEST_F(Device5172Test, SnapshotTimerRefreshesThePictureOnlyWithALayout)
{
    Attach();
    ASSERT_TRUE(device->layoutValid);
    device->CheckPageIndex(1);
    EXPECT_TRUE(device->SnapshotTimer().isActive());
    const int before = window.pictureRefreshes;
    // Two further refreshes are required, since a single one could come from a timer that fires
    // once.
    ASSERT_TRUE(PumpUntil([&] { return window.pictureRefreshes >= before + 2; }, std::chrono::milliseconds(500)));

    device->OnDetached();
    EXPECT_FALSE(device->layoutValid);
    EXPECT_FALSE(device->ReadLedSnapshot());
    const int afterDetach = window.pictureRefreshes;
    // Events keep running during this wait, so a tick that still refreshed the picture would be
    // noticed.
    WaitPumping(120);
    EXPECT_EQ(window.pictureRefreshes, afterDetach);
}

TEST_F(Device5172Test, ReloadWithoutKeyboardStopsTheSnapshotTimer)
{
    // No keyboard is attached yet; showing a page starts the timer all the same, and it is Reload
    // that stops it.
    device->CheckPageIndex(0);
    ASSERT_TRUE(device->SnapshotTimer().isActive());
    device->Reload(false);
    EXPECT_FALSE(device->SnapshotTimer().isActive());
    Attach();
    const size_t mark = Mark();
    device->Reload(false);
    EXPECT_TRUE(device->SnapshotTimer().isActive());
    const auto codes = Codes(Commands(mark));
    EXPECT_EQ(codes.back(), kGetSettings);
}

TEST_F(Device5172Test, SnapshotMatchesTheKeyboardsLights)
{
    Attach();
    ASSERT_TRUE(device->ReadLedSnapshot());
    const auto& layout = device->Layout();
    const int length = layout.SnapshotLength();
    ASSERT_EQ(length, emu::kLedSnapshotLength);
    // State LEDs do not move: Num Lock on, Caps and Scroll off, backlight on.
    const int states = 3 * layout.Rows() * layout.Columns();
    // The states follow three values per matrix position: a 6 by 20 matrix would put them at index
    // 360. Num Lock is at offset 0, Caps Lock at 1 and the backlight at 4.
    EXPECT_EQ(layout.ledSnapshot[states], 1);
    EXPECT_EQ(layout.ledSnapshot[states + 1], 0);
    EXPECT_EQ(layout.ledSnapshot[states + 4], 1);
}

TEST_F(Device5172Test, FirmwareFileNamesGiveVersionAndImageSum)
{
    struct Case {
        const char* name;
        bool ok;
        int version;
        uint32_t sum;
    };
    // The accepted names differ in letter case, so matching must ignore it. The refused ones lack
    // the sum or have another model part. Version and sum are read as hexadecimal: 0104 is 0x0104,
    // or 260.
    const Case cases[] = {
        {"QN-5172-PX3316C-200317-1.00-0104-01EB.hex", true, 0x0104, 0x01EB},
        {"qn-5172-px3316c-210101-2.10-0150-ABCD.HEX", true, 0x0150, 0xABCD},
        {"QN-5172-PX3316C-200317-1.00-0104.hex", false, 0, 0},
        {"QN-5172-PX3316X-200317-1.00-0104-01EB.hex", false, 0, 0},
    };
    for (const auto& c : cases) {
        int version = -1;
        uint32_t sum = 0;
        EXPECT_EQ(device->ParseFirmwareFileName(c.name, version, sum), c.ok) << c.name;
        // The outputs are compared only for accepted names; what a refused name leaves in them is
        // not fixed by this test.
        if (c.ok) {
            EXPECT_EQ(version, c.version) << c.name;
            EXPECT_EQ(sum, c.sum) << c.name;
        }
    }
}

TEST_F(Device5172Test, DemoDeviceWorksWithoutAKeyboard)
{
    // Set before RefreshAttachment, which then reports an attached device although nothing is
    // plugged in.
    device->isVirtualDevice = true;
    EXPECT_EQ(device->RefreshAttachment(), 1);
    EXPECT_TRUE(device->ready);
    EXPECT_TRUE(device->IsAvailable(true));
    const auto start = SteadyClock::now();
    profiles().records[0].deviceSettings.settings.brightness = 1;
    device->LiveUpdate(kPreviewSettings);
    device->CommitProfileSelection(true);
    device->ResetCurrentProfile();
    // The short bound shows that no step sits waiting for a reply that cannot come.
    EXPECT_LT(SteadyClock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(emulator.Traffic().empty());
    EXPECT_EQ(window.lockDepth, 0);
    ExpectProfileFilesWhole();
}

TEST_F(Device5172Test, LiveUpdateWaitsWhileAFirmwareUpdateRuns)
{
    Attach();
    SetFirmwareUpdateRunning(true, device.get());
    const size_t mark = Mark();
    device->LiveUpdate(kPreviewSettings);
    // The edit is held back rather than lost: the retry timer is armed and sends the preview once
    // the update flag is cleared.
    EXPECT_TRUE(Commands(mark).empty());
    EXPECT_TRUE(device->RetryTimer().isActive());
    SetFirmwareUpdateRunning(false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return emulator.InPreview(); }, std::chrono::seconds(1)));
    // This state is set through free functions and does not belong to the fixture, so it is
    // cleared here before other tests run.
    ClearFirmwareUpdateState();
}

} // namespace
