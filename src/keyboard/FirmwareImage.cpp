/*
 * Turns Intel-HEX text or a raw binary into the 64 KiB flash picture and checks it. LoadHexImage
 * chooses the source; text passes line by line through ParseLine and ParseRecord, and the first
 * bad line fails the load. A successful load ends with the 16-bit sum over the whole picture, so
 * the 0xFF fill must come before the data and counts in that sum. ParseFirmwareFileName and
 * CheckFirmwareImage work on their own, on the file name and on the header.
 */
#include "keyboard/FirmwareImage.h"
#include "util/Checksum.h"
#include "util/FileIo.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kMarkers[] = {0x80, 0x08, 0x08, 0x80, 0x01};
constexpr uint8_t kAfterIdentity = 0x02;
constexpr int kRecordOverhead = 5; // count, two address bytes, type, sum
constexpr uint8_t kDataRecord = 0;

constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The value of a hexadecimal digit by character, -1 for any other character.
constexpr std::array<int8_t, 256> kHexValue = [] {
    std::array<int8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = static_cast<int8_t>(HexDigit(static_cast<char>(c)));
    return table;
}();

void ComputeSum(FirmwareImage& image) { image.imageSum = Sum16(0, image.bytes.data(), image.bytes.size()); }

// One record line without its line end.
bool ParseRecord(FirmwareImage& image, const char* line, size_t length)
{
    // A line is a colon and pairs of digits, so its length is odd. The longest, 255 characters,
    // holds 127 bytes, exactly the size of record.
    if (length == 0 || length > fw::kMaxHexLine || line[0] != ':' || (length - 1) % 2 != 0)
        return false;
    uint8_t record[fw::kMaxHexLine / 2];
    const size_t count = (length - 1) / 2;
    for (size_t i = 0; i < count; ++i) {
        const int8_t high = kHexValue[static_cast<uint8_t>(line[1 + 2 * i])];
        const int8_t low = kHexValue[static_cast<uint8_t>(line[2 + 2 * i])];
        if ((high | low) < 0)
            return false;
        record[i] = static_cast<uint8_t>(high << 4 | low);
    }
    // A count byte of 0x10 needs 21 bytes, a line of 43 characters. The minimum is tested first so
    // that record[0] is not read unset for a lone colon.
    if (count < kRecordOverhead || count != size_t(record[0]) + kRecordOverhead)
        return false;
    // The sum byte brings the total to 0 modulo 256: in :00000001FF the bytes 0x01 and 0xFF add up
    // to 0x100.
    if (Sum8(0, record, count) != 0)
        return false;
    // Other types are checked and then ignored. Even an end-of-file record doesn't stop the
    // parser: later lines are still read.
    if (record[3] != kDataRecord)
        return true;
    const size_t address = size_t(record[1]) << 8 | record[2];
    // An end of exactly 0x10000 is allowed, as for 16 bytes at 0xFFF0.
    if (address + record[0] > fw::kPictureSize)
        return false;
    std::memcpy(image.bytes.data() + address, record + 4, record[0]);
    return true;
}

// One line without its line feed; carriage returns in it are dropped.
bool ParseLine(FirmwareImage& image, const char* line, size_t length)
{
    if (!std::memchr(line, '\r', length))
        return ParseRecord(image, line, length);
    std::array<char, fw::kMaxHexLine> kept;
    size_t used = 0;
    for (size_t i = 0; i < length; ++i) {
        if (line[i] == '\r')
            continue;
        if (used == kept.size())
            return false; // longer than a line can be
        kept[used++] = line[i];
    }
    return ParseRecord(image, kept.data(), used);
}

bool HasHexExtension(const QString& name)
{
    return name.size() >= 3 && (name.endsWith(QLatin1String("hex")) || name.endsWith(QLatin1String("HEX")));
}

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// 1 to 4 hexadecimal digits at `at`; advances past them.
int ReadHexField(const QString& text, qsizetype& at)
{
    // At most four digits are taken: 0104 gives 0x0104, and a fifth digit stays unread. Without a
    // digit the result is -1 and the position doesn't move.
    int value = 0;
    int digits = 0;
    while (digits < 4 && at < text.size()) {
        const int d = HexDigit(text[at].toLatin1());
        if (d < 0 || text[at].unicode() > 0x7F)
            break;
        value = value << 4 | d;
        ++digits;
        ++at;
    }
    return digits ? value : -1;
}

// A non-empty run up to (not including) `stop`, then `stop` itself.
bool SkipField(const QString& text, qsizetype& at, QChar stop)
{
    const qsizetype end = text.indexOf(stop, at);
    if (end <= at)
        return false;
    at = end + 1;
    return true;
}

} // namespace

uint16_t FirmwareImage::ImageEnd() const { return ReadLe16(bytes.data() + fw::kHeaderAddress + 4); }

uint32_t FirmwareImage::StoredChecksum() const
{
    const uint8_t* p = bytes.data() + fw::kHeaderAddress;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// On failure the image keeps the records read so far and its old imageSum, so it mustn't be used.
bool ParseHexText(FirmwareImage& image, const char* text, size_t length)
{
    image.bytes.fill(0xFF);
    size_t at = 0;
    while (at < length) {
        const char* line = text + at;
        const auto* feed = static_cast<const char*>(std::memchr(line, '\n', length - at));
        const size_t lineLength = feed ? size_t(feed - line) : length - at;
        if (!ParseLine(image, line, lineLength))
            return false;
        at += lineLength + 1; // a final line feed adds no line
    }
    ComputeSum(image);
    return true;
}

bool LoadHexImage(FirmwareImage& image, const QString& name, const uint8_t* data, size_t length)
{
    if (name.isEmpty() || !HasHexExtension(name))
        return false;
    if (data) {
        // A binary of the full 65536 bytes is refused too; the tail behind a shorter one stays
        // 0xFF.
        if (length == 0 || length >= fw::kPictureSize)
            return false;
        image.bytes.fill(0xFF);
        std::memcpy(image.bytes.data(), data, length);
        ComputeSum(image);
        return true;
    }
    const auto text = ReadWholeFile(name, fw::kMaxHexFileSize);
    return text && ParseHexText(image, text->constData(), static_cast<size_t>(text->size()));
}

bool ParseFirmwareFileName(const QString& identity, const QString& name, int& version, int& sum)
{
    version = -1;
    sum = -1;
    if (name.size() < 4 || name.right(4).compare(QLatin1String(".hex"), Qt::CaseInsensitive) != 0)
        return false;
    // Keeps the dot of the extension, which ends the last number. With identity KB, the name
    // KB-d-1.2-0104-BEEF.hex loses d, 1 and 2 to SkipField and yields version 0x0104 and sum
    // 0xBEEF; without the sum field the result is still true and sum stays -1.
    const QString text = name.left(name.size() - 3);
    const QString prefix = identity + '-';
    if (!text.startsWith(prefix))
        return false;
    qsizetype at = prefix.size();
    if (!SkipField(text, at, '-') || !SkipField(text, at, '.') || !SkipField(text, at, '-'))
        return false;
    version = ReadHexField(text, at);
    if (version < 0)
        return false;
    if (at < text.size() && text[at] == '-') {
        ++at;
        sum = ReadHexField(text, at);
    }
    return true;
}

QByteArray FirmwareVersionText(uint16_t v)
{
    // Each 4-bit digit becomes one character by adding it to '0', so a digit of 10 gives ':' and
    // not a letter.
    const char text[] = {char('0' + ((v >> 12) & 0xF)), char('0' + ((v >> 8) & 0xF)), '.',
                         char('0' + ((v >> 4) & 0xF)), char('0' + (v & 0xF))};
    return QByteArray(text, sizeof text);
}

bool CheckFirmwareImage(const FirmwareImage& image, const QByteArray& identity, uint16_t version)
{
    QByteArray expected(reinterpret_cast<const char*>(kMarkers), sizeof kMarkers);
    expected += identity;
    expected += '\0';
    expected += char(kAfterIdentity);
    expected += FirmwareVersionText(version);
    expected += '\0';
    const uint8_t* at = image.bytes.data() + fw::kMarkerAddress;
    if (fw::kMarkerAddress + size_t(expected.size()) > image.bytes.size() ||
        std::memcmp(at, expected.constData(), size_t(expected.size())) != 0)
        return false;
    const uint16_t end = image.ImageEnd();
    if (end <= fw::kHeaderAddress || end >= fw::kImageEndLimit)
        return false;
    // Starts behind the four checksum bytes, which can't be part of their own sum, and so includes
    // the imageEnd field.
    const size_t first = fw::kHeaderAddress + 4;
    return Sum32(0, image.bytes.data() + first, end - first + 1) == image.StoredChecksum();
}
