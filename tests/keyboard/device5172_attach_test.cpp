// Attaching the keyboard: reading its layout and stored data, adopting valid
// data, writing the program's copy over bad data; input reports of the
// keyboard itself.
#include "device5172_fixture.h"
#include "keyboard/KeyFunctionMenu.h"
#include "util/EventWait.h"
#include "util/FileIo.h"

#include <cstring>

namespace {

using namespace kbd;

// Builds typed blocks, turns them into raw bytes and pokes them into the emulated keyboard, then
// attaches and compares the command traffic, the keyboard's memory, the profile records and the
// profile files. What a test stores must be in place before Attach, because the attach reads it
// and decides from the block sums and contents whether to adopt it, overwrite it or ask. Tests
// that need the traffic of one step take a Mark first and look at the commands after it.
QByteArray Bytes(const void* data, size_t size) { return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)); }

// Stores a slot image with a valid sum into the emulated keyboard.
void StoreSlot(KeyboardEmulator& emulator, int k, const AssignmentData& data)
{
    // Zeroing first gives the bytes outside the data a defined value. The sum is computed after
    // the data is in place; a slot with a bad sum would be overwritten at the attach instead of
    // adopted.
    SlotImage image{};
    image.data = data;
    UpdateBlockSum(image);
    emulator.PokeMemory(kSlotsAddress + kSlotImageSize * k, Bytes(&image, sizeof image));
}

// Lays the head bytes over the start of the structure, then fills the events from index 0. In
// {0x05, 0x18, 0x00, 0x01} the second byte, 0x18, is the caption. Neither length is checked, so
// the head must fit the structure and the events their array.
AssignmentData Assignment(std::initializer_list<uint8_t> head, std::initializer_list<uint16_t> events)
{
    AssignmentData data{};
    std::memcpy(&data, std::data(head), head.size());
    int i = 0;
    for (uint16_t e : events)
        data.events[i++] = e;
    return data;
}

// Factory data that matches the profile must cost reads and no write frame. The ten slots take
// 2560 bytes at up to 59 per read: 43 reads cover 2537 and a 44th takes the last 23.
TEST_F(Device5172Test, AttachReadsLayoutAndAdoptsMatchingDataWithoutWriting)
{
    Attach();
    EXPECT_TRUE(device->ready);
    EXPECT_TRUE(device->layoutValid);
    const auto codes = Codes(Commands());
    // Guards the range below, which takes the first four codes.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 4), (std::vector<int>{kGetSettings, kGetSettings, kEndPreview, kGetSettings}));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kBeginWrite), 0);
    // Settings and map come by feature reports, the slots in 44 reads.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kReadMemory), 44);

    // Feature requests are collected from the raw traffic in the order sent, so the comparison
    // pins their sequence as well as their ids.
    std::vector<int> features;
    for (const auto& entry : emulator.Traffic())
        if (entry.kind == TrafficEntry::Kind::GetFeatureRequest)
            features.push_back(entry.reportId);
    EXPECT_EQ(features, (std::vector<int>{16, 17, 19, 18, 20, 21}));
    EXPECT_EQ(window.repeatProfiles, std::vector<int>{0});

    // The picture's layout: key i carries matrix code + 1.
    const auto& layout = device->Layout();
    EXPECT_EQ(layout.Rows(), 8);
    EXPECT_EQ(layout.Columns(), 13);
    EXPECT_EQ(layout.keyMatrixMap[58], KeyboardEmulator::MatrixCode(58) + 1);
    // The image begins with the settings block, so its first bytes must equal the keyboard's
    // memory from address 0.
    EXPECT_EQ(std::memcmp(&profiles().image, &emulator.Memory()[0], kSettingsBlockSize), 0);
}

// Stored data that differs from the profile but carries valid sums flows from the keyboard to the
// record and on to the file, with nothing written back.
TEST_F(Device5172Test, AttachAdoptsValidKeyboardDataIntoTheActiveProfile)
{
    auto settings = emulator.EffectiveSettings();
    settings[emu::kBrightness] = 2;
    emulator.ChangeSettingsOnKeyboard(settings); // stored with a valid sum
    WaitPumping(10);
    StoreSlot(emulator, 3, Assignment({0x05, 0x18, 0x00, 0x01}, {0x10B5})); // "Next Track"

    Attach();
    const auto codes = Codes(Commands());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kBeginWrite), 0);
    const ProfileRecord& active = profiles().records[0];
    EXPECT_EQ(active.deviceSettings.settings.brightness, 2);
    EXPECT_EQ(active.keySlots[3].data.Kind(), kKindMultimedia);
    EXPECT_EQ(active.keySlots[3].data.events[0], 0x10B5);

    // The file holds what was adopted.
    ProfileRecord onDisk;
    // Read from disk on its own, because the record in memory could be right without having been
    // saved.
    ASSERT_TRUE(ReadFileExact(ProfileFileName(0), &onDisk, sizeof onDisk));
    EXPECT_EQ(onDisk.deviceSettings.settings.brightness, 2);
    EXPECT_EQ(onDisk.keySlots[3].data.events[0], 0x10B5);
}

// Damages one byte per pass without updating its sum, and expects the attach to restore that block
// from the program's record.
TEST_F(Device5172Test, AttachWritesTheProgramsCopyOverBadSums)
{
    struct Case {
        const char* what;
        int address;
    };
    // Both data bytes and sum bytes are hit, since either breaks the match: the settings sum
    // starts at offset 22 of 24, and offset 105 is the last byte of the 106-byte colour map block.
    const Case cases[] = {{"settings", kSettingsAddress + 2},
                          {"settings sum", kSettingsAddress + 22},
                          {"colour map", kColourMapAddress + 5},
                          {"colour map sum", kColourMapAddress + 105},
                          {"slot 7", kSlotsAddress + 7 * 256 + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the damage of the previous pass, so that a single block is bad each time.
        emulator.LoadFactoryData();
        emulator.PokeMemory(c.address, QByteArray(1, '\x33'));
        // Proves that the poked 0x33 really broke a sum; had the byte already held that value, the
        // pass would test nothing.
        ASSERT_FALSE(emulator.StoredSumsValid());
        const size_t mark = Mark();
        // From the second pass on the keyboard is still attached from the pass before, and the
        // detach has to be noticed before a new attach can run.
        if (device->IsConnected()) {
            controller.Unplug(&emulator);
            ASSERT_EQ(device->RefreshAttachment(), -1);
        }
        Attach();
        const auto codes = Codes(Commands(mark));
        const auto begin = std::find(codes.begin(), codes.end(), kBeginWrite);
        ASSERT_NE(begin, codes.end());
        // Only the damaged block is written.
        const auto writes = std::count(begin, codes.end(), kWriteSettingsMemory) + std::count(begin, codes.end(), kWriteMemory);
        // The counts follow from 59 bytes per write: the 24 settings bytes need one, the 106 map
        // bytes two (59 + 47), a 256-byte slot five (4 * 59 + 20).
        EXPECT_EQ(writes, c.address < kColourMapAddress ? 1 : c.address < kSlotsAddress ? 2 : 5);
        EXPECT_TRUE(emulator.StoredSumsValid());
        EXPECT_EQ(std::memcmp(emulator.Memory().data(), &profiles().records[0].deviceSettings, kSettingsBlockSize), 0);
        EXPECT_EQ(std::memcmp(emulator.Memory().data() + kSlotsAddress, profiles().records[0].slotImages, kSlotsSize), 0);
    }
}

// Both slots have valid sums but caption 0, so they are adopted and then repaired: a caption is
// found for known events, and a slot with unknown ones becomes the disabled-key template.
TEST_F(Device5172Test, AdoptionRepairsCaptionlessSlotsAndWritesThemBack)
{
    StoreSlot(emulator, 0, Assignment({0x05, 0x00, 0x00, 0x01}, {0x10B5}));                 // known events
    StoreSlot(emulator, 1, Assignment({0x07, 0x00, 0x00, 0x02}, {0x0123, 0x4123}));         // unknown
    Attach();
    const ProfileRecord& active = profiles().records[0];
    // 24 is 0x18, the caption the other tests give to event 0x10B5.
    EXPECT_EQ(active.slotImages[0].data.caption, 24); // "Next Track"
    // Compares the assignment data and leaves out the rest of the slot image, such as its sum.
    EXPECT_EQ(std::memcmp(&active.slotImages[1].data, &KeyDisabledTemplate(), sizeof(AssignmentData)), 0);
    // The repaired slots went back to the keyboard.
    EXPECT_EQ(emulator.Memory()[kSlotsAddress + 1], 24);
    EXPECT_EQ(std::memcmp(emulator.Memory().data() + kSlotsAddress + 256, &KeyDisabledTemplate(), sizeof(AssignmentData)), 0);
}

// Replies are copied into the image when their whole range lies in the settings (0 to 23), the
// colour map (256 to 361) or the slots (384 to 2943), and are otherwise dropped without a partial
// copy.
TEST_F(Device5172Test, ReadDataIsTakenOnlyWhollyInsideOneBlock)
{
    Attach();
    struct Case {
        int address;
        int count;
        int imageOffset; // -1: ignored
    };
    // The image packs the three blocks without the address gaps: the map starts at 24 and the
    // slots at 24 + 106 = 130. Address 352 is therefore offset 24 + (352 - 256) = 120, and 2940 is
    // 130 + (2940 - 384) = 2686.
    const Case cases[] = {
        {20, 10, -1},   // crosses the end of the settings block
        {14, 10, 14},   // ends exactly at 24
        {250, 10, -1},  // starts before the colour map
        {352, 10, 24 + 96},
        {356, 10, -1},  // crosses 362
        {2940, 4, 130 + 2556},
        {2940, 5, -1},  // past the slots
        {384, 200, 130}, // count above 59 counts as 59
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const KeyboardImage before = profiles().image;
        // The header is the code, the address with its low byte first, and the count; 2940 is
        // 0x0B7C and goes out as 0x7C, 0x0B. That leaves 63 - 4 = 59 bytes for data, hence the
        // limit on the count.
        uint8_t report[63] = {kReadData, static_cast<uint8_t>(c.address), static_cast<uint8_t>(c.address >> 8), static_cast<uint8_t>(c.count)};
        std::memset(report + 4, 0xA5, sizeof report - 4);
        // The handler returns true for an ignored range too: the result says that the report was
        // the keyboard's, not that data was taken.
        ASSERT_TRUE(device->HandleInputReport(device->hidDevice, 8, 63, report));
        const auto* image = reinterpret_cast<const uint8_t*>(&profiles().image);
        if (c.imageOffset < 0) {
            EXPECT_EQ(std::memcmp(&before, &profiles().image, sizeof before), 0);
        } else {
            const int n = std::min(c.count, 59);
            EXPECT_TRUE(std::all_of(image + c.imageOffset, image + c.imageOffset + n, [](uint8_t b) { return b == 0xA5; }));
            // Bytes ahead of the target must be untouched, which catches a copy that starts too
            // early.
            EXPECT_EQ(std::memcmp(&before, &profiles().image, static_cast<size_t>(c.imageOffset)), 0);
        }
        // Restores the image so that 0xA5 bytes from one case cannot satisfy the next.
        profiles().image = before;
    }
    // Other report ids and sizes are not the keyboard's.
    uint8_t report[64] = {kReadData};
    EXPECT_FALSE(device->HandleInputReport(device->hidDevice, 7, 63, report));
    EXPECT_FALSE(device->HandleInputReport(device->hidDevice, 8, 62, report));
}

// Profile -1 stands for the selected one, here 2, while keys outside 0 to 9 and profile 5 give
// null.
TEST_F(Device5172Test, AssignmentAndTextAccessorsKeepToTheirBounds)
{
    device->selectedProfile = 2;
    struct Case {
        int key, profile;
        MacroRecord* expected;
    };
    const Case cases[] = {
        {0, 0, &profiles().records[0].keySlots[0]}, {9, 4, &profiles().records[4].keySlots[9]},
        {3, -1, &profiles().records[2].keySlots[3]}, {10, 0, nullptr}, {-1, 0, nullptr}, {0, 5, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(device->GetAssignmentRecord(c.key, c.profile), c.expected) << c.key << "," << c.profile;
        // -7 is a marker no valid call returns: GetLaunchPath must set it to the key on success
        // and leave it alone on failure.
        int out = -7;
        const char16_t* path = device->GetLaunchPath(c.key, out, c.profile);
        EXPECT_EQ(path != nullptr, c.expected != nullptr);
        EXPECT_EQ(out, c.expected ? c.key : -7);
    }
    profiles().records[1].profileName.SetText(u"Racing");
    const char16_t* programPath = nullptr;
    // Records are packed: the texts may sit at odd addresses, so read them bytewise.
    const auto* name = reinterpret_cast<const uint8_t*>(device->GetProfileName(1, programPath));
    ASSERT_NE(name, nullptr);
    // Six UTF-16 characters, low byte first, plus the terminator make 14 bytes.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(name), 14), QByteArray("R\0a\0c\0i\0n\0g\0\0\0", 14));
    EXPECT_NE(programPath, nullptr);
    // An invalid index must also clear the program path, which still holds the pointer from the
    // call before.
    EXPECT_EQ(device->GetProfileName(5, programPath), nullptr);
    EXPECT_EQ(programPath, nullptr);
}

// The window receives the low byte of the event: 0x3082 arrives as 0x82 and 0x30C5 as 0xC5, in the
// order the keys were pressed.
TEST_F(Device5172Test, LaunchAndSendStringKeysReachTheMainWindow)
{
    StoreSlot(emulator, 2, Assignment({0x09, 0x4C, 0x01, 0x01}, {0x3082}));
    StoreSlot(emulator, 5, Assignment({0x09, 0x65, 0x01, 0x01}, {0x30C5}));
    Attach();
    EXPECT_TRUE(emulator.PressGKey(2));
    EXPECT_TRUE(emulator.PressGKey(5));
    EXPECT_FALSE(emulator.PressGKey(0)); // "Button off" sends nothing
    // The reports are delivered while events are pumped, so the test waits for both actions before
    // comparing them.
    ASSERT_TRUE(PumpUntil([&] { return window.deviceActions.size() >= 2; }, std::chrono::milliseconds(500)));
    EXPECT_EQ(window.deviceActions, (std::vector<int>{0x82, 0xC5}));
}

// A change made with an Fn combination arrives in two stages: the record follows at once, then a
// delayed read-back fetches the stored data and saves the file.
TEST_F(Device5172Test, ChangesOnTheKeyboardReachTheRecordAndAreReadBack)
{
    Attach();
    emulator.PressFnCombination(FnCombination::BrightnessDown); // 5 -> 4
    ASSERT_TRUE(PumpUntil([&] { return profiles().records[0].deviceSettings.settings.brightness == 4; }, std::chrono::milliseconds(500)));
    EXPECT_GE(window.settingsRefreshes, 1);
    // The 0x72 notice reads the stored data back after 200 ms and saves it.
    const size_t mark = Mark();
    ASSERT_TRUE(PumpUntil([&] { return window.pageRefreshes > 0; }, std::chrono::seconds(3)));
    EXPECT_EQ(Codes(Commands(mark)).front(), kGetSettings);
    ProfileRecord onDisk;
    ASSERT_TRUE(ReadFileExact(ProfileFileName(0), &onDisk, sizeof onDisk));
    EXPECT_EQ(onDisk.deviceSettings.settings.brightness, 4);
    // The saved settings block must carry a matching sum as well as the new value.
    EXPECT_TRUE(HasValidBlockSum(onDisk.deviceSettings));
}

// Profile 0 is the one on the keyboard, but profile 1 is selected. While the window is hidden the
// report must not change the selected record; once it is visible the same report does.
TEST_F(Device5172Test, SettingsReportsOfAnotherProfileAreIgnoredWhileTheWindowIsHidden)
{
    Attach();
    device->selectedProfile = 1;
    const DeviceSettings before = profiles().records[1].deviceSettings.settings;
    uint8_t report[63] = {kSettingsReport};
    // The settings follow the report code, so brightness at settings offset 2 sits in byte 3.
    report[1 + 2] = 1; // brightness 1
    // An ignored settings report still counts as handled.
    ASSERT_TRUE(device->HandleInputReport(device->hidDevice, 8, 63, report));
    EXPECT_EQ(std::memcmp(&before, &profiles().records[1].deviceSettings.settings, sizeof before), 0);
    window.visible = true;
    ASSERT_TRUE(device->HandleInputReport(device->hidDevice, 8, 63, report));
    EXPECT_EQ(profiles().records[1].deviceSettings.settings.brightness, 1);
}

// With an unsupported version the attach, a forced apply and a live update must all leave the
// traffic empty, feature requests included.
TEST_F(Device5172Test, UnsupportedVersionSendsNothing)
{
    emulator.SetVersion(0x0200);
    Attach();
    EXPECT_FALSE(device->versionSupported);
    EXPECT_TRUE(emulator.Traffic().empty());
    device->ApplyProfile(true, true);
    device->LiveUpdate(kPreviewSettings);
    EXPECT_TRUE(emulator.Traffic().empty());
    ExpectProfileFilesWhole();
}

} // namespace

namespace {
// Settings, map and every slot of its own, stored in profile 0's file.
ProfileRecord OwnProfile()
{
    ProfileRecord record;
    FillProfileDefaults(record, 0);
    // These values differ from the factory contents, so a keyboard holding factory data cannot
    // pass for one holding this profile.
    record.deviceSettings.settings.brightness = 1;
    record.deviceSettings.settings.effectGroup = 4;
    record.keyColourMap.colours[9] = 5;
    for (int k = 0; k < kKeySlotCount; ++k)
        record.keySlots[k].data = Assignment({0x05, 0x18, 0x00, 0x01}, {0x10B5}); // "Next Track"
    // The slot images are rebuilt from the key slots edited above, then the block sums are set;
    // the record sum comes last, once the other steps have stopped changing the record.
    RebuildSlotImages(record);
    UpdateBlockSum(record.deviceSettings);
    UpdateBlockSum(record.keyColourMap);
    UpdateRecordSum(record);
    return record;
}

// Another profile that differs from OwnProfile in every block.
void StoreOtherProfile(KeyboardEmulator& emulator)
{
    ProfileRecord other;
    FillProfileDefaults(other, 0);
    other.deviceSettings.settings.brightness = 4;
    // With valid sums the blocks look like a sound profile rather than damage, so the attach has
    // to treat them as a conflict. The record sum is not needed, because just the blocks are
    // poked.
    UpdateBlockSum(other.deviceSettings);
    other.keyColourMap.colours[3] = 2;
    UpdateBlockSum(other.keyColourMap);
    emulator.PokeMemory(kSettingsAddress, Bytes(&other.deviceSettings, sizeof other.deviceSettings));
    emulator.PokeMemory(kColourMapAddress, Bytes(&other.keyColourMap, sizeof other.keyColourMap));
    for (int k = 0; k < kKeySlotCount; ++k)
        StoreSlot(emulator, k, Assignment({0x05, 0x17, 0x00, 0x01}, {0x10B6})); // "Previous Track"
}

// Compares block by block, since the keyboard's memory has gaps (24 to 255 and 362 to 383) that
// the record does not. The slots are checked against the slot images, the form in which the
// keyboard stores them.
bool KeyboardHoldsBlocksOf(const KeyboardEmulator& emulator, const ProfileRecord& record)
{
    const uint8_t* memory = emulator.Memory().data();
    return std::memcmp(memory + kSettingsAddress, &record.deviceSettings, sizeof record.deviceSettings) == 0
        && std::memcmp(memory + kColourMapAddress, &record.keyColourMap, sizeof record.keyColourMap) == 0
        && std::memcmp(memory + kSlotsAddress, record.slotImages, sizeof record.slotImages) == 0;
}
} // namespace

// A keyboard that comes back reset or holding another profile is not an edit
// made on it: the profile file is copied first and the owner is asked once
// which to keep. A change made on the keyboard is still taken without asking.
TEST_F(Device5172Test, AKeyboardResetOrHoldingAnotherProfileIsAConflictNotAnEdit)
{
    // The first two kinds differ from the saved profile in every block; the third is the saved
    // profile with one setting changed.
    enum class Keyboard { Factory, OtherProfile, BrightnessChanged };
    struct Case {
        const char* what;
        Keyboard keyboard;
        bool keepProfile; // the answer
        bool asked;
    } cases[] = {
        {"factory contents, keep the profile", Keyboard::Factory, true, true},
        {"factory contents, keep the keyboard's", Keyboard::Factory, false, true},
        {"another profile, keep the profile", Keyboard::OtherProfile, true, true},
        {"another profile, keep the keyboard's", Keyboard::OtherProfile, false, true},
        {"brightness changed on the keyboard", Keyboard::BrightnessChanged, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (device->IsConnected()) {
            controller.Unplug(&emulator);
            ASSERT_EQ(device->RefreshAttachment(), -1);
        }
        const ProfileRecord own = OwnProfile();
        profiles().records[0] = own;
        profiles().SaveProfiles(0);
        // Taken after the save, so it holds the exact bytes that the kept copy must match later.
        const QByteArray fileBefore = *ReadWholeFile(ProfileFileName(0));
        // Removes the copy left by an earlier pass, which could otherwise pass for one made now.
        QFile::remove(TClassDevice5172::KeptProfileCopyPath(0));
        emulator.LoadFactoryData();
        if (c.keyboard == Keyboard::OtherProfile)
            StoreOtherProfile(emulator);
        // The keyboard first receives the profile's own blocks, then brightness goes from 1 to 3,
        // so this one setting is all that differs.
        if (c.keyboard == Keyboard::BrightnessChanged) {
            emulator.PokeMemory(kSettingsAddress, Bytes(&own.deviceSettings, sizeof own.deviceSettings));
            emulator.PokeMemory(kColourMapAddress, Bytes(&own.keyColourMap, sizeof own.keyColourMap));
            emulator.PokeMemory(kSlotsAddress, Bytes(own.slotImages, sizeof own.slotImages));
            auto settings = emulator.EffectiveSettings();
            settings[emu::kBrightness] = 3;
            emulator.ChangeSettingsOnKeyboard(settings);
            WaitPumping(10);
        }
        // Snapshot just before the attach, to show later that keeping the keyboard's contents
        // leaves its memory unchanged.
        const EmulatorMemory keyboardBefore = emulator.Memory();
        window.conflictQuestions.clear();
        // The answer is set before the attach, because the question may come while it runs.
        window.profileOverKeyboard = c.keepProfile;

        Attach();
        // Keeps events running a little longer, so that a late or repeated question is counted
        // too.
        WaitPumping(20);
        ASSERT_EQ(window.conflictQuestions.size(), c.asked ? 1u : 0u);
        if (!c.asked) {
            EXPECT_EQ(profiles().records[0].deviceSettings.settings.brightness, 3) << "the edit on the keyboard is taken";
            continue;
        }
        // The question carries the profile index and the path of the copy made of its file.
        EXPECT_EQ(window.conflictQuestions[0].first, 0);
        // The profile file as it was is kept before anything replaces it.
        EXPECT_EQ(ReadWholeFile(window.conflictQuestions[0].second), fileBefore);
        if (c.keepProfile) {
            EXPECT_TRUE(KeyboardHoldsBlocksOf(emulator, own)) << "the profile went back to the keyboard";
            // Keeping the profile must leave its file identical byte for byte, not merely equal in
            // its settings.
            EXPECT_EQ(*ReadWholeFile(ProfileFileName(0)), fileBefore);
        } else {
            EXPECT_TRUE(emulator.Memory() == keyboardBefore) << "the keyboard's contents stay";
            EXPECT_TRUE(KeyboardHoldsBlocksOf(emulator, profiles().records[0])) << "and the profile takes them";
        }
    }
}

// A save cut off by an unplug is finished when the keyboard comes back, not
// undone by taking what the keyboard still held; the user hears of it once.
TEST_F(Device5172Test, ASaveCutOffByAnUnplugIsFinishedWhenTheKeyboardReturns)
{
    Attach();
    // A reference into the live profiles, so the checks after the second attach see whatever that
    // attach did to the record.
    ProfileRecord& active = profiles().records[0];
    // One edit in each kind of block, so that the cut leaves work both behind and ahead of it.
    active.deviceSettings.settings.brightness = 1;
    active.keyColourMap.colours[20] = 6;
    active.keySlots[8].data = Assignment({0x05, 0x18, 0x00, 0x01}, {0x10B5});
    // Transfers count from 1: GetSettings, BeginWrite, the settings write, then two map writes.
    // The fifth is the second map chunk, so by then the settings have gone out and slot 8 has not.
    emulator.InjectFault({EmulatorFault::Kind::UnplugAtTransfer, 5, 1, 0, 0}); // inside the colour map
    device->ApplyProfile(true, false);
    WaitPumping(20);
    EXPECT_EQ(window.settingsNotTakenNotices, 1);
    // Confirms that the save really was incomplete; otherwise the second attach would have nothing
    // to finish.
    EXPECT_FALSE(KeyboardHoldsBlocksOf(emulator, active));

    // Dropped before the new attach, so that it runs without an injected fault.
    emulator.ClearFaults();
    device->RefreshAttachment(); // takes the unplug
    Attach();
    WaitPumping(20);
    // The keyboard now differs from the profile, yet this must not count as a conflict, because
    // the difference comes from the program's own unfinished save.
    EXPECT_TRUE(window.conflictQuestions.empty());
    // The edits must survive the attach; adopting the keyboard's slots would have lost the
    // assignment of slot 8.
    EXPECT_EQ(active.deviceSettings.settings.brightness, 1);
    EXPECT_EQ(active.keyColourMap.colours[20], 6);
    EXPECT_EQ(active.keySlots[8].data.events[0], 0x10B5);
    EXPECT_TRUE(KeyboardHoldsBlocksOf(emulator, active)) << "the rest of the save went in at the attach";
    EXPECT_TRUE(emulator.StoredSumsValid());

    device->ApplyProfile(true, false); // saving once more
    EXPECT_TRUE(KeyboardHoldsBlocksOf(emulator, active));
    // Still the one notice from the interrupted save: neither finishing it nor saving again may
    // add another.
    EXPECT_EQ(window.settingsNotTakenNotices, 1);
}
