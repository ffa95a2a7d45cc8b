#pragma once
// The keyboard's side of the cable, stated by the emulated firmware itself:
// identity, report ids, commands, input report types, feature reports and the
// memory map. Every value is written out here rather than taken from the
// program, so that the emulator checks the program instead of mirroring it.
#include <cstdint>

namespace emu {

// --- identity on the bus ---
constexpr uint16_t kVendorId = 0x062A;
constexpr uint16_t kProductId = 0x8519;
// The firmware version the keyboard reports until an update replaces it.
constexpr uint16_t kDefaultVersion = 0x0104;
constexpr uint16_t kVendorUsagePage = 0xFF19;
constexpr uint16_t kVendorUsage = 0xFF19;

// --- command reports: one report id both ways, 63 bytes after it ---
constexpr int kCommandReportId = 8;
constexpr int kReportDataLength = 63;
// code, address low, address high, count; the data follows
constexpr int kCommandHeaderLength = 4;
constexpr int kMaxChunk = kReportDataLength - kCommandHeaderLength; // 59 data bytes

// Command codes. A reply starts with the code it answers.
enum Command : uint8_t {
    kGetSettings = 0x01,
    kBeginWrite = 0x02,
    kReadMemory = 0x03,
    kWriteMemory = 0x04,
    kWriteSettingsMemory = 0x05,
    kEndWrite = 0x07,
    kBeginPreview = 0x21,
    kPreviewState = 0x22,
    kEndPreview = 0x23,
    kResetProfile = 0x71,
};

// Input reports the keyboard sends on its own.
enum InputType : uint8_t {
    kSettingsReport = 0x01, // same code as kGetSettings: it also answers that command
    kKeyFunction = 17,      // a macro key whose function the host carries out
    kStoredDataChanged = 0x72,
};

// --- stored memory, the address space of the read and write commands ---
// Every block is followed by its 16-bit little-endian sum.
constexpr uint16_t kBlockSumStart = 0x8032;
constexpr int kBlockSumLength = 2;

constexpr int kSettingsAddress = 0;
constexpr int kSettingsLength = 22;
constexpr int kSettingsBlockLength = kSettingsLength + kBlockSumLength; // 24

constexpr int kColourMapAddress = 256;
constexpr int kColourMapLength = 104;
constexpr int kColourMapBlockLength = kColourMapLength + kBlockSumLength; // 106

constexpr int kSlotsAddress = 384;
constexpr int kSlotCount = 10;
constexpr int kSlotLength = 254;
constexpr int kSlotBlockLength = 256; // the slot, its sum and nothing else

constexpr int kMemorySize = kSlotsAddress + kSlotCount * kSlotBlockLength; // 2944

// Byte offsets inside the 22 settings bytes.
enum SettingsByte {
    kGameMode = 0,
    kGameOptions = 1,
    kBrightness = 2,
    kLightingTouched = 4,
    kEffectColour = 5,
    kEffectSpeed = 6,
    kEffectGroup = 8,
    kGroupVariant = 9, // one byte per effect group 0..5
    kUserMode = 15,
    kUserMapIndex = 16,
    kSideEffect = 18,
    kRolloverMode = 20,
};

// --- key matrix and lights ---
constexpr int kMatrixRows = 8;
constexpr int kMatrixColumns = 13;
constexpr int kMatrixCells = kMatrixRows * kMatrixColumns; // 104
constexpr int kKeyCount = 126;
constexpr int kStateLedCount = 5;
constexpr int kSideLedCount = 16;

// Byte of matrix code c (column c >> 3, row c & 7) in the colour map.
constexpr int ColourMapOffset(int matrixCode) { return (matrixCode & 7) * kMatrixColumns + (matrixCode >> 3); }

// --- feature reports; lengths are without the report id ---
enum FeatureReport : uint8_t {
    kLoaderData = 5,
    kLoaderKey = 6,
    kLayoutInfo = 16,
    kKeyMatrixMap = 17,
    kLayoutExtra = 18,
    kLedSnapshot = 19,
    kStoredSettings = 20,
    kStoredColourMap = 21,
    kUploadAck = 22,
    kUploadColourMap = 32,
};
constexpr int kLoaderDataLength = 135;
constexpr int kLoaderKeyLength = 8;
constexpr int kLayoutInfoLength = 7;
constexpr int kKeyMatrixMapLength = 256;
constexpr int kLayoutExtraLength = kMatrixCells;
// three colour planes, five state lights, then red, green and blue of the side lights
constexpr int kLedSnapshotLength = kMatrixCells * 3 + kStateLedCount + 3 * kSideLedCount; // 365
constexpr int kUploadAckLength = 1;

} // namespace emu
