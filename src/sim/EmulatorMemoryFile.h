#pragma once
// The emulated keyboard's stored memory and firmware version kept in a file
// between runs, as a real keyboard keeps them in its flash. Layout,
// little-endian:
//   0   4     "VXKM"
//   4   2     format version, 2 (1: without the firmware version)
//   6   2     memory length, 2944
//   8   2944  the stored memory as the read command sees it
//   2952 2    firmware version (format 2 only; format 1 means the factory version)
//   end-2 2   CRC-16 (ISO 3309) of all bytes before it
// Anything else (short, long, other magic, version or length, bad CRC) is
// damaged, and the keyboard starts with factory contents.
#include "sim/EmulatorProtocol.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

using EmulatorMemory = std::array<uint8_t, emu::kMemorySize>;

// What the keyboard keeps across a power cycle.
struct EmulatorKeptState {
    EmulatorMemory memory{};
    uint16_t firmwareVersion = emu::kDefaultVersion;
    bool operator==(const EmulatorKeptState&) const = default;
};

// File name inside the program's data folder.
inline constexpr char kEmulatorMemoryFileName[] = "emulatedKeyboard.mem";
constexpr int kEmulatorMemoryFileLength = 8 + emu::kMemorySize + 2 + 2;
constexpr int kEmulatorMemoryFileLengthV1 = 8 + emu::kMemorySize + 2;

QByteArray EncodeEmulatorMemory(const EmulatorKeptState& state);
// The state held by the bytes of a memory file, or nothing when they are damaged.
std::optional<EmulatorKeptState> DecodeEmulatorMemory(const QByteArray& bytes);

// Reads and writes the file; the write is crash-safe (temporary file renamed over).
std::optional<EmulatorKeptState> LoadEmulatorMemory(const QString& path);
bool SaveEmulatorMemory(const QString& path, const EmulatorKeptState& state);
