#pragma once
// The 300-byte macro record: 46 bytes that only the PC keeps (name and the
// editor settings) followed by the 254-byte assignment the keyboard executes.
// The same record is a stored macro and a key slot of a profile.
#include "macro/Utf16Field.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

constexpr int kMaxMacroEvents = 125;
constexpr int kMacroNameUnits = 15; // stored names are cut to this many units

// Low four bits of AssignmentData::kind.
enum AssignmentKind : uint8_t {
    kKindMouse = 0,
    kKindFireButton = 2,
    kKindComboKey = 3,
    kKindFireKey = 4,
    kKindMultimedia = 5,
    kKindEditing = 6,
    kKindWindows = 7,
    kKindMacro = 8,
    kKindDeviceFunction = 9,
};
constexpr uint8_t kKindMask = 0x0F;
constexpr uint8_t kKindRepeatUntilPressed = 0x80; // macro only

// Record flags (MacroRecord::recordFlags).
constexpr uint8_t kRecordDelays = 0x01;
constexpr uint8_t kRecordFixedDelay = 0x02;
constexpr uint8_t kRecordModeAfter = 0x04;

#pragma pack(push, 1)

struct AssignmentData {
    uint8_t kind;        // bits 0..3 AssignmentKind, bit 7 repeat until pressed again
    uint8_t caption;     // interface text index of the key's caption, 0 = none
    uint8_t repeatCount; // 0 = while the key is held
    uint8_t eventCount;  // at most kMaxMacroEvents
    uint16_t events[kMaxMacroEvents]; // MacroEvent words

    uint8_t Kind() const { return kind & kKindMask; }
    // The event count as far as the record can hold events.
    int BoundedEventCount() const { return eventCount < kMaxMacroEvents ? eventCount : kMaxMacroEvents; }
};

struct MacroRecord {
    Utf16Field<16> name;          // at most 15 units, zero-filled; all zero = unnamed
    uint8_t repeatCount;          // as entered, 1..255 (0 shows as 1)
    uint8_t recordFlags;          // kRecordDelays | kRecordFixedDelay | kRecordModeAfter
    int32_t fixedDelay;           // ms, 1..1000
    uint8_t repeatTimes;          // the three repeat modes: exactly one is 1
    uint8_t repeatUntilPressed;
    uint8_t repeatWhileHeld;
    uint8_t comboNone;            // combo key choices
    uint8_t comboCtrl;
    uint8_t comboShift;
    uint8_t comboAlt;
    uint8_t comboWin;
    AssignmentData data;          // the device part
};

#pragma pack(pop)

static_assert(sizeof(AssignmentData) == 254);
static_assert(offsetof(AssignmentData, kind) == 0);
static_assert(offsetof(AssignmentData, caption) == 1);
static_assert(offsetof(AssignmentData, repeatCount) == 2);
static_assert(offsetof(AssignmentData, eventCount) == 3);
static_assert(offsetof(AssignmentData, events) == 4);

static_assert(sizeof(MacroRecord) == 300);
static_assert(offsetof(MacroRecord, name) == 0);
static_assert(offsetof(MacroRecord, repeatCount) == 32);
static_assert(offsetof(MacroRecord, recordFlags) == 33);
static_assert(offsetof(MacroRecord, fixedDelay) == 34);
static_assert(offsetof(MacroRecord, repeatTimes) == 38);
static_assert(offsetof(MacroRecord, repeatUntilPressed) == 39);
static_assert(offsetof(MacroRecord, repeatWhileHeld) == 40);
static_assert(offsetof(MacroRecord, comboNone) == 41);
static_assert(offsetof(MacroRecord, comboCtrl) == 42);
static_assert(offsetof(MacroRecord, comboWin) == 45);
static_assert(offsetof(MacroRecord, data) == 46);

// Byte ranges of a record that the operations copy separately.
constexpr size_t kMacroHeaderSize = 46;        // bytes 0..45, PC only
constexpr size_t kMacroSettingsOffset = 32;    // bytes 32..45, the editor settings
constexpr size_t kMacroSettingsSize = 14;
constexpr size_t kMacroDevicePartOffset = 46;  // bytes 46..299

// One 16-bit macro step: bits 15..14 press (00), release (01) or delay (11);
// a delay carries milliseconds in bits 13..0, a key or button event its class
// in bits 13..12 (00 key, 01 key with the key table's flag bit, 10 mouse) and
// its code in bits 11..0.
struct MacroEvent {
    uint16_t word;

    enum Action { kPress = 0, kRelease = 1, kDelay = 3 };
    enum Class { kKey = 0, kFlaggedKey = 1, kMouse = 2, kDeviceFunction = 3 };

    int ActionBits() const { return word >> 14; }
    bool IsDelay() const { return ActionBits() == kDelay; }
    bool IsRelease() const { return ActionBits() == kRelease; }
    int DelayMs() const { return word & 0x3FFF; }
    int ClassBits() const { return (word >> 12) & 3; }
    int KeyCode() const { return word & 0x0FFF; }
    int MouseMask() const { return word & 0xFF; }
    // The key table's 16-bit code (bit 12 carried as bit 15).
    int TableCode() const { return KeyCode() | (ClassBits() == kFlaggedKey ? 0x8000 : 0); }

    static constexpr uint16_t Delay(int ms) { return static_cast<uint16_t>(0xC000 | (ms & 0x3FFF)); }
    static constexpr uint16_t Key(int tableCode, bool release)
    {
        return static_cast<uint16_t>((release ? 0x4000 : 0) | ((tableCode & 0x8000) ? 0x1000 : 0) | (tableCode & 0x0FFF));
    }
    static constexpr uint16_t Mouse(int mask, bool release)
    {
        return static_cast<uint16_t>((release ? 0x6000 : 0x2000) | (mask & 0xFF));
    }
};

// The device part of a new macro: kind 8, caption 7, repeat 1, no events and
// a 10 ms delay in the first event word.
AssignmentData MacroTemplate();
// The record every new macro starts from.
MacroRecord DefaultMacroRecord();
// Name cut to what a record stores.
QString CutMacroName(const QString& name);
// Same event count and event words; kind, caption and repeat count are ignored.
bool SameEvents(const AssignmentData& a, const AssignmentData& b);

// How a macro repeats: a number of times, until its key is pressed again, or
// while the key is held. The editor keeps the choice as three bytes of which
// one is set; the keyboard reads it from the assignment's kind bit and count.
enum class MacroRepeatMode : uint8_t { Times = 0, UntilPressed = 1, WhileHeld = 2 };
constexpr int kMacroRepeatModeCount = 3;

// The editor's repeat choice; none when no byte is set.
std::optional<MacroRepeatMode> EditorRepeatMode(const MacroRecord& record);
void SetEditorRepeatMode(MacroRecord& record, MacroRepeatMode mode);
// The editor's repeat into the device part: Times stores the count (0 counts
// as 1), UntilPressed sets the kind bit and leaves the count as it was,
// WhileHeld (or no choice) stores count 0.
void EncodeRepeat(MacroRecord& record);
// The inverse: the editor's choice and count from the device part (a count of
// 0 shows as 1).
void DecodeRepeat(MacroRecord& record);
