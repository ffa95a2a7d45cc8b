/*
 * Adds up the bytes of a block at three widths; a block that comes in pieces can be summed by
 * passing each result as the next start.
 */
#include "util/Checksum.h"

uint16_t Sum16(uint16_t start, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint16_t sum = start;
    for (size_t i = 0; i < length; ++i)
        sum = static_cast<uint16_t>(sum + bytes[i]);
    return sum;
}

uint8_t Sum8(uint8_t start, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Summed wide and cut once at the end, which equals wrapping at every byte: 0xF0 + 0x20 =
    // 0x110 returns 0x10.
    unsigned sum = start;
    for (size_t i = 0; i < length; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

uint32_t Sum32(uint32_t start, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = start;
    for (size_t i = 0; i < length; ++i)
        sum += bytes[i];
    return sum;
}
