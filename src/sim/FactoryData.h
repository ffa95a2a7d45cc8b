#pragma once
// The data the keyboard leaves the factory with (and returns to on reset).
#include <array>
#include <cstdint>

std::array<uint8_t, 22> FactorySettings();
std::array<uint8_t, 104> FactoryColourMap();
std::array<uint8_t, 254> FactorySlot();
