#include "util/Utf16Text.h"

#include <cstdint>

QString Utf16Text(const void* units, int maxUnits)
{
    if (!units || maxUnits <= 0)
        return {};
    // Little-endian units read byte by byte: no alignment is assumed.
    const auto* bytes = static_cast<const uint8_t*>(units);
    QString text;
    for (int i = 0; i < maxUnits; ++i) {
        const char16_t unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}
