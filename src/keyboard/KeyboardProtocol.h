#pragma once
// The keyboard's side of the cable, as both the program and the emulator see
// it: identity, report ids, command codes, input report types, feature
// reports and the memory map of the stored blocks.
#include "keyboard/ProfileRecord.h"

#include <cstdint>

namespace kbd {
constexpr uint16_t kVendorUsagePage = 0xFF19;
constexpr uint16_t kVendorUsage = 0xFF19;
constexpr int kVendorId = 0x062A;
constexpr int kProductId = 0x8519;
constexpr int kCommandReportId = 8;
constexpr int kInputDataLength = 63;
constexpr int kChunkSize = 59;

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

enum InputType : uint8_t {
    kSettingsReport = 0x01,
    kReadData = 0x03,
    kKeyFunction = 17,
    kStoredDataChanged = 0x72,
};

enum FeatureReport : uint8_t {
    kLayoutInfoReport = 16,
    kKeyMatrixMapReport = 17,
    kLayoutExtraReport = 18,
    kLedSnapshotReport = 19,
    kStoredSettingsReport = 20,
    kStoredColourMapReport = 21,
    kUploadAckReport = 22,
    kUploadColourMapReport = 32,
};

constexpr int kSettingsBlockSize = 24;
constexpr int kColourMapBlockSize = 106;
constexpr int kSlotsSize = kKeySlotCount * kSlotImageSize; // 2560
constexpr int kMemoryEnd = kSlotsAddress + kSlotsSize;     // 2944

constexpr int kLayoutInfoSize = 7;
constexpr int kKeyMatrixMapSize = 256;
constexpr int kLedSnapshotMaxSize = 8 * 32 * 3 + 53; // 821
constexpr int kLayoutExtraMaxSize = 8 * 32;
constexpr int kMaxMatrixRows = 8;
constexpr int kMaxMatrixColumns = 32;

constexpr uint8_t kLoaderDataReport = 5;
constexpr uint8_t kLoaderKeyReport = 6;
constexpr int kLoaderDataSize = 135;
constexpr int kLoaderKeySize = 8;

constexpr uint16_t kMinFirmwareVersion = 0x0100;
constexpr uint16_t kMaxFirmwareVersion = 0x0199;
} // namespace kbd
