#pragma once
// The profile record of one of the keyboard's five profiles, and the blocks
// that the keyboard itself stores: settings at address 0, the key colour map
// at 256 and the ten key slots at 384. All packed and little-endian.
#include "macro/MacroRecord.h"
#include "macro/Utf16Field.h"
#include "texts/TextId.h"

#include <cstddef>
#include <cstdint>

constexpr int kKeySlotCount = 10;
constexpr int kProfileNameUnits = 20;  // plus terminator
constexpr int kPathUnits = 520;        // plus terminator
constexpr int kKeyColourMapSize = 104; // 8 rows x 13 columns
constexpr int kKeyMatrixRows = 8;
constexpr int kKeyMatrixColumns = 13;

// Keyboard memory addresses of the stored blocks.
constexpr int kSettingsAddress = 0;
constexpr int kColourMapAddress = 256;
constexpr int kSlotsAddress = 384;
constexpr int kSlotImageSize = 256;

// gameOptions bits.
constexpr uint8_t kGameNoShiftTab = 0x01;
constexpr uint8_t kGameNoAltTab = 0x02;
constexpr uint8_t kGameNoAltF4 = 0x04;
constexpr uint8_t kGameSwapWasd = 0x40;

#pragma pack(push, 1)

struct DeviceSettings {
    uint8_t gameMode;        // 1 = on
    uint8_t gameOptions;     // kGame* bits
    uint8_t brightness;      // 0..5
    uint8_t reserved3;
    uint8_t lightingTouched; // brightness or speed changed in the program
    uint8_t effectColour;    // basic colour 0..8
    uint8_t effectSpeed;     // 0..5
    uint8_t reserved7;
    uint8_t effectGroup;     // 0..5
    uint8_t groupVariant[6]; // per group, variant 0..2
    uint8_t userMode;        // 1 = per-key colours instead of the effect
    uint8_t userMapIndex;    // always 0 on this keyboard
    uint8_t reserved17;
    uint8_t sideEffect;      // 0..11
    uint8_t reserved19;
    uint8_t rolloverMode;    // 0 = 16-key, 1 = N-key
    uint8_t reserved21;
};

// DeviceSettings and their blockSum: keyboard address 0, 24 bytes.
struct SettingsBlock {
    DeviceSettings settings;
    uint16_t blockSum;
};

// Per-key colours (0 unlit, 1..8 basic colour 0..7) and their blockSum:
// keyboard address 256, 106 bytes. Matrix code c is at (c & 7) * 13 + (c >> 3).
struct KeyColourMapBlock {
    uint8_t colours[kKeyColourMapSize];
    uint16_t blockSum;
};

// A key slot as the keyboard stores it: its AssignmentData and their blockSum.
struct SlotImage {
    AssignmentData data;
    uint16_t blockSum;
};

struct ProfileRecord {
    Utf16Field<kProfileNameUnits + 1> profileName;
    Utf16Field<kPathUnits + 1> programPath;      // program that selects this profile
    MacroRecord keySlots[kKeySlotCount];          // assignment of G1..G10
    Utf16Field<kPathUnits + 1> launchPaths[kKeySlotCount];
    Utf16Field<kPathUnits + 1> sendTexts[kKeySlotCount];
    SlotImage slotImages[kKeySlotCount];          // derived from keySlots
    SettingsBlock deviceSettings;
    KeyColourMapBlock keyColourMap;               // map and keyColourMapSum
    int32_t repeatDelay;                          // Windows repeat delay 0..3
    int32_t repeatRate;                           // Windows repeat speed 0..31
    uint8_t userColour;                           // basic colour 0..8 for painting
    uint16_t recordSum;                           // over bytes 0..27622

    // Named edits. Each keeps the sums right: those of the stored block it
    // changes (settings, colour map, a slot image) and the record sum.
    void SetEffect(int group, int variant); // leaves user mode
    void SetSideEffect(int sideEffect);
    void SetUserMode(bool on);
    void SetEffectColour(int colour);
    // Brightness and speed also note that the program touched the lighting.
    void SetBrightness(int level);
    void SetEffectSpeed(int speed);
    void SetRolloverMode(bool nKey);
    void SetGameMode(bool on);
    void SetGameOption(uint8_t option, bool on);
    // The settings as the keyboard reported them.
    void TakeSettings(const DeviceSettings& settings);
    void SetPaintColour(int colour);
    // A key's colour by its matrix code: 0 unlit, 1..8 basic colour 0..7;
    // other values are stored as unlit, codes outside the map's 8 x 13 are ignored.
    void SetKeyColour(int matrixCode, int value);
    int KeyColour(int matrixCode) const;
    void SetRepeatDelay(int delay);
    void SetRepeatRate(int rate);
    // Key slot `key` (0..9) and its slot image.
    void SetKeySlot(int key, const MacroRecord& slot);
    void SetKeyAssignment(int key, const AssignmentData& data);
    // A G key's launch path or text, cut to kPathUnits.
    void SetLaunchPath(int key, QStringView path);
    void SetSendText(int key, QStringView text);

private:
    void SettingsChanged();
    void SlotChanged(int key);
};

// What the program believes the keyboard stores, in address order.
struct KeyboardImage {
    SettingsBlock settings;
    KeyColourMapBlock colourMap;
    SlotImage slotImages[kKeySlotCount];
};

#pragma pack(pop)

static_assert(sizeof(DeviceSettings) == 22);
static_assert(offsetof(DeviceSettings, effectGroup) == 8);
static_assert(offsetof(DeviceSettings, groupVariant) == 9);
static_assert(offsetof(DeviceSettings, userMode) == 15);
static_assert(offsetof(DeviceSettings, sideEffect) == 18);
static_assert(offsetof(DeviceSettings, rolloverMode) == 20);
static_assert(sizeof(SettingsBlock) == 24);
static_assert(sizeof(KeyColourMapBlock) == 106);
static_assert(sizeof(SlotImage) == kSlotImageSize);

static_assert(sizeof(ProfileRecord) == 27625);
static_assert(offsetof(ProfileRecord, profileName) == 0);
static_assert(offsetof(ProfileRecord, programPath) == 42);
static_assert(offsetof(ProfileRecord, keySlots) == 1084);
static_assert(offsetof(ProfileRecord, launchPaths) == 4084);
static_assert(offsetof(ProfileRecord, sendTexts) == 14504);
static_assert(offsetof(ProfileRecord, slotImages) == 24924);
static_assert(offsetof(ProfileRecord, deviceSettings) == 27484);
static_assert(offsetof(ProfileRecord, keyColourMap) == 27508);
static_assert(offsetof(ProfileRecord, keyColourMap) + offsetof(KeyColourMapBlock, blockSum) == 27612);
static_assert(offsetof(ProfileRecord, repeatDelay) == 27614);
static_assert(offsetof(ProfileRecord, repeatRate) == 27618);
static_assert(offsetof(ProfileRecord, userColour) == 27622);
static_assert(offsetof(ProfileRecord, recordSum) == 27623);

static_assert(sizeof(KeyboardImage) == 2690);
static_assert(offsetof(KeyboardImage, colourMap) == 24);
static_assert(offsetof(KeyboardImage, slotImages) == 130);

constexpr size_t kRecordSummedBytes = offsetof(ProfileRecord, recordSum);

// blockSum: 16-bit sum from 0x8032 of a stored block's bytes.
uint16_t BlockSum(const void* data, size_t length);
void UpdateBlockSum(SettingsBlock& block);
void UpdateBlockSum(KeyColourMapBlock& block);
void UpdateBlockSum(SlotImage& image);
bool HasValidBlockSum(const SettingsBlock& block);
bool HasValidBlockSum(const KeyColourMapBlock& block);
bool HasValidBlockSum(const SlotImage& image);

// recordSum: 16-bit sum from 0x8B43 of bytes 0..27622.
uint16_t ComputeRecordSum(const ProfileRecord& record);
void UpdateRecordSum(ProfileRecord& record);
bool HasValidRecordSum(const ProfileRecord& record);

// Index into the colour map of a key matrix code.
constexpr int ColourMapIndex(int matrixCode) { return (matrixCode & 7) * kKeyMatrixColumns + (matrixCode >> 3); }

// Copies each key slot's AssignmentData into its slot image with a fresh sum.
void RebuildSlotImages(ProfileRecord& record);
// "Button off": the default of every key slot.
const AssignmentData& KeyDisabledTemplate();
// The default settings, colour map and slots of a record (without name and sum).
void FillProfileDefaults(ProfileRecord& record, int index);
