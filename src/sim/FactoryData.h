#pragma once
// The contents the keyboard leaves the factory with and returns to on reset.
#include "sim/EmulatorProtocol.h"

#include <array>
#include <cstdint>

std::array<uint8_t, emu::kSettingsLength> FactorySettings();
std::array<uint8_t, emu::kColourMapLength> FactoryColourMap();
// Every macro key starts switched off.
std::array<uint8_t, emu::kSlotLength> FactorySlot();
