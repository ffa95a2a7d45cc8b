#pragma once
// Caption colours the windows use, as 0x00BBGGRR values (red in the low byte).
#include <cstdint>

namespace skin_colour {
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSilver = 0xC0C0C0;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kDarkGrey = 0x4B4B4B;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kYellow = 0x00FFFF;
} // namespace skin_colour
