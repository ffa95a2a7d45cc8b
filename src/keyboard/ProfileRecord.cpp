/*
 * Keeps a profile record, the copies of the keyboard's stored blocks inside it and two layers of
 * 16-bit sums in step. A named edit changes its field, refreshes the sum of the stored block
 * holding that field, if there is one, and refreshes the record sum last, because the block sums
 * are among the bytes it covers. Key slots exist twice, so a slot edit also copies the assignment
 * into the slot image. FillProfileDefaults and RebuildSlotImages leave the record sum stale, so a
 * caller has to follow them with UpdateRecordSum.
 */
#include "keyboard/ProfileRecord.h"
#include "util/Checksum.h"

#include <cstring>

uint16_t BlockSum(const void* data, size_t length) { return Sum16(checksum::kKeyboardBlock, data, length); }

void UpdateBlockSum(SettingsBlock& block) { block.blockSum = BlockSum(&block.settings, sizeof block.settings); }
void UpdateBlockSum(KeyColourMapBlock& block) { block.blockSum = BlockSum(block.colours, sizeof block.colours); }
void UpdateBlockSum(SlotImage& image) { image.blockSum = BlockSum(&image.data, sizeof image.data); }

bool HasValidBlockSum(const SettingsBlock& block)
{
    return block.blockSum == BlockSum(&block.settings, sizeof block.settings);
}
bool HasValidBlockSum(const KeyColourMapBlock& block)
{
    return block.blockSum == BlockSum(block.colours, sizeof block.colours);
}
bool HasValidBlockSum(const SlotImage& image) { return image.blockSum == BlockSum(&image.data, sizeof image.data); }

uint16_t ComputeRecordSum(const ProfileRecord& record)
{
    // kRecordSummedBytes is the offset of recordSum, 27623, so the sum leaves itself out but takes
    // in the block sums.
    return Sum16(checksum::kProfileRecord, &record, kRecordSummedBytes);
}
void UpdateRecordSum(ProfileRecord& record) { record.recordSum = ComputeRecordSum(record); }
bool HasValidRecordSum(const ProfileRecord& record) { return record.recordSum == ComputeRecordSum(record); }

void RebuildSlotImages(ProfileRecord& record)
{
    for (int k = 0; k < kKeySlotCount; ++k) {
        record.slotImages[k].data = record.keySlots[k].data;
        UpdateBlockSum(record.slotImages[k]);
    }
}

namespace {
// Game mode off, brightness 5, colour 8, speed 2, effect "Flow by direction",
// side effect "Streamer", full rollover.
constexpr uint8_t kDefaultSettings[22] = {0x00, 0x00, 0x05, 0x00, 0x01, 0x08, 0x02, 0x00, 0x03, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x02, 0x01, 0x01};
// The table is copied byte for byte over the packed struct, so its size and order must follow
// DeviceSettings.
static_assert(sizeof kDefaultSettings == sizeof(DeviceSettings));

// Keys lit in basic colour 7 by default (matrix codes).
constexpr uint8_t kDefaultLitKeys[] = {0x0E, 0x0F, 0x14, 0x1C, 0x1D, 0x25, 0x26, 0x0C,
                                       0x0D, 0x13, 0x1A, 0x3C, 0x0A, 0x0B, 0x12, 0x18};
} // namespace

const AssignmentData& KeyDisabledTemplate()
{
    // Built once on the first call and then shared by reference; the empty braces zero the fields
    // not set here.
    static const AssignmentData data = [] {
        AssignmentData off{};
        off.kind = kKindWindows;
        off.caption = uint8_t(TextId::ButtonOff);
        off.repeatCount = 1;
        return off;
    }();
    return data;
}

void FillProfileDefaults(ProfileRecord& record, int index)
{
    // Clears reserved bytes and unused text space too, as the record sum runs over them.
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record.deviceSettings.settings, kDefaultSettings, sizeof kDefaultSettings);
    UpdateBlockSum(record.deviceSettings);
    // Map values are the basic colour plus one, 0 being unlit, so colour 7 is stored as 8. Code
    // 0x0E, for instance, goes to index 6 * 13 + 1 = 79.
    for (uint8_t code : kDefaultLitKeys)
        record.keyColourMap.colours[ColourMapIndex(code)] = 8;
    UpdateBlockSum(record.keyColourMap);
    for (auto& slot : record.keySlots)
        slot.data = KeyDisabledTemplate();
    // Has to follow the loop above, since it copies the slots' data and sums the copies.
    RebuildSlotImages(record);
    // The index counts from 0, so index 0 gives PROFILE1.
    record.profileName.SetText(QStringLiteral("PROFILE%1").arg(index + 1), kProfileNameUnits);
    record.profileName.Terminate();
    record.repeatDelay = 1;
    record.repeatRate = 31;
    record.userColour = 0;
}

// --- named edits ---

void ProfileRecord::SettingsChanged()
{
    UpdateBlockSum(deviceSettings);
    UpdateRecordSum(*this);
}

// Indexes both arrays unchecked; the setters that call it test key first.
void ProfileRecord::SlotChanged(int key)
{
    slotImages[key].data = keySlots[key].data;
    UpdateBlockSum(slotImages[key]);
    UpdateRecordSum(*this);
}

void ProfileRecord::SetEffect(int group, int variant)
{
    DeviceSettings& s = deviceSettings.settings;
    // Groups 0..5 have an entry in groupVariant; for another group the record stays as it was,
    // user mode included.
    if (group < 0 || group >= int(sizeof s.groupVariant))
        return;
    s.userMode = 0;
    s.effectGroup = uint8_t(group);
    // Each group keeps its own variant, so switching groups does not lose the choice made for the
    // others.
    s.groupVariant[group] = uint8_t(variant);
    SettingsChanged();
}

void ProfileRecord::SetSideEffect(int sideEffect)
{
    deviceSettings.settings.sideEffect = uint8_t(sideEffect);
    SettingsChanged();
}

void ProfileRecord::SetUserMode(bool on)
{
    deviceSettings.settings.userMode = on ? 1 : 0;
    SettingsChanged();
}

void ProfileRecord::SetEffectColour(int colour)
{
    deviceSettings.settings.effectColour = uint8_t(colour);
    SettingsChanged();
}

void ProfileRecord::SetBrightness(int level)
{
    deviceSettings.settings.lightingTouched = 1;
    deviceSettings.settings.brightness = uint8_t(level);
    SettingsChanged();
}

void ProfileRecord::SetEffectSpeed(int speed)
{
    deviceSettings.settings.lightingTouched = 1;
    deviceSettings.settings.effectSpeed = uint8_t(speed);
    SettingsChanged();
}

void ProfileRecord::SetRolloverMode(bool nKey)
{
    deviceSettings.settings.rolloverMode = nKey ? 1 : 0;
    SettingsChanged();
}

void ProfileRecord::SetGameMode(bool on)
{
    deviceSettings.settings.gameMode = on ? 1 : 0;
    SettingsChanged();
}

void ProfileRecord::SetGameOption(uint8_t option, bool on)
{
    uint8_t& options = deviceSettings.settings.gameOptions;
    // The operators work on int, hence the casts back to a byte. Clearing 0x04 from 0x05 leaves
    // 0x01, and the other options stay as they are.
    options = on ? uint8_t(options | option) : uint8_t(options & ~option);
    SettingsChanged();
}

void ProfileRecord::TakeSettings(const DeviceSettings& settings)
{
    // Replaces the whole block, reserved bytes and lightingTouched included.
    deviceSettings.settings = settings;
    SettingsChanged();
}

void ProfileRecord::SetPaintColour(int colour)
{
    // Lies outside the blocks the keyboard stores, so no block sum changes.
    userColour = uint8_t(colour);
    UpdateRecordSum(*this);
}

namespace {
// A code past the map's thirteen columns would land on another row's key.
bool InColourMap(int matrixCode) { return matrixCode >= 0 && (matrixCode >> 3) < kKeyMatrixColumns; }
} // namespace

void ProfileRecord::SetKeyColour(int matrixCode, int value)
{
    // Code 104 has column 13 and would give index 0 * 13 + 13 = 13, which belongs to code 1.
    if (!InColourMap(matrixCode))
        return;
    keyColourMap.colours[ColourMapIndex(matrixCode)] = uint8_t(value >= 0 && value <= 8 ? value : 0);
    UpdateBlockSum(keyColourMap);
    UpdateRecordSum(*this);
}

int ProfileRecord::KeyColour(int matrixCode) const
{
    if (!InColourMap(matrixCode))
        return 0;
    const int value = keyColourMap.colours[ColourMapIndex(matrixCode)];
    // A byte above 8 can still be in the map if it was not written by SetKeyColour; it reads as
    // unlit.
    return value <= 8 ? value : 0;
}

void ProfileRecord::SetRepeatDelay(int delay)
{
    repeatDelay = delay;
    UpdateRecordSum(*this);
}

void ProfileRecord::SetRepeatRate(int rate)
{
    repeatRate = rate;
    UpdateRecordSum(*this);
}

// Replaces the whole macro record, but the slot image receives just its AssignmentData.
void ProfileRecord::SetKeySlot(int key, const MacroRecord& slot)
{
    if (key < 0 || key >= kKeySlotCount)
        return;
    keySlots[key] = slot;
    SlotChanged(key);
}

// Unlike SetKeySlot, leaves the rest of the slot's macro record, such as its name, unchanged.
void ProfileRecord::SetKeyAssignment(int key, const AssignmentData& data)
{
    if (key < 0 || key >= kKeySlotCount)
        return;
    keySlots[key].data = data;
    SlotChanged(key);
}

void ProfileRecord::SetLaunchPath(int key, QStringView path)
{
    if (key < 0 || key >= kKeySlotCount)
        return;
    // The field has room for kPathUnits plus a terminator. Paths are not part of the slot image,
    // so the record sum is enough.
    launchPaths[key].SetText(path.left(kPathUnits), kPathUnits);
    UpdateRecordSum(*this);
}

void ProfileRecord::SetSendText(int key, QStringView text)
{
    if (key < 0 || key >= kKeySlotCount)
        return;
    sendTexts[key].SetText(text.left(kPathUnits), kPathUnits);
    UpdateRecordSum(*this);
}
