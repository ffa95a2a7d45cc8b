#pragma once
// Additive checksums of stored and transmitted blocks: each block kind has its
// own start value, and the sum wraps at its width.
#include <cstddef>
#include <cstdint>

namespace checksum {
constexpr uint16_t kKeyboardBlock = 0x8032;
constexpr uint16_t kProfileRecord = 0x8B43;
constexpr uint16_t kMacroLibrary = 0xDBDB;
constexpr uint16_t kMacroFile = 0x9999;
constexpr uint16_t kLightSync = 0x5678;
} // namespace checksum

// 16-bit sum of the bytes (unsigned), starting at start, modulo 65536.
uint16_t Sum16(uint16_t start, const void* data, size_t length);
// 8-bit sum of the bytes, modulo 256 (boot-loader packets, HEX records).
uint8_t Sum8(uint8_t start, const void* data, size_t length);
// 32-bit sum of the bytes, modulo 2^32 (the firmware image).
uint32_t Sum32(uint32_t start, const void* data, size_t length);
