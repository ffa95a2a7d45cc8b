#pragma once
// BMP files written by the tests themselves: any depth, palette and bit fields.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <functional>
#include <vector>

namespace skintest {

inline void PutLe(QByteArray& b, qsizetype at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

struct BmpLayout {
    int width = 4;
    int height = 3;
    int bpp = 24;
    bool topDown = false;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;   // bit fields for 16/32 bits
    std::vector<uint32_t> palette; // 0x00RRGGBB entries
    // Stored value of the pixel at (x, y), y = 0 the top row: a palette index,
    // a 16-bit word, or 0x00RRGGBB for 24 and 32 bits.
    std::function<uint32_t(int x, int y)> pixel;
};

// A BMP file with a 40-byte info header (masks after it when given).
inline QByteArray MakeBmp(const BmpLayout& s)
{
    const int stride = ((s.width * s.bpp + 31) / 32) * 4;
    const int paletteBytes = int(s.palette.size()) * 4;
    const int maskBytes = int(s.masks.size()) * 4;
    const int offset = 14 + 40 + maskBytes + paletteBytes;
    QByteArray b(offset + stride * s.height, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLe(b, 2, uint32_t(b.size()), 4);
    PutLe(b, 10, uint32_t(offset), 4);
    PutLe(b, 14, 40, 4);
    PutLe(b, 18, uint32_t(s.width), 4);
    PutLe(b, 22, uint32_t(s.topDown ? -s.height : s.height), 4);
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, uint32_t(s.bpp), 2);
    PutLe(b, 30, s.compression, 4);
    PutLe(b, 46, uint32_t(s.palette.size()), 4);
    for (size_t i = 0; i < s.masks.size(); ++i)
        PutLe(b, 54 + qsizetype(i) * 4, s.masks[i], 4);
    for (size_t i = 0; i < s.palette.size(); ++i)
        PutLe(b, 54 + maskBytes + qsizetype(i) * 4, s.palette[i], 4);
    for (int y = 0; y < s.height; ++y) {
        const int stored = s.topDown ? y : s.height - 1 - y;
        const qsizetype row = offset + qsizetype(stored) * stride;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = s.pixel(x, y);
            switch (s.bpp) {
            case 1: if (v & 1) b[row + x / 8] = char(uint8_t(b[row + x / 8]) | (0x80 >> (x % 8))); break;
            case 4: b[row + x / 2] = char(uint8_t(b[row + x / 2]) | ((v & 15) << ((x & 1) ? 0 : 4))); break;
            case 8: b[row + x] = char(v); break;
            case 16: PutLe(b, row + x * 2, v, 2); break;
            case 24: PutLe(b, row + x * 3, v, 3); break;
            case 32: PutLe(b, row + x * 4, v, 4); break;
            }
        }
    }
    return b;
}

// 0x00BBGGRR -> the 0x00RRGGBB a 24-bit BMP stores little-endian as B, G, R.
inline uint32_t Stored(uint32_t colour)
{
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A 24-bit picture whose pixel (x, y) has the colour given (0x00BBGGRR).
inline QByteArray MakeBmp24(int w, int h, std::function<uint32_t(int, int)> colour)
{
    BmpLayout s;
    s.width = w;
    s.height = h;
    s.bpp = 24;
    s.pixel = [colour](int x, int y) { return Stored(colour(x, y)); };
    return MakeBmp(s);
}

inline QByteArray Solid(int w, int h, uint32_t colour)
{
    return MakeBmp24(w, h, [colour](int, int) { return colour; });
}

} // namespace skintest
