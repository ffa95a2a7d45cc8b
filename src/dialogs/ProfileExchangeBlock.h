#pragma once
// The block the profile manager dialog works on: the selected profile and the
// five profiles' names and program paths, copied from and back to the
// current device's profile data.
#include <cstddef>
#include <cstdint>

constexpr int kExchangeProfiles = 5;
constexpr int kExchangeNameUnits = 21;
constexpr int kExchangePathUnits = 521;

#pragma pack(push, 1)
struct ProfileExchangeBlock {
    int32_t selected;
    char16_t names[kExchangeProfiles][kExchangeNameUnits];
    char16_t paths[kExchangeProfiles][kExchangePathUnits];
};
#pragma pack(pop)

static_assert(sizeof(ProfileExchangeBlock) == 5424);
static_assert(offsetof(ProfileExchangeBlock, names) == 4);
static_assert(offsetof(ProfileExchangeBlock, paths) == 214);
