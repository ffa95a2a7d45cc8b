#pragma once
// The keyboard's boot loader as seen from the cable: the handshake on feature
// report 6, 135-byte packets on report 5 (enter, erase, write, verify,
// restart) into an emulated 64 KiB flash, and the restart as a keyboard that
// reports the version of the image it now holds. Its numbers are written out
// here on their own, so that it checks the program rather than mirroring it.
// Tests arm faults on it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

struct LoaderFault {
    enum class Kind {
        NoAnswer,       // the packet is taken, no answer can be read
        BadSum,         // the answer's sum byte is wrong
        VerifyMismatch, // a verify answer carries a changed data byte
        Unplug,         // the keyboard leaves the bus at this packet
        NoRestart,      // the restart never brings the keyboard back
    };
    Kind kind = Kind::NoAnswer;
    int atPacket = 1; // 1 = the next report-5 packet
    int repeat = 1;   // packets in a row; -1 = all from then on
};

class BootLoader {
public:
    static constexpr size_t kFlashSize = 0x10000;
    static constexpr int kRebootMs = 20;

    struct Hooks {
        std::function<void()> unplug;                        // leave the bus now
        std::function<void(uint16_t version, int downMs)> restart; // come back as this version
    };
    explicit BootLoader(Hooks hooks);

    // Feature transfers of reports 5 and 6 (buffer[0] = report id).
    bool SetFeature(const uint8_t* buffer, size_t length);
    bool GetFeature(uint8_t* buffer, size_t length);

    void ArmFault(const LoaderFault& fault);
    void ClearFaults() { faults_.clear(); }

    bool Running() const { return running_; }
    int PacketCount() const { return packets_; }
    const std::array<uint8_t, kFlashSize>& Flash() const { return flash_; }
    // The version of a valid application image in flash, if there is one.
    std::optional<uint16_t> ImageVersion() const;

private:
    std::optional<LoaderFault::Kind> TakeFault();
    void TakeKeyPiece(const uint8_t* piece);
    bool HandlePacket(const uint8_t* packet);
    uint8_t Erase(const uint8_t* packet);
    uint8_t Program(uint16_t address, const uint8_t* data, int length);
    void Restart();

    Hooks hooks_;
    std::array<uint8_t, kFlashSize> flash_;
    std::deque<LoaderFault> faults_;
    int packets_ = 0;
    int keyPieces_ = 0; // correct handshake pieces in a row
    bool running_ = false;
    bool neverReturn_ = false;
    std::optional<std::array<uint8_t, 135>> answer_;
};
