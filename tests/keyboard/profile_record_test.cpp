// The profile record's defaults and sums.
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileRecord.h"
#include "keyboard/profile_test_support.h"
#include "util/Checksum.h"

#include <cstring>

using ProfileDefaults = ProfileFolderTest;

// Pins the byte layout of a default profile and the way its sums depend on each other. The fixture
// gives all records their defaults before each test, and the tests then change fields and check
// which sums still hold. Blocks carry their own sums, slotImages repeat the assignments in
// keySlots, and the record sum covers all of these, so it has to be renewed last.
TEST_F(ProfileDefaults, SettingsMapSlotsAndNames)
{
    // Compared byte by byte, so moving, resizing or reordering a field of the settings block shows
    // up here even if the named values stay the same.
    const uint8_t expectedSettings[22] = {0x00, 0x00, 0x05, 0x00, 0x01, 0x08, 0x02, 0x00, 0x03, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x02, 0x01, 0x01};
    for (int i = 0; i < kProfileCount; ++i) {
        SCOPED_TRACE(i);
        const ProfileRecord& r = profiles.records[i];
        EXPECT_EQ(std::memcmp(&r.deviceSettings.settings, expectedSettings, 22), 0);
        EXPECT_EQ(uint16_t(r.deviceSettings.blockSum), Sum16(0x8032, expectedSettings, 22));
        EXPECT_EQ(r.profileName.Text(), QStringLiteral("PROFILE%1").arg(i + 1));
        EXPECT_EQ(r.profileName.At(20), 0); // code unit at offset 40
        EXPECT_TRUE(r.programPath.IsEmpty());
        EXPECT_EQ(int(r.repeatDelay), 1);
        EXPECT_EQ(int(r.repeatRate), 31);
        EXPECT_EQ(r.userColour, 0);
        EXPECT_TRUE(HasValidRecordSum(r));
        for (int k = 0; k < kKeySlotCount; ++k) {
            const uint8_t* slot = reinterpret_cast<const uint8_t*>(&r.keySlots[k]);
            // 46 zero bytes, four set bytes and 250 zero bytes make up the 300 bytes of a slot, so
            // no byte is left unchecked.
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(slot), 46), QByteArray(46, '\0'));
            EXPECT_EQ(slot[46], 0x07);
            EXPECT_EQ(slot[47], 0x4D);
            EXPECT_EQ(slot[48], 0x01);
            EXPECT_EQ(slot[49], 0x00);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(slot) + 50, 250), QByteArray(250, '\0'));
            // The image repeats the 254 bytes of assignment data; the rest of the slot is not part
            // of it.
            EXPECT_EQ(std::memcmp(&r.slotImages[k].data, &r.keySlots[k].data, 254), 0);
            EXPECT_TRUE(HasValidBlockSum(r.slotImages[k]));
        }
    }
}

TEST_F(ProfileDefaults, ColourMapLightsTheSixteenKeys)
{
    const int lit[] = {0x0E, 0x0F, 0x14, 0x1C, 0x1D, 0x25, 0x26, 0x0C, 0x0D, 0x13, 0x1A, 0x3C, 0x0A, 0x0B, 0x12, 0x18};
    const KeyColourMapBlock& map = profiles.records[0].keyColourMap;
    int litCount = 0;
    for (int i = 0; i < kKeyColourMapSize; ++i)
        litCount += map.colours[i] != 0;
    // Together with the loop below this proves that no other key is lit: 16 cells are not zero,
    // and 16 different codes are each found at their place.
    EXPECT_EQ(litCount, 16);
    // The low three bits of a code choose the row and the remaining bits the column, with 13
    // columns to a row. For 0x1C that is row 4, column 3, so index 4 * 13 + 3 = 55.
    for (int code : lit)
        EXPECT_EQ(map.colours[(code & 7) * 13 + (code >> 3)], 8) << code;
    // 0x0E: column 1, row 6.
    EXPECT_EQ(map.colours[6 * 13 + 1], 8);
    EXPECT_TRUE(HasValidBlockSum(map));
}

TEST_F(ProfileDefaults, IndexRules)
{
    profiles.records[2].repeatRate = 5;
    profiles.records[4].repeatRate = 5;
    // Index 5 is one past the last record and must be ignored; below, 2 resets that record alone
    // and -1 resets them all.
    profiles.SetProfileDefaults(5); // nothing
    EXPECT_EQ(int(profiles.records[4].repeatRate), 5);
    profiles.SetProfileDefaults(2);
    EXPECT_EQ(profiles.records[2].repeatRate, 31);
    EXPECT_EQ(int(profiles.records[4].repeatRate), 5);
    profiles.SetProfileDefaults(-1);
    EXPECT_EQ(int(profiles.records[4].repeatRate), 31);
}

TEST(ProfileSums, RecordSumCoversEverythingButItself)
{
    ProfileRecord record;
    std::memset(&record, 0, sizeof record);
    // With every byte zero, the sum is just its starting value.
    EXPECT_EQ(ComputeRecordSum(record), 0x8B43);
    record.userColour = 0xFF;         // last summed byte
    record.profileName.SetAt(0, 0x0101);
    // The text unit 0x0101 is two bytes of 1 and adds 2 in either byte order, so the sum is 0x8B43
    // + 0xFF + 2 = 0x8C44.
    EXPECT_EQ(ComputeRecordSum(record), (0x8B43 + 0xFF + 2) & 0xFFFF);
    UpdateRecordSum(record);
    EXPECT_TRUE(HasValidRecordSum(record));
    // Flipping the lowest bit of one byte moves the sum by one, up or down, which is enough to be
    // noticed.
    reinterpret_cast<uint8_t*>(&record)[27000] ^= 1;
    EXPECT_FALSE(HasValidRecordSum(record));
}

TEST_F(ProfileDefaults, RefreshSumsRebuildsEveryBlock)
{
    ProfileRecord& r = profiles.records[3];
    r.deviceSettings.settings.brightness = 1;
    r.keyColourMap.colours[0] = 5;
    r.keySlots[4].data = FindMenuItem("NextTrack")->assignment;
    // Shows that the edits really made the sums stale; otherwise the checks after RefreshSums
    // would prove nothing.
    ASSERT_FALSE(HasValidBlockSum(r.deviceSettings));
    ASSERT_FALSE(HasValidRecordSum(r));

    profiles.RefreshSums();
    EXPECT_TRUE(HasValidBlockSum(r.deviceSettings));
    EXPECT_TRUE(HasValidBlockSum(r.keyColourMap));
    // The edit touched only keySlots, so RefreshSums must also copy the assignment into its image,
    // and do so before summing the image and the record.
    EXPECT_EQ(std::memcmp(&r.slotImages[4].data, &r.keySlots[4].data, 254), 0);
    EXPECT_TRUE(HasValidBlockSum(r.slotImages[4]));
    EXPECT_TRUE(HasValidRecordSum(r));
}
