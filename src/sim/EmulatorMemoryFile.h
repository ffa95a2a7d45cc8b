#pragma once
// The emulated keyboard's stored memory kept in a file between runs, as a real
// keyboard keeps it in its flash. Layout, little-endian:
//   0   4     "VXKM"
//   4   2     format version, 1
//   6   2     memory length, 2944
//   8   2944  the stored memory as the read command sees it
//   2952 2    CRC-16 (ISO 3309) of bytes 0..2951
// Anything else (short, long, other magic, version or length, bad CRC) is
// damaged, and the keyboard starts with factory contents.
#include "sim/EmulatorProtocol.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

using EmulatorMemory = std::array<uint8_t, emu::kMemorySize>;

// File name inside the program's data folder.
inline constexpr char kEmulatorMemoryFileName[] = "emulatedKeyboard.mem";
constexpr int kEmulatorMemoryFileLength = 8 + emu::kMemorySize + 2;

QByteArray EncodeEmulatorMemory(const EmulatorMemory& memory);
// The memory held by the bytes of a memory file, or nothing when they are damaged.
std::optional<EmulatorMemory> DecodeEmulatorMemory(const QByteArray& bytes);

// Reads and writes the file; the write is crash-safe (temporary file renamed over).
std::optional<EmulatorMemory> LoadEmulatorMemory(const QString& path);
bool SaveEmulatorMemory(const QString& path, const EmulatorMemory& memory);
