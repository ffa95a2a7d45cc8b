#include "sim/EmulatorMemoryFile.h"
#include "util/FileIo.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

constexpr char kMagic[4] = {'V', 'X', 'K', 'M'};
constexpr uint16_t kFormatVersion = 1;
constexpr int kHeaderLength = 8;
constexpr int kCrcOffset = kHeaderLength + emu::kMemorySize;

uint16_t Le16(const QByteArray& bytes, int at)
{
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

QByteArray EncodeEmulatorMemory(const EmulatorMemory& memory)
{
    QByteArray bytes;
    bytes.reserve(kEmulatorMemoryFileLength);
    bytes.append(kMagic, sizeof kMagic);
    AppendLe16(bytes, kFormatVersion);
    AppendLe16(bytes, static_cast<uint16_t>(emu::kMemorySize));
    bytes.append(reinterpret_cast<const char*>(memory.data()), static_cast<qsizetype>(memory.size()));
    AppendLe16(bytes, Crc(bytes, kCrcOffset));
    return bytes;
}

std::optional<EmulatorMemory> DecodeEmulatorMemory(const QByteArray& bytes)
{
    if (bytes.size() != kEmulatorMemoryFileLength || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    if (Le16(bytes, 4) != kFormatVersion || Le16(bytes, 6) != emu::kMemorySize)
        return std::nullopt;
    if (Le16(bytes, kCrcOffset) != Crc(bytes, kCrcOffset))
        return std::nullopt;
    EmulatorMemory memory{};
    std::memcpy(memory.data(), bytes.constData() + kHeaderLength, memory.size());
    return memory;
}

std::optional<EmulatorMemory> LoadEmulatorMemory(const QString& path)
{
    const auto bytes = ReadWholeFile(path, kEmulatorMemoryFileLength);
    if (!bytes)
        return std::nullopt;
    return DecodeEmulatorMemory(*bytes);
}

bool SaveEmulatorMemory(const QString& path, const EmulatorMemory& memory)
{
    // The data folder may have been removed since the keyboard was plugged in.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return WriteFileAtomic(path, EncodeEmulatorMemory(memory));
}
