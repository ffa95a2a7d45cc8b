#include "sim/FactoryData.h"
#include "keyboard/ProfileRecord.h"

#include <cstring>

namespace {
// The keyboard leaves the factory with the program's profile defaults.
const ProfileRecord& Defaults()
{
    static const ProfileRecord record = [] {
        ProfileRecord r;
        FillProfileDefaults(r, 0);
        return r;
    }();
    return record;
}
} // namespace

std::array<uint8_t, 22> FactorySettings()
{
    std::array<uint8_t, 22> settings{};
    std::memcpy(settings.data(), &Defaults().deviceSettings.settings, settings.size());
    return settings;
}

std::array<uint8_t, 104> FactoryColourMap()
{
    std::array<uint8_t, 104> map{};
    std::memcpy(map.data(), Defaults().keyColourMap.colours, map.size());
    return map;
}

std::array<uint8_t, 254> FactorySlot()
{
    std::array<uint8_t, 254> slot{};
    std::memcpy(slot.data(), &Defaults().keySlots[0].data, slot.size());
    return slot;
}
