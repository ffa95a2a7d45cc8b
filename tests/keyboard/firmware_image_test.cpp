// The firmware image: the Intel-HEX reader, the built-in image, firmware file
// names and the header check.
#include "firmware_test_support.h"
#include "keyboard/BuiltinFirmware.h"
#include "keyboard/FirmwareImage.h"
#include "util/Checksum.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace fwtest;

// Checks the path from firmware text or bytes to an accepted image, without a device. HEX text or
// a memory block is turned into a picture of the whole address space plus a 16-bit sum over it;
// the file name yields a version and a sum; the header check compares the picture with an identity
// and a version. The tests build their own images and share no state, and the last one runs all
// three stages on the built-in image.
bool Parse(FirmwareImage& image, const QByteArray& text) { return ParseHexText(image, text.constData(), size_t(text.size())); }

struct HexCase {
    const char* what;
    QByteArray text;
    bool accepted;
};

TEST(HexReader, AcceptsWellFormedFilesAndRejectsEveryMalformedOne)
{
    const uint8_t four[] = {0x11, 0x22, 0x33, 0x44};
    // A data record without an end record after it is already a complete text; several accepted
    // cases below rely on that.
    const QByteArray good = HexRecord(0, 0x1000, four, 4);
    const QByteArray end = HexRecord(1, 0, nullptr, 0);
    QByteArray badSum = good;
    // Replaces the last digit of the record sum by one that is sure to differ.
    badSum[badSum.size() - 1] = badSum.back() == '0' ? '1' : '0';
    QByteArray nonHex = good;
    // After the colon come two digits of count, four of address and two of type, so index 10 is
    // the second digit of the first data byte.
    nonHex[10] = 'G';
    // 122 data bytes plus count, two address bytes, type and sum make 127 bytes, and 1 + 2 * 127 =
    // 255 characters.
    const uint8_t line127[122] = {};
    const QByteArray longest = HexRecord(0, 0x2000, line127, 122); // 255 characters
    QByteArray tooLong = longest;
    tooLong.insert(1, "00"); // 257 characters, count no longer matches
    const QByteArray tooLongRecord = QByteArray(":") + QByteArray(300, '0');
    // Carriage returns are dropped wherever they stand and do not count towards the line length,
    // so a line holding only one is an empty line and is rejected. In the row with the count too
    // large, the sum is right (0x10 + 0xAA + 0x46 = 0x100), which leaves the count as the reason:
    // it announces 16 data bytes and one follows. Four bytes at 0xFFFE would end at 0x10001.
    const std::vector<HexCase> cases = {
        {"records with LF", good + "\n" + end + "\n", true},
        {"records with CRLF", good + "\r\n" + end + "\r\n", true},
        {"last line without line feed", good + "\n" + end, true},
        {"lower-case digits", good.toLower() + "\n", true},
        {"other record types are skipped", HexRecord(4, 0, four, 2) + "\n" + good + "\n", true},
        {"a line of 255 characters", longest + "\n", true},
        {"a carriage return inside a line is dropped", good.left(9) + "\r" + good.mid(9) + "\r\n", true},
        {"255 characters and carriage returns", "\r" + longest + "\r\r\n", true},
        {"empty text", "", true},
        {"wrong record sum", badSum + "\n" + end + "\n", false},
        {"non-hex digit", nonHex + "\n", false},
        {"missing second digit", good.left(good.size() - 1) + "\n", false},
        {"empty line between records", good + "\n\n" + end + "\n", false},
        {"a line of only a carriage return", good + "\r\n\r\n" + end + "\r\n", false},
        {"256 characters and a carriage return", tooLong + "\r\n", false},
        {"line without colon", good.mid(1) + "\n", false},
        {"line of 256 characters or more", tooLong + "\n", false},
        {"overlong line", tooLongRecord + "\n", false},
        {"count larger than the line", ":10000000AA46\n", false},
        {"record shorter than its frame", ":0000\n", false},
        {"record reaching past 0xFFFF", HexRecord(0, 0xFFFE, four, 4) + "\n", false},
    };
    for (const auto& c : cases) {
        FirmwareImage image;
        EXPECT_EQ(Parse(image, c.text), c.accepted) << c.what;
    }
}

TEST(HexReader, PlacesDataAtItsAddressOverErasedBytesAndSumsTheWholePicture)
{
    const uint8_t data[] = {0x01, 0x02, 0x03};
    const uint8_t last[] = {0xAB};
    FirmwareImage image;
    // Starts from zeros, so the 0xFF bytes found below must have been written by the parser.
    image.bytes.fill(0);
    ASSERT_TRUE(Parse(image, HexRecord(0, 0x8000, data, 3) + "\n" + HexRecord(0, 0xFFFF, last, 1) + "\n"));
    EXPECT_EQ(image.bytes[0x7FFF], 0xFF);
    EXPECT_EQ(image.bytes[0x8000], 0x01);
    EXPECT_EQ(image.bytes[0x8002], 0x03);
    EXPECT_EQ(image.bytes[0x8003], 0xFF);
    // The last address is still valid; only a record running beyond it is refused.
    EXPECT_EQ(image.bytes[0xFFFF], 0xAB);
    // 65532 erased bytes and the four written ones.
    EXPECT_EQ(image.imageSum, uint16_t(65532u * 0xFF + 1 + 2 + 3 + 0xAB));
}

TEST(HexReader, LoadsFilesByNameAndTheBuiltInImageFromMemory)
{
    QTemporaryDir dir;
    const auto bytes = MakeImage(0x8400, 0x0110);
    const QByteArray text = ToHex(bytes, 0x8000, 32, "\r\n");
    const auto write = [&](const QString& name) {
        QFile file(dir.path() + '/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    FirmwareImage fromFile;
    EXPECT_TRUE(LoadHexImage(fromFile, write("a.hex"), nullptr, 0));
    EXPECT_TRUE(LoadHexImage(fromFile, write("b.HEX"), nullptr, 0));
    // The loader takes the extension in all lower or all upper case only, whereas
    // ParseFirmwareFileName below also accepts ".Hex".
    EXPECT_FALSE(LoadHexImage(fromFile, write("c.Hex"), nullptr, 0));
    EXPECT_FALSE(LoadHexImage(fromFile, dir.path() + "/missing.hex", nullptr, 0));

    FirmwareImage fromMemory;
    ASSERT_TRUE(LoadHexImage(fromMemory, "x.hex", bytes.data(), bytes.size()));
    // The two failed loads before this left the picture from b.HEX in place. Both routes have to
    // give the same picture, erased bytes included.
    EXPECT_EQ(fromMemory.bytes, fromFile.bytes);
    EXPECT_EQ(fromMemory.imageSum, fromFile.imageSum);
    // A length of zero is refused, and so is one equal to the whole picture. An empty name is
    // refused even when the bytes are supplied.
    EXPECT_FALSE(LoadHexImage(fromMemory, "x.hex", bytes.data(), 0));
    std::vector<uint8_t> whole(fw::kPictureSize, 0);
    EXPECT_FALSE(LoadHexImage(fromMemory, "x.hex", whole.data(), whole.size()));
    EXPECT_FALSE(LoadHexImage(fromMemory, "", bytes.data(), bytes.size()));
}

TEST(FirmwareFileName, ReadsVersionAndSumFromTheNamePattern)
{
    struct Case {
        const char* name;
        bool parsed;
        int version;
        int sum;
    } cases[] = {
        {"QN-5172-PX3316C-200317-1.00-0104-01EB.hex", true, 0x0104, 0x01EB},
        {"QN-5172-PX3316C-200317-1.00-0104-01EB.HEX", true, 0x0104, 0x01EB},
        {"QN-5172-PX3316C-200317-1.00-0104-01eb.Hex", true, 0x0104, 0x01EB},
        {"QN-5172-PX3316C-2003-x.y-12-ab.hex", true, 0x12, 0xAB},
        {"QN-5172-PX3316C-200317-1.00-0104.hex", true, 0x0104, -1},
        {"QN-5172-PX3316C-200317-1.00-0104-.hex", true, 0x0104, -1},
        {"QN-5172-PX3316C-200317-1.00-XY04-01EB.hex", false, -1, -1},
        {"QN-5172-PX3316C-200317-1.00-0104-01EB.bin", false, -1, -1},
        {"QN-5172-PX3316C--1.00-0104-01EB.hex", false, -1, -1},
        {"QN-5172-PX3316C-200317-100-0104-01EB.hex", false, -1, -1},
        {"QN-5172-PX9999C-200317-1.00-0104-01EB.hex", false, -1, -1},
        {"qn-5172-px3316c-200317-1.00-0104-01EB.hex", false, -1, -1},
        {".hex", false, -1, -1},
    };
    for (const auto& c : cases) {
        // Starts from 7, a value no row expects, to prove that both results are written even when
        // the name is rejected.
        int version = 7;
        int sum = 7;
        // Version and sum are read as hex. A missing sum gives -1 and the name still parses, while
        // a bad version rejects the name and sets both to -1. The identity is case-sensitive, the
        // extension is not.
        EXPECT_EQ(ParseFirmwareFileName("QN-5172-PX3316C", c.name, version, sum), c.parsed) << c.name;
        EXPECT_EQ(version, c.version) << c.name;
        EXPECT_EQ(sum, c.sum) << c.name;
    }
}

TEST(FirmwareHeader, AcceptsAMatchingHeaderAndRejectsEachDeviation)
{
    const auto good = MakeImage(0x8400, 0x0110);
    FirmwareImage image;
    ASSERT_TRUE(LoadHexImage(image, "x.hex", good.data(), good.size()));
    EXPECT_TRUE(CheckFirmwareImage(image, "QN-5172-PX3316C", 0x0110));
    EXPECT_FALSE(CheckFirmwareImage(image, "QN-5172-PX3316C", 0x0111));
    // The expected identity is a prefix of the stored one here, so matching only the beginning is
    // not enough.
    EXPECT_FALSE(CheckFirmwareImage(image, "QN-5172-PX3316", 0x0110));

    // Works on a copy, so each call differs from the good image in exactly one byte.
    const auto changed = [&](size_t at, uint8_t value) {
        FirmwareImage copy = image;
        copy.bytes[at] = value;
        return CheckFirmwareImage(copy, "QN-5172-PX3316C", 0x0110);
    };
    EXPECT_FALSE(changed(0x8026, 0x81)) << "marker";
    EXPECT_FALSE(changed(0x803B, 0x03)) << "byte after the identity";
    EXPECT_FALSE(changed(0x8041, 'x')) << "zero after the version text";
    EXPECT_FALSE(changed(0x8300, uint8_t(image.bytes[0x8300] + 1))) << "body under the checksum";
    EXPECT_FALSE(changed(0x8000, uint8_t(image.bytes[0x8000] + 1))) << "stored checksum";
    // imageEnd is inclusive: 0x8400 is the last summed byte and 0x8401 the first one outside.
    EXPECT_TRUE(changed(0x8401, 0x00)) << "a byte past imageEnd is not summed";

    // Ends at or below the header start, or as high as 0xF400, must be refused even when the
    // checksum fits.
    for (uint16_t end : {0x8000, 0xF400, 0x7000}) {
        const auto other = MakeImage(0xF3FF, 0x0110);
        FirmwareImage copy;
        ASSERT_TRUE(LoadHexImage(copy, "x.hex", other.data(), other.size()));
        copy.bytes[0x8004] = uint8_t(end);
        copy.bytes[0x8005] = uint8_t(end >> 8);
        // The sum starts behind the four checksum bytes and includes the end field, so the new end
        // has to be stored first. For 0x7000 the difference would be negative and turn into a huge
        // size; the maximum keeps the length at 1. For 0xF400 it is 0x73FD bytes.
        uint32_t sum = Sum32(0, copy.bytes.data() + 0x8004, size_t(std::max<int>(end, 0x8004)) - 0x8004 + 1);
        for (int i = 0; i < 4; ++i)
            copy.bytes[0x8000 + i] = uint8_t(sum >> (8 * i));
        EXPECT_FALSE(CheckFirmwareImage(copy, "QN-5172-PX3316C", 0x0110)) << std::hex << end;
    }
}

TEST(BuiltinFirmware, NameCarriesTheImageVersionAndSum)
{
    FirmwareImage image;
    ASSERT_TRUE(LoadHexImage(image, kBuiltinFirmwareName, kBuiltinFirmwareImage, kBuiltinFirmwareLength));
    int version = -1;
    int sum = -1;
    ASSERT_TRUE(ParseFirmwareFileName("QN-5172-PX3316C", kBuiltinFirmwareName, version, sum));
    // Ties the name to the bytes: replacing the built-in image means changing its name as well.
    EXPECT_EQ(sum, image.imageSum);
    EXPECT_GE(version, 0x0100);
    EXPECT_LE(version, 0x0199);
    EXPECT_TRUE(CheckFirmwareImage(image, "QN-5172-PX3316C", uint16_t(version)));
    // The loader region below the header stays erased.
    EXPECT_TRUE(std::all_of(image.bytes.begin(), image.bytes.begin() + 0x8000, [](uint8_t b) { return b == 0xFF; }));
}

} // namespace
