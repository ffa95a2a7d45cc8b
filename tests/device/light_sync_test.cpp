/*
 * Checks how the light-sync record is stored on disk and how it is handed out to devices. The file
 * tests point the program folders at a temporary directory and compare real files with a byte
 * image built by hand. The distribution tests fill the shared device table with recording devices
 * and look at which of them were called. Folders and table are process-wide, so each fixture
 * resets its own in TearDown.
 */
#include "device/DeviceTable.h"
#include "device/LightSync.h"
#include "util/FileIo.h"
#include "support/LightDevice.h"
#include "util/Checksum.h"
#include "util/ProcessState.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>

namespace {

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray DefaultFileBytes()
{
    // The default record byte for byte: effect 1, single colour, brightness 3,
    // speed 3, no device types, colour blue, the nine user colours, checksum.
    QByteArray bytes = QByteArray::fromHex("01000303"
                                           "00000000"
                                           "0000ff00"
                                           "ff000000" "ff7f0000" "ffff0000" "00ff0000" "0000ff00"
                                           "00ffff00" "ff00ff00" "ffffff00" "00000000");
    // The sum starts at 0x5678 and wraps at 16 bits. The cast to uint8_t makes 0xFF count as 255
    // where char is signed. The 48 bytes add up to 0x0E78, which gives 0x64F0, stored as F0 64.
    uint16_t sum = 0x5678;
    for (char byte : bytes)
        sum = uint16_t(sum + uint8_t(byte));
    bytes.append(char(sum & 0xFF));
    bytes.append(char(sum >> 8));
    return bytes;
}

class LightSyncFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString root = dir.path() + u'/';
        SetProgramFolders(root, root + "skins/", root + "config/");
        // The config folder is not created here, so the missing-file test also needs loading to
        // create it.
        path = root + "config/lightSyncData.bin";
    }
    void TearDown() override { SetProgramFolders(QString(), QString(), QString()); }

    QTemporaryDir dir;
    QString path;
};

TEST_F(LightSyncFile, MissingFileGivesTheDefaultRecordWrittenByteForByte)
{
    const LightSyncRecord record = LoadLightSync();
    EXPECT_EQ(ReadAll(path), DefaultFileBytes());
    // The record in memory has to match the file exactly, so the structure may contain no padding.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record), sizeof record), DefaultFileBytes());
}

TEST_F(LightSyncFile, DamagedFilesAreReplacedByDefaults)
{
    QByteArray badSum = DefaultFileBytes();
    badSum[0] = 2; // effect changed without the sum
    QByteArray changedSum = DefaultFileBytes();
    // Byte 49 is the high half of the sum; flipping its lowest bit turns 0x64 into 0x65.
    changedSum[49] = char(changedSum[49] ^ 1);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"49 bytes", DefaultFileBytes().left(49)},
        {"51 bytes", DefaultFileBytes() + QByteArray(1, '\0')},
        {"large", QByteArray(1 << 20, '\x01')},
        {"bad sum", badSum},
        {"sum bytes changed", changedSum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(dir.path() + "/config");
        WriteAll(path, c.bytes);
        (void)TakeDataFileNotices();
        // Notices left by the previous case were taken just above, so the list checked below
        // belongs to this case.
        const LightSyncRecord record = LoadLightSync();
        EXPECT_EQ(record.effect, kSyncBreathe);
        EXPECT_EQ(ReadAll(path), DefaultFileBytes());
        // The damaged original is kept, and the user hears which file it was.
        EXPECT_EQ(ReadAll(DamagedCopyPath(path)), c.bytes);
        EXPECT_EQ(TakeDataFileNotices().replacedFiles, QStringList{path});
    }
}

TEST_F(LightSyncFile, SavedRecordComesBackAndKeepsItsChecksum)
{
    LightSyncRecord record = DefaultLightSyncRecord();
    record.effect = kSyncLightTrails;
    record.colourMode = 1;
    record.brightness = 1;
    record.speed = 2;
    record.deviceTypes = 0x83;
    record.colour = 0x0080FF; // red 255, green 128, blue 0
    record.userColours[2] = 0x123456;
    QDir().mkpath(dir.path() + "/config");
    ASSERT_TRUE(SaveLightSync(record));
    const QByteArray bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 50);
    EXPECT_EQ(uint8_t(bytes[8]), 0xFF);  // red in the low byte
    EXPECT_EQ(uint8_t(bytes[9]), 0x80);
    EXPECT_EQ(uint8_t(bytes[4]), 0x83);
    // The sum covers bytes 0 to 47 and follows them, low byte first.
    EXPECT_EQ(uint16_t(uint8_t(bytes[48]) | uint8_t(bytes[49]) << 8), Sum16(0x5678, bytes.constData(), 48));
    const LightSyncRecord loaded = LoadLightSync();
    // The comparison includes the checksum field, although other fields were changed after the
    // default was built. It holds only if saving also updates the caller's record.
    EXPECT_EQ(std::memcmp(&loaded, &record, sizeof record), 0);
}

TEST(LightSyncParse, RefusesEveryLengthButFifty)
{
    const QByteArray good = DefaultFileBytes();
    LightSyncRecord record{};
    for (int length : {0, 1, 48, 49, 51, 100}) {
        // For 51 and 100 the array grows past the good record; the added bytes do not matter
        // because the length alone must cause the refusal.
        QByteArray bytes = good.left(std::min<int>(length, 50));
        bytes.resize(length);
        EXPECT_FALSE(ParseLightSync(bytes.constData(), size_t(bytes.size()), record)) << length;
    }
    EXPECT_TRUE(ParseLightSync(good.constData(), size_t(good.size()), record));
    // A null pointer is refused even with the right length.
    EXPECT_FALSE(ParseLightSync(nullptr, 50, record));
}

class LightSyncDistribution : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Slots 0 to 3 receive the masks 1, 2, 0 and 6. The tests address them by index, so the
        // table has to be empty beforehand.
        for (unsigned types : {1u /*keyboard*/, 2u /*mouse*/, 0u /*none*/, 6u /*mouse, pad*/})
            deviceTable[size_t(deviceMaxCount++)] = std::make_unique<LightDevice>(types);
    }
    void TearDown() override { DestroyDeviceObjects(); }

    // The cast is unchecked and holds because SetUp puts only LightDevice objects in the table.
    LightDevice& At(int i) { return static_cast<LightDevice&>(*deviceTable[size_t(i)]); }
};

TEST_F(LightSyncDistribution, SwitchingOffTheMouseReachesMouseDevicesOnly)
{
    LightSyncRecord record = DefaultLightSyncRecord();
    record.deviceTypes = 1; // keyboard only: the mouse was switched off
    // The last argument is a bit number, not a mask: 1 selects mask 2, which slots 1 (2) and 3 (6
    // = 4 + 2) contain.
    EXPECT_EQ(DistributeLightSync(&record, false, true, 1), 2);
    EXPECT_TRUE(At(0).calls.empty());
    EXPECT_TRUE(At(2).calls.empty());
    for (int i : {1, 3}) {
        ASSERT_EQ(At(i).calls.size(), 1u);
        // The record no longer names the mouse, so these devices are told to end instead of
        // receiving it.
        EXPECT_FALSE(At(i).calls[0].withRecord);
        EXPECT_FALSE(At(i).calls[0].preview);
    }
}

TEST_F(LightSyncDistribution, EveryTypedDeviceGetsTheRecordOrTheEnd)
{
    LightSyncRecord record = DefaultLightSyncRecord();
    record.deviceTypes = 3; // keyboard and mouse
    // With -1 no single type is selected; slot 2 is skipped because its mask is 0, leaving three
    // devices.
    EXPECT_EQ(DistributeLightSync(&record, true, false, -1), 3);
    EXPECT_TRUE(At(0).calls.at(0).withRecord && At(0).calls.at(0).on);
    EXPECT_TRUE(At(1).calls.at(0).withRecord);
    EXPECT_TRUE(At(2).calls.empty());
    EXPECT_TRUE(At(3).calls.at(0).withRecord); // shares the mouse type
    // The masks combine as 1 | 2 | 0 | 6 = 7.
    EXPECT_EQ(PresentLightSyncTypes(), 7u);

    // Without a record every typed device gets the end call, found as its second entry.
    EXPECT_EQ(DistributeLightSync(nullptr, false, false, -1), 3);
    EXPECT_FALSE(At(0).calls.at(1).withRecord);
    EXPECT_EQ(DistributeLightSync(&record, false, true, 40), 0); // no such type
}

} // namespace
