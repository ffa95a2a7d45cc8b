#include "sim/BootLoader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kPacketReport = 5;
constexpr uint8_t kKeyReport = 6;
constexpr size_t kPacketBytes = 135;
constexpr size_t kKeyBytes = 8;
constexpr int kMaxData = 128;
constexpr uint16_t kApplicationStart = 0x8000;
constexpr int kEraseBlock = 128;

enum : uint8_t { kEnter = 0x80, kErase = 0x81, kWrite = 0x82, kVerify = 0x83, kRestart = 0x84 };
enum : uint8_t { kOk = 0x00, kBadPacketSum = 0x01, kLocked = 0x02, kBadAddress = 0x04, kUnknown = 0x05 };

// The nine pieces the loader wants on report 6, in order.
constexpr uint8_t kKey[9][7] = {
    {0x51, 0x4E, 0x35, 0x31, 0x37, 0x32, 0x00}, {0xA5, 0x5A, 0x0F, 0xF0, 0x3C, 0xC3, 0x01},
    {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x02}, {0xDE, 0xF0, 0x13, 0x57, 0x9B, 0xDF, 0x03},
    {0x24, 0x68, 0xAC, 0xE0, 0x11, 0x22, 0x04}, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x05},
    {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x06}, {0x0B, 0x1B, 0x2B, 0x3B, 0x4B, 0x5B, 0x07},
    {0x4C, 0x4F, 0x41, 0x44, 0x45, 0x52, 0x08},
};

// Application header: 32-bit sum, end address, markers, identity, version text.
constexpr uint8_t kHeaderMarks[] = {0x80, 0x08, 0x08, 0x80, 0x01};
constexpr char kIdentity[] = "QN-5172-PX3316C";

uint8_t ByteSum(const uint8_t* bytes, size_t length)
{
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

} // namespace

BootLoader::BootLoader(Hooks hooks)
    : hooks_(std::move(hooks))
{
    flash_.fill(0xFF);
}

void BootLoader::ArmFault(const LoaderFault& fault)
{
    LoaderFault armed = fault;
    armed.atPacket = packets_ + std::max(1, fault.atPacket);
    faults_.push_back(armed);
}

std::optional<LoaderFault::Kind> BootLoader::TakeFault()
{
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->atPacket != packets_)
            continue;
        const auto kind = it->kind;
        if (it->repeat == 1)
            faults_.erase(it);
        else {
            if (it->repeat > 1)
                --it->repeat;
            ++it->atPacket;
        }
        return kind;
    }
    return std::nullopt;
}

bool BootLoader::SetFeature(const uint8_t* buffer, size_t length)
{
    if (buffer[0] == kKeyReport) {
        if (length < kKeyBytes)
            return false;
        TakeKeyPiece(buffer + 1);
        return true;
    }
    if (buffer[0] != kPacketReport || length < kPacketBytes)
        return false;
    return HandlePacket(buffer);
}

bool BootLoader::GetFeature(uint8_t* buffer, size_t length)
{
    if (buffer[0] != kPacketReport || length < kPacketBytes || !answer_)
        return false;
    std::memcpy(buffer, answer_->data(), kPacketBytes);
    return true;
}

void BootLoader::TakeKeyPiece(const uint8_t* piece)
{
    if (keyPieces_ < 9 && std::memcmp(piece, kKey[keyPieces_], 7) == 0)
        ++keyPieces_;
    else
        keyPieces_ = std::memcmp(piece, kKey[0], 7) == 0 ? 1 : 0;
}

bool BootLoader::HandlePacket(const uint8_t* packet)
{
    ++packets_;
    answer_.reset();
    const auto fault = TakeFault();
    if (fault == LoaderFault::Kind::Unplug) {
        if (hooks_.unplug)
            hooks_.unplug();
        return false;
    }
    if (fault == LoaderFault::Kind::NoRestart)
        neverReturn_ = true;

    std::array<uint8_t, kPacketBytes> answer{};
    std::memcpy(answer.data(), packet, kPacketBytes);
    const uint8_t command = packet[1];
    const uint16_t address = Le16(packet + 3);
    const int length = std::min<int>(packet[5], kMaxData);
    uint8_t status = kOk;
    if (ByteSum(packet, kPacketBytes - 1) != packet[kPacketBytes - 1])
        status = kBadPacketSum;
    else if (command == kEnter) {
        running_ = running_ || keyPieces_ == 9;
        status = running_ ? kOk : kLocked;
    } else if (!running_)
        status = kLocked;
    else if (command == kErase)
        status = Erase(packet);
    else if (command == kWrite)
        status = Program(address, packet + 6, length);
    else if (command == kVerify) {
        if (address + length > int(kFlashSize))
            status = kBadAddress;
        else
            std::memcpy(answer.data() + 6, flash_.data() + address, static_cast<size_t>(length));
    } else if (command == kRestart && packet[2] == 0x32) {
        Restart();
        return true;
    } else
        status = kUnknown;

    if (fault == LoaderFault::Kind::NoAnswer)
        return true;
    answer[2] = status;
    if (fault == LoaderFault::Kind::VerifyMismatch && command == kVerify && length > 0)
        answer[6] ^= 0x01;
    answer[kPacketBytes - 1] = ByteSum(answer.data(), kPacketBytes - 1);
    if (fault == LoaderFault::Kind::BadSum)
        answer[kPacketBytes - 1] ^= 0x5A;
    answer_ = answer;
    return true;
}

uint8_t BootLoader::Erase(const uint8_t* packet)
{
    const int blocks = packet[6];
    const size_t end = kApplicationStart + size_t(blocks) * kEraseBlock;
    if (Le16(packet + 3) != kApplicationStart || end > kFlashSize)
        return kBadAddress;
    std::fill(flash_.begin() + kApplicationStart, flash_.begin() + static_cast<std::ptrdiff_t>(end), 0xFF);
    return kOk;
}

// Flash cells only go from 1 to 0: writing without an erase leaves old bits.
uint8_t BootLoader::Program(uint16_t address, const uint8_t* data, int length)
{
    if (address < kApplicationStart || address + length > int(kFlashSize))
        return kBadAddress;
    for (int i = 0; i < length; ++i)
        flash_[address + static_cast<size_t>(i)] &= data[i];
    return kOk;
}

std::optional<uint16_t> BootLoader::ImageVersion() const
{
    const uint8_t* header = flash_.data() + kApplicationStart;
    const uint16_t end = Le16(header + 4);
    if (end <= kApplicationStart || end >= 0xF400)
        return std::nullopt;
    uint32_t sum = 0;
    for (size_t at = kApplicationStart + 4; at <= end; ++at)
        sum += flash_[at];
    const uint32_t stored = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                            uint32_t(header[3]) << 24;
    const uint8_t* marks = header + 0x26;
    const uint8_t* identity = marks + sizeof kHeaderMarks;
    const uint8_t* version = identity + sizeof kIdentity + 1;
    if (sum != stored || std::memcmp(marks, kHeaderMarks, sizeof kHeaderMarks) != 0 ||
        std::memcmp(identity, kIdentity, sizeof kIdentity) != 0 || version[-1] != 0x02 || version[2] != '.' ||
        version[5] != 0)
        return std::nullopt;
    uint16_t value = 0;
    for (int i : {0, 1, 3, 4}) {
        const int digit = version[i] - '0';
        if (digit < 0 || digit > 15)
            return std::nullopt;
        value = static_cast<uint16_t>(value << 4 | digit);
    }
    return value;
}

void BootLoader::Restart()
{
    running_ = false;
    keyPieces_ = 0;
    const auto version = ImageVersion();
    if (hooks_.unplug)
        hooks_.unplug();
    // Without a valid image the keyboard stays in its loader and never
    // comes back as a keyboard.
    if (!version || neverReturn_ || !hooks_.restart) {
        neverReturn_ = false;
        return;
    }
    hooks_.restart(*version, kRebootMs);
}
