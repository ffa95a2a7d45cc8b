#include "sim/FactoryData.h"

#include <algorithm>

using namespace emu;

std::array<uint8_t, kSettingsLength> FactorySettings()
{
    // Game mode off, brightness 5, white, speed 2, flow by direction, side
    // lights streaming, full rollover; bytes 17, 19 and 21 as the factory left them.
    return {0x00, 0x00, 0x05, 0x00, 0x01, 0x08, 0x02, 0x00, 0x03, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x02, 0x01, 0x01};
}

std::array<uint8_t, kColourMapLength> FactoryColourMap()
{
    // The user lighting starts with these keys lit white (colour 7, stored as 8).
    constexpr uint8_t kLitKeys[] = {0x0E, 0x0F, 0x14, 0x1C, 0x1D, 0x25, 0x26, 0x0C,
                                    0x0D, 0x13, 0x1A, 0x3C, 0x0A, 0x0B, 0x12, 0x18};
    std::array<uint8_t, kColourMapLength> map{};
    for (uint8_t code : kLitKeys)
        map[static_cast<size_t>(ColourMapOffset(code))] = 8;
    return map;
}

std::array<uint8_t, kSlotLength> FactorySlot()
{
    std::array<uint8_t, kSlotLength> slot{};
    constexpr uint8_t kButtonOff[] = {0x07, 0x4D, 0x01, 0x00};
    std::copy(std::begin(kButtonOff), std::end(kButtonOff), slot.begin());
    return slot;
}
