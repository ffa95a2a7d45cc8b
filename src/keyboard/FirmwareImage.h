#pragma once
// The firmware image as the boot loader sees it: a 64 KiB picture of the
// keyboard's flash (index = address), loaded from an Intel-HEX file or from
// the built-in image, with the header checks and the firmware file names.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace fw {
constexpr size_t kPictureSize = 0x10000;
constexpr uint16_t kHeaderAddress = 0x8000;   // imageChecksum, then imageEnd
constexpr uint16_t kImageEndLimit = 0xF400;   // imageEnd lies below
constexpr uint16_t kMarkerAddress = 0x8026;
constexpr size_t kMaxHexLine = 255;           // characters, without the line end
constexpr qint64 kMaxHexFileSize = 4 << 20;
} // namespace fw

struct FirmwareImage {
    std::array<uint8_t, fw::kPictureSize> bytes{};
    uint16_t imageSum = 0; // 16-bit sum of all 65536 bytes

    uint16_t ImageEnd() const;
    uint32_t StoredChecksum() const;
};

// Loads the image: from the file `name` when data is null, else from the
// given binary (placed at address 0). The name must end in "hex" or "HEX".
bool LoadHexImage(FirmwareImage& image, const QString& name, const uint8_t* data, size_t length);

// Parses Intel-HEX text into the image (filled with 0xFF first). Any line that
// is not a whole, correctly summed record, or a record reaching past 0xFFFF,
// fails the whole text.
bool ParseHexText(FirmwareImage& image, const char* text, size_t length);

// Reads "<identity>-<date>-<a>.<b>-<version>-<sum>.hex" (extension in any
// case). True when at least the version was read; missing numbers are -1.
bool ParseFirmwareFileName(const QString& identity, const QString& name, int& version, int& sum);

// The header: markers, identity with its zero, 0x02, the version text of
// `version`, imageEnd in range and imageChecksum over 0x8004..imageEnd.
bool CheckFirmwareImage(const FirmwareImage& image, const QByteArray& identity, uint16_t version);

// "01.04" for 0x0104: the version text stored in the header.
QByteArray FirmwareVersionText(uint16_t version);
