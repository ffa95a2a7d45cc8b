#pragma once
// The common lighting that every attached lighting device of the family takes
// part in: the record, its file lightSyncData.bin, and handing it to the
// device objects.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kUserColourCount = 9;
constexpr int kLightSyncTypeCount = 8; // keyboard, mouse, mouse pad, headset, speaker, chassis, fan, hub
constexpr uint32_t kNoUserColour = 0xFFFFFFFF;

enum LightSyncEffect : uint8_t {
    kSyncAllLight = 0,
    kSyncBreathe = 1,
    kSyncColorfulCycle = 2,
    kSyncLightTrails = 3,
};
constexpr int kLightSyncEffectCount = 4;

#pragma pack(push, 1)
struct LightSyncRecord {
    uint8_t effect;
    uint8_t colourMode; // 1 multi-colour, 0 single colour
    uint8_t brightness; // 0..3
    uint8_t speed;      // 0..3
    uint32_t deviceTypes;
    uint32_t colour; // red in bits 0..7
    std::array<uint32_t, kUserColourCount> userColours;
    uint16_t checksum;
};
#pragma pack(pop)

static_assert(sizeof(LightSyncRecord) == 50);
static_assert(offsetof(LightSyncRecord, effect) == 0);
static_assert(offsetof(LightSyncRecord, colourMode) == 1);
static_assert(offsetof(LightSyncRecord, brightness) == 2);
static_assert(offsetof(LightSyncRecord, speed) == 3);
static_assert(offsetof(LightSyncRecord, deviceTypes) == 4);
static_assert(offsetof(LightSyncRecord, colour) == 8);
static_assert(offsetof(LightSyncRecord, userColours) == 12);
static_assert(offsetof(LightSyncRecord, checksum) == 48);

inline const QString kLightSyncFileName = QStringLiteral("lightSyncData.bin");

LightSyncRecord DefaultLightSyncRecord();
// The checksum over the 48 data bytes.
uint16_t LightSyncChecksum(const LightSyncRecord& record);
// Whether the colour controls take no part: multi-colour mode or the colour cycle.
bool LightSyncUsesColour(const LightSyncRecord& record);

// configDir + lightSyncData.bin. A missing file, one of another size or with a
// bad sum gives the default record, which is written back at once.
LightSyncRecord LoadLightSync();
LightSyncRecord LoadLightSyncFrom(const QString& path);
// Sets the checksum and writes the 50 bytes atomically.
bool SaveLightSync(LightSyncRecord& record);
bool SaveLightSyncTo(const QString& path, LightSyncRecord& record);
// Parses 50 bytes; false for any other length or a bad sum.
bool ParseLightSync(const void* data, size_t length, LightSyncRecord& record);

// Gives the record to every available device object that takes part in light
// sync. type -1: every device with a non-empty type set qualifies; otherwise
// only devices whose set holds that type. A qualifying device whose set shares
// no type with the record's set (or a null record) gets (null, false, false).
// Returns the number of devices that qualified.
int DistributeLightSync(const LightSyncRecord* record, bool on, bool preview, int type);
// The union of the types of every available device that takes part.
unsigned PresentLightSyncTypes();
