#include "sim/FactoryData.h"

#include <cstddef>

// SEAM: these bytes equal the program's profile defaults; they are to be taken
// from the profile record module once it provides them.
std::array<uint8_t, 22> FactorySettings()
{
    return {0x00, 0x00, 0x05, 0x00, 0x01, 0x08, 0x02, 0x00, 0x03, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x02, 0x01, 0x01};
}

std::array<uint8_t, 104> FactoryColourMap()
{
    std::array<uint8_t, 104> map{};
    for (int code : {0x0E, 0x0F, 0x14, 0x1C, 0x1D, 0x25, 0x26, 0x0C, 0x0D, 0x13, 0x1A, 0x3C, 0x0A, 0x0B, 0x12, 0x18})
        map[static_cast<std::size_t>((code & 7) * 13 + (code >> 3))] = 8;
    return map;
}

std::array<uint8_t, 254> FactorySlot()
{
    std::array<uint8_t, 254> slot{};
    slot[0] = 0x07; // Windows function, caption "Button off", no events
    slot[1] = 0x4D;
    slot[2] = 0x01;
    return slot;
}
