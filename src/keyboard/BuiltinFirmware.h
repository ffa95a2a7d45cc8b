#pragma once
// The firmware image built into the program (generated at build time by
// tools/mkfirmware) and its file name, which carries version and image sum.
#include <cstddef>
#include <cstdint>

constexpr size_t kBuiltinFirmwareLength = 59776;
extern const char kBuiltinFirmwareName[];
extern const uint8_t kBuiltinFirmwareImage[kBuiltinFirmwareLength];
