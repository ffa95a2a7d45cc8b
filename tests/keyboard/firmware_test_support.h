#pragma once
// Firmware images and Intel-HEX text for the firmware tests.
#include "keyboard/FirmwareImage.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <vector>

namespace fwtest {

inline void PutLe16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A small application image from address 0 up to imageEnd: a valid header
// (markers, identity, version text, 32-bit sum) and a counting body.
inline std::vector<uint8_t> MakeImage(uint16_t imageEnd, uint16_t version, const char* identity = "QN-5172-PX3316C")
{
    std::vector<uint8_t> b(size_t(imageEnd) + 1, 0xFF);
    for (size_t at = 0x8006; at <= imageEnd; ++at)
        b[at] = uint8_t(at * 7 + 3);
    PutLe16(b, 0x8004, imageEnd);
    const uint8_t marks[] = {0x80, 0x08, 0x08, 0x80, 0x01};
    std::memcpy(&b[0x8026], marks, sizeof marks);
    size_t at = 0x802B;
    std::memcpy(&b[at], identity, std::strlen(identity) + 1);
    at += std::strlen(identity) + 1;
    b[at++] = 0x02;
    const QByteArray text = FirmwareVersionText(version);
    std::memcpy(&b[at], text.constData(), 5);
    b[at + 5] = 0;
    uint32_t sum = 0;
    for (size_t i = 0x8004; i <= imageEnd; ++i)
        sum += b[i];
    for (int i = 0; i < 4; ++i)
        b[0x8000 + i] = uint8_t(sum >> (8 * i));
    return b;
}

inline QByteArray HexRecord(uint8_t type, uint16_t address, const uint8_t* data, size_t count)
{
    std::vector<uint8_t> rec = {uint8_t(count), uint8_t(address >> 8), uint8_t(address), type};
    rec.insert(rec.end(), data, data + count);
    uint8_t sum = 0;
    for (uint8_t v : rec)
        sum = uint8_t(sum + v);
    rec.push_back(uint8_t(-sum));
    QByteArray line = ":";
    for (uint8_t v : rec)
        line += QByteArray::number(v, 16).rightJustified(2, '0').toUpper();
    return line;
}

// Data records of `perLine` bytes from address `from`, then the end record.
inline QByteArray ToHex(const std::vector<uint8_t>& bytes, size_t from = 0, size_t perLine = 16,
                        const char* lineEnd = "\n")
{
    QByteArray text;
    for (size_t at = from; at < bytes.size(); at += perLine) {
        const size_t n = std::min(perLine, bytes.size() - at);
        text += HexRecord(0, uint16_t(at), bytes.data() + at, n) + lineEnd;
    }
    return text + HexRecord(1, 0, nullptr, 0) + lineEnd;
}

} // namespace fwtest
