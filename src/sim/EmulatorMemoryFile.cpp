/*
 * Turns the keyboard's kept state into the bytes of a memory file and back, and reads and writes
 * that file. Saving encodes the whole state before the file is written; loading passes the bytes
 * it read to the decoder. The decoder checks length, magic, format, memory length and checksum
 * before it copies anything out, so a caller gets a complete state or nothing.
 */
#include "sim/EmulatorMemoryFile.h"
#include "util/FileIo.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

constexpr char kMagic[4] = {'V', 'X', 'K', 'M'};
constexpr uint16_t kFormatVersion = 2;
constexpr uint16_t kFormatWithoutFirmwareVersion = 1;
constexpr int kHeaderLength = 8;
constexpr int kFirmwareVersionOffset = kHeaderLength + emu::kMemorySize;

uint16_t Le16(const QByteArray& bytes, int at)
{
    // The casts matter where char is signed: the memory length 2944 is stored as 80 0B, and a
    // sign-extended 80 would give FF80 instead of 0B80.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

void AppendLe16(QByteArray& bytes, uint16_t value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}

uint16_t Crc(const QByteArray& bytes, int length)
{
    return qChecksum(QByteArrayView(bytes.constData(), length), Qt::ChecksumIso3309);
}

} // namespace

QByteArray EncodeEmulatorMemory(const EmulatorKeptState& state)
{
    QByteArray bytes;
    bytes.reserve(kEmulatorMemoryFileLength);
    bytes.append(kMagic, sizeof kMagic);
    AppendLe16(bytes, kFormatVersion);
    AppendLe16(bytes, static_cast<uint16_t>(emu::kMemorySize));
    bytes.append(reinterpret_cast<const char*>(state.memory.data()), static_cast<qsizetype>(state.memory.size()));
    AppendLe16(bytes, state.firmwareVersion);
    AppendLe16(bytes, Crc(bytes, int(bytes.size())));
    return bytes;
}

std::optional<EmulatorKeptState> DecodeEmulatorMemory(const QByteArray& bytes)
{
    // Files written before the firmware version was kept are one field shorter.
    const int length = int(bytes.size());
    // The length picks the format: 2954 bytes must carry version 1 and 2956 bytes version 2, so a
    // file whose length and version field disagree is refused.
    const uint16_t expectedFormat = length == kEmulatorMemoryFileLengthV1 ? kFormatWithoutFirmwareVersion : kFormatVersion;
    if ((length != kEmulatorMemoryFileLength && length != kEmulatorMemoryFileLengthV1) ||
        std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    if (Le16(bytes, 4) != expectedFormat || Le16(bytes, 6) != emu::kMemorySize)
        return std::nullopt;
    const int crcOffset = length - 2;
    if (Le16(bytes, crcOffset) != Crc(bytes, crcOffset))
        return std::nullopt;
    EmulatorKeptState state;
    std::memcpy(state.memory.data(), bytes.constData() + kHeaderLength, state.memory.size());
    // A format 1 file leaves firmwareVersion at the default the struct was built with.
    if (expectedFormat == kFormatVersion)
        state.firmwareVersion = Le16(bytes, kFirmwareVersionOffset);
    return state;
}

std::optional<EmulatorKeptState> LoadEmulatorMemory(const QString& path)
{
    const auto bytes = ReadWholeFile(path, kEmulatorMemoryFileLength);
    if (!bytes)
        return std::nullopt;
    return DecodeEmulatorMemory(*bytes);
}

bool SaveEmulatorMemory(const QString& path, const EmulatorKeptState& state)
{
    // The data folder may have been removed since the keyboard was plugged in.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return WriteFileAtomic(path, EncodeEmulatorMemory(state));
}
