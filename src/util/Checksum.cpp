#include "util/Checksum.h"

template <typename T> static T AddBytes(T start, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    T sum = start;
    for (size_t i = 0; i < length; ++i)
        sum = static_cast<T>(sum + bytes[i]);
    return sum;
}

uint16_t Sum16(uint16_t start, const void* data, size_t length) { return AddBytes<uint16_t>(start, data, length); }
uint8_t Sum8(const void* data, size_t length) { return AddBytes<uint8_t>(0, data, length); }
uint32_t Sum32(const void* data, size_t length) { return AddBytes<uint32_t>(0, data, length); }
