#pragma once
// The boot-loader download: loader packets on feature reports, the steps
// (enter the loader, erase, write, verify, restart) and the driver that ties
// them together with progress and state texts. Runs on the GUI thread and
// pumps the event loop while it waits.
#include "keyboard/FirmwareImage.h"
#include "texts/TextId.h"

#include <array>
#include <chrono>
#include <cstdint>

class TClassDevice;
class THidDevice;

namespace fw {
constexpr int kLoaderPacketSize = 135; // report id first, sum last
constexpr int kLoaderKeySize = 8;      // report id and 7 bytes
constexpr int kLoaderKeyCount = 9;
constexpr int kMaxPacketData = 128;
constexpr uint8_t kEnterLoader = 0x80;
constexpr uint8_t kEraseImage = 0x81;
constexpr uint8_t kWriteImage = 0x82;
constexpr uint8_t kVerifyImage = 0x83;
constexpr uint8_t kRestartKeyboard = 0x84;
constexpr uint8_t kRestartRequest = 0x32;
constexpr int kTransferTries = 101; // 1 ms apart
constexpr int kDownloadAttempts = 5;
constexpr int kRestartTries = 5;
constexpr int kRestartTryGapMs = 10;
constexpr auto kRestartLimit = std::chrono::milliseconds(30000);
constexpr int kProgressMarkStep = 1024;

// LoaderTransfer results besides the keyboard's status byte.
constexpr int kNoAnswer = -1;
constexpr int kDone = 0;
constexpr int kVerifyMismatch = 3;

// The download states, as the interface texts that tell them.
constexpr TextId kStateEntering = TextId::DeviceStarting;
constexpr TextId kStateEnterFailed = TextId::DeviceStartFailed;
constexpr TextId kStateWriting = TextId::DataWriting;
constexpr TextId kStateWriteFailed = TextId::DataWriteFailed;
constexpr TextId kStateVerifying = TextId::DataVerifying;
constexpr TextId kStateVerifyFailed = TextId::DataVerifyFailed;
constexpr TextId kStateRestarting = TextId::DeviceRebooting;
constexpr TextId kStateRestartFailed = TextId::DeviceRestartFailed;
constexpr TextId kStateUpdated = TextId::FirmwareUpdated;

// The loader's handshake: nine 7-byte pieces on report 6.
extern const std::array<std::array<uint8_t, 7>, kLoaderKeyCount> kLoaderKey;
} // namespace fw

// One loader packet as it travels (byte 0 report id, 1 command, 2 request or
// status, 3..4 address, 5 length, 6..133 data, 134 sum).
struct LoaderPacket {
    std::array<uint8_t, fw::kLoaderPacketSize> bytes{};

    LoaderPacket() = default;
    LoaderPacket(uint8_t command, uint16_t address, uint8_t length);
    uint8_t Command() const { return bytes[1]; }
    uint16_t Address() const { return static_cast<uint16_t>(bytes[3] | bytes[4] << 8); }
    uint8_t Length() const { return bytes[5]; }
    uint8_t* Data() { return bytes.data() + 6; }
    const uint8_t* Data() const { return bytes.data() + 6; }
};

// Where progress and state texts go (the main window's progress sink).
class IFirmwareProgress {
public:
    virtual ~IFirmwareProgress() = default;
    virtual void SetRange(int minimum, int maximum, int value) = 0;
    virtual void SetValue(int value) = 0;
    virtual void Complete() = 0;
    virtual void ShowState(TextId textIndex) = 0;
};

class FirmwareDownloader {
public:
    FirmwareDownloader(TClassDevice& device, const FirmwareImage& image, IFirmwareProgress* progress = nullptr);

    // Each restart phase gives up after this long.
    void SetRestartLimit(std::chrono::milliseconds limit) { restartLimit_ = limit; }

    int LoaderTransfer(LoaderPacket& packet);
    int EnterLoader();
    bool EraseImage();
    bool WriteImage();
    bool VerifyImage();
    bool RestartKeyboard();
    // Runs the whole download; returns the last state text shown.
    TextId DownloadFirmware();

private:
    bool Connected() const;
    bool Gone() const;
    bool SendFeature(uint8_t* buffer, size_t length);
    bool ReadAnswer(uint8_t reportId, uint8_t command, uint8_t* buffer);
    bool SendLoaderKey();
    bool TransferImage(uint8_t command);
    void ShowState(TextId textIndex);

    TClassDevice& device_;
    const FirmwareImage& image_;
    IFirmwareProgress* progress_;
    std::chrono::milliseconds restartLimit_ = fw::kRestartLimit;
};

// The whole run: marks the update and the download as active (ordinary
// transfers to the device are refused meanwhile), downloads, clears both.
TextId UpdateFirmware(TClassDevice& device, const FirmwareImage& image, IFirmwareProgress* progress);

// Loads the chosen file, or with useOffered the device's built-in image, and
// accepts it only when its name parses, the sum in the name is the image's
// and, for loader kind 3, the header matches the identity and version.
bool LoadCheckedFirmware(TClassDevice& device, const QString& file, bool useOffered, FirmwareImage& image,
                         int& version);
