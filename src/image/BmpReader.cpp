#include "image/BmpReader.h"

#include "util/FileIo.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;
constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;

struct Reader {
    const uint8_t* data;
    size_t size;
    // The whole file's length when data holds only its head.
    size_t fileSize = size;
    bool has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    bool fileHas(size_t offset, size_t length) const { return offset <= fileSize && length <= fileSize - offset; }
    uint16_t u16(size_t o) const { return uint16_t(data[o] | data[o + 1] << 8); }
    uint32_t u32(size_t o) const { return uint32_t(data[o]) | uint32_t(data[o + 1]) << 8 | uint32_t(data[o + 2]) << 16 | uint32_t(data[o + 3]) << 24; }
};

struct PaletteEntry {
    uint8_t b, g, r;
};

struct DibLayout : BmpRows {
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t masks[3] = {0, 0, 0};
    std::vector<PaletteEntry> palette;

    bool IsRunLength() const { return compression == BI_RLE4 || compression == BI_RLE8; }
};

// Reads and checks the file and info headers, palette and pixel area bounds.
bool ParseDib(const Reader& in, DibLayout& dib)
{
    if (!in.has(0, kFileHeaderSize + 4) || in.data[0] != 'B' || in.data[1] != 'M')
        return false;
    const uint32_t pixelOffsetField = in.u32(10);
    const uint32_t headerSize = in.u32(kFileHeaderSize);
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize)
        return false;
    if (!in.has(kFileHeaderSize, headerSize))
        return false;

    const size_t h = kFileHeaderSize;
    int64_t height = 0;
    int paletteEntrySize = 4;
    uint32_t coloursUsed = 0;
    size_t afterHeader = h + headerSize;
    if (headerSize == kCoreHeaderSize) {
        dib.width = in.u16(h + 4);
        height = in.u16(h + 6);
        dib.bitCount = in.u16(h + 10);
        paletteEntrySize = 3;
    } else {
        dib.width = int32_t(in.u32(h + 4));
        height = int32_t(in.u32(h + 8));
        dib.bitCount = in.u16(h + 14);
        dib.compression = in.u32(h + 16);
        coloursUsed = in.u32(h + 32);
        if (dib.compression == BI_BITFIELDS || dib.compression == BI_ALPHABITFIELDS) {
            // The masks sit right after the first 40 header bytes, after a
            // plain info header as well as inside the larger ones.
            const size_t maskAt = h + kInfoHeaderSize;
            if (!in.has(maskAt, 12))
                return false;
            if (headerSize == kInfoHeaderSize)
                afterHeader += dib.compression == BI_ALPHABITFIELDS ? 16 : 12;
            for (int i = 0; i < 3; ++i)
                dib.masks[i] = in.u32(maskAt + 4 * i);
        }
    }
    dib.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (!IsPictureSizeAllowed(dib.width, height))
        return false;
    dib.height = int(height);

    const bool fields = dib.compression == BI_BITFIELDS || dib.compression == BI_ALPHABITFIELDS;
    switch (dib.bitCount) {
    case 1: case 24:
        if (dib.compression != BI_RGB)
            return false;
        break;
    case 4: case 8:
        // Run-length pictures are stored bottom-up only.
        if (dib.compression == BI_RLE4 || dib.compression == BI_RLE8) {
            if (dib.compression != (dib.bitCount == 4 ? BI_RLE4 : BI_RLE8) || dib.topDown)
                return false;
        } else if (dib.compression != BI_RGB) {
            return false;
        }
        break;
    case 15: case 16: case 32:
        if (dib.compression != BI_RGB && !fields)
            return false;
        break;
    default:
        return false;
    }

    if (dib.bitCount <= 8) {
        const uint32_t full = 1u << dib.bitCount;
        const uint32_t count = (coloursUsed == 0 || coloursUsed > full) ? full : coloursUsed;
        if (!in.has(afterHeader, size_t(count) * paletteEntrySize))
            return false;
        dib.palette.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = in.data + afterHeader + size_t(i) * paletteEntrySize;
            dib.palette[i] = {e[0], e[1], e[2]};
        }
        afterHeader += size_t(count) * paletteEntrySize;
    }

    if (dib.IsRunLength()) {
        // The runs take what the file holds from the pixel offset on.
        dib.pixelOffset = pixelOffsetField >= afterHeader && pixelOffsetField < in.fileSize ? pixelOffsetField : afterHeader;
        return dib.pixelOffset < in.fileSize;
    }

    // 15-bit pixels are stored in two bytes like 16-bit ones.
    const size_t storedBits = dib.bitCount == 15 ? 16 : size_t(dib.bitCount);
    dib.stride = ((size_t(dib.width) * storedBits + 31) / 32) * 4;
    const size_t pixelBytes = dib.stride * size_t(dib.height);
    // A pixel offset that points into the headers or past the data is ignored.
    dib.pixelOffset = afterHeader;
    if (pixelOffsetField >= afterHeader && in.fileHas(pixelOffsetField, pixelBytes))
        dib.pixelOffset = pixelOffsetField;
    return in.fileHas(dib.pixelOffset, pixelBytes);
}

// Scales a masked channel to 8 bits.
struct Channel {
    uint32_t mask;
    int shift;
    int bits;
    explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
    uint8_t operator()(uint32_t value) const
    {
        if (bits == 0)
            return 0;
        const uint32_t v = (value & mask) >> shift;
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        return uint8_t((uint64_t(v) * 255 + max / 2) / max);
    }
};

// One stored row to blue, green, red: every depth but plain 24 bits, whose
// rows are read in place.
void ConvertRow(const DibLayout& dib, const uint8_t* src, uint8_t* out)
{
    const int w = dib.width;
    auto fromPalette = [&](uint32_t index, uint8_t* p) {
        if (index < dib.palette.size()) {
            p[0] = dib.palette[index].b;
            p[1] = dib.palette[index].g;
            p[2] = dib.palette[index].r;
        } else {
            p[0] = p[1] = p[2] = 0;
        }
    };
    switch (dib.bitCount) {
    case 1:
        for (int x = 0; x < w; ++x)
            fromPalette((src[x >> 3] >> (7 - (x & 7))) & 1, out + x * 3);
        break;
    case 4:
        for (int x = 0; x < w; ++x)
            fromPalette((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F, out + x * 3);
        break;
    case 8:
        for (int x = 0; x < w; ++x)
            fromPalette(src[x], out + x * 3);
        break;
    case 15:
    case 16: {
        const bool fields = dib.compression != BI_RGB;
        const Channel r(fields ? dib.masks[0] : 0x7C00), g(fields ? dib.masks[1] : 0x03E0), b(fields ? dib.masks[2] : 0x001F);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = uint32_t(src[x * 2] | src[x * 2 + 1] << 8);
            out[x * 3] = b(v);
            out[x * 3 + 1] = g(v);
            out[x * 3 + 2] = r(v);
        }
        break;
    }
    case 32: {
        const bool fields = dib.compression != BI_RGB;
        const Channel r(fields ? dib.masks[0] : 0xFF0000), g(fields ? dib.masks[1] : 0x00FF00), b(fields ? dib.masks[2] : 0x0000FF);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = src + x * 4;
            const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            out[x * 3] = b(v);
            out[x * 3 + 1] = g(v);
            out[x * 3 + 2] = r(v);
        }
        break;
    }
    }
}

// Expands run-length pixels into one palette index per pixel, rows bottom-up
// as stored. Pixels the runs never reach keep index 0; runs past a row's end
// or the last row are cut off, and a code cut off by the end of the data ends
// the picture.
std::vector<uint8_t> ExpandRunLength(const Reader& in, const DibLayout& dib)
{
    const size_t width = size_t(dib.width), height = size_t(dib.height);
    std::vector<uint8_t> indices(width * height, 0);
    const bool nibbles = dib.compression == BI_RLE4;
    size_t x = 0, y = 0, at = dib.pixelOffset;
    auto put = [&](uint8_t index) {
        if (x < width && y < height)
            indices[y * width + x] = index;
        ++x;
    };
    while (at + 2 <= in.size && y < height) {
        const uint8_t count = in.data[at], value = in.data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i)
                put(nibbles ? uint8_t((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of row
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            break;
        } else if (value == 2) { // move right and up
            if (at + 2 > in.size)
                break;
            x += in.data[at];
            y += in.data[at + 1];
            at += 2;
        } else { // `value` pixels stored as they are, padded to a word
            const size_t bytes = nibbles ? (size_t(value) + 1) / 2 : value;
            if (!in.has(at, bytes))
                break;
            for (int i = 0; i < value; ++i)
                put(nibbles ? uint8_t((i & 1) ? in.data[at + i / 2] & 0x0F : in.data[at + i / 2] >> 4) : in.data[at + i]);
            at += bytes + (bytes & 1);
        }
    }
    return indices;
}

Bitmap24Ptr DecodeRunLength(const Reader& in, const DibLayout& dib)
{
    Bitmap24Ptr bitmap = NewBitmap24(dib.width, dib.height);
    if (!bitmap)
        return nullptr;
    const std::vector<uint8_t> indices = ExpandRunLength(in, dib);
    for (int y = 0; y < dib.height; ++y) {
        const uint8_t* stored = indices.data() + size_t(dib.height - 1 - y) * size_t(dib.width);
        uint8_t* out = bitmap->row(y);
        for (int x = 0; x < dib.width; ++x, out += 3) {
            const PaletteEntry e = stored[x] < dib.palette.size() ? dib.palette[stored[x]] : PaletteEntry{0, 0, 0};
            out[0] = e.b;
            out[1] = e.g;
            out[2] = e.r;
        }
    }
    return bitmap;
}

// Row padding too, so the bitmap never holds undefined bytes.
void ClearRowPadding(Bitmap24& bitmap, int y)
{
    const size_t used = size_t(bitmap.width()) * 3;
    std::memset(bitmap.row(y) + used, 0, size_t(bitmap.stride()) - used);
}

// Plain 24-bit rows are stored as the bitmap keeps them (blue, green, red,
// padded to four bytes): they are read into it in one piece, then put top
// down. Skin pages are such pictures, and a page-sized picture read this way
// needs no second page-sized buffer.
Bitmap24Ptr ReadPlainRows(const BmpRows& dib, const BmpPixelReader& readAt)
{
    Bitmap24Ptr bitmap = NewBitmap24Unfilled(dib.width, dib.height);
    if (!bitmap || size_t(bitmap->stride()) != dib.stride || !readAt(dib.pixelOffset, bitmap->bits(), bitmap->byteCount()))
        return nullptr;
    const size_t stride = dib.stride;
    std::vector<uint8_t> spare(stride);
    for (int y = 0; !dib.topDown && y < dib.height / 2; ++y) {
        uint8_t* top = bitmap->row(y);
        uint8_t* bottom = bitmap->row(dib.height - 1 - y);
        std::memcpy(spare.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, spare.data(), stride);
    }
    for (int y = 0; y < dib.height; ++y)
        ClearRowPadding(*bitmap, y);
    return bitmap;
}

bool IsPlain24(const DibLayout& dib) { return dib.bitCount == 24 && dib.compression == BI_RGB; }

} // namespace

std::optional<BmpRows> FindPlainBmpRows(const QByteArray& head, size_t fileSize)
{
    const Reader in{reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()), fileSize};
    DibLayout dib;
    if (!ParseDib(in, dib) || !IsPlain24(dib))
        return std::nullopt;
    return BmpRows(dib);
}

Bitmap24Ptr DecodeBmpHead(const QByteArray& head, size_t fileSize, const BmpPixelReader& readAt)
{
    const std::optional<BmpRows> rows = FindPlainBmpRows(head, fileSize);
    return rows ? ReadPlainRows(*rows, readAt) : nullptr;
}

BmpArea ReadBmpArea(const BmpRows& rows, const QRect& wanted, const BmpPixelReader& readAt)
{
    const QRect area = wanted.intersected(QRect(0, 0, rows.width, rows.height));
    if (area.isEmpty())
        return {};
    Bitmap24Ptr pixels = NewBitmap24Unfilled(area.width(), area.height());
    if (!pixels)
        return {};
    const size_t rowPart = size_t(area.width()) * 3;
    for (int y = 0; y < area.height(); ++y) {
        if (!readAt(rows.rowOffset(area.y() + y) + size_t(area.x()) * 3, pixels->row(y), rowPart))
            return {};
        ClearRowPadding(*pixels, y);
    }
    return {std::move(pixels), area};
}

Bitmap24Ptr DecodeBmp(const QByteArray& file)
{
    const Reader in{reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())};
    DibLayout dib;
    if (!ParseDib(in, dib))
        return nullptr;
    if (dib.IsRunLength())
        return DecodeRunLength(in, dib);
    if (IsPlain24(dib))
        return ReadPlainRows(dib, [&in](size_t offset, uint8_t* to, size_t length) {
            std::memcpy(to, in.data + offset, length); // ParseDib found the rows inside
            return true;
        });
    Bitmap24Ptr bitmap = NewBitmap24Unfilled(dib.width, dib.height);
    if (!bitmap)
        return nullptr;
    for (int y = 0; y < dib.height; ++y) {
        uint8_t* out = bitmap->row(y);
        ConvertRow(dib, in.data + dib.rowOffset(y), out);
        ClearRowPadding(*bitmap, y);
    }
    return bitmap;
}

namespace {
// The head of a file no larger than a picture may be: its headers and any
// palette. Empty when the file cannot be read.
QByteArray ReadHead(const FileReader& file)
{
    if (!file.isOpen() || file.size() > kMaxBmpFileSize)
        return {};
    QByteArray head(qsizetype(std::min<qint64>(file.size(), kBmpHeadBytes)), Qt::Uninitialized);
    return file.readAt(0, head.data(), size_t(head.size())) ? head : QByteArray();
}

BmpPixelReader PixelsOf(const FileReader& file)
{
    return [&file](size_t offset, uint8_t* to, size_t length) { return file.readAt(qint64(offset), to, length); };
}
} // namespace

Bitmap24Ptr LoadBmpFile(const QString& path)
{
    const FileReader file(path);
    const QByteArray head = ReadHead(file);
    if (head.isEmpty())
        return nullptr;
    // Plain pictures read their rows from the file into place, the others are read whole.
    if (Bitmap24Ptr plain = DecodeBmpHead(head, size_t(file.size()), PixelsOf(file)))
        return plain;
    QByteArray whole(qsizetype(file.size()), Qt::Uninitialized);
    return file.readAt(0, whole.data(), size_t(whole.size())) ? DecodeBmp(whole) : nullptr;
}

BmpAreaFile::BmpAreaFile(const QString& path) : file_(path)
{
    if (const QByteArray head = ReadHead(file_); !head.isEmpty())
        rows_ = FindPlainBmpRows(head, size_t(file_.size()));
}

BmpArea BmpAreaFile::read(const QRect& wanted) const
{
    return rows_ ? ReadBmpArea(*rows_, wanted, PixelsOf(file_)) : BmpArea{};
}

namespace {
// The runs of pixels that are not the key colour, row by row.
template <typename IsKey> void CollectRuns(int width, int height, IsKey isKey, MaskRuns& result)
{
    result.width = width;
    result.height = height;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            while (x < width && isKey(y, x))
                ++x;
            if (x >= width)
                break;
            const int start = x;
            while (x < width && !isKey(y, x))
                ++x;
            result.runs.push_back({y, start, x});
        }
    }
}
} // namespace

bool ReadMaskRuns(const QByteArray& file, uint32_t keyColour, MaskRuns& result)
{
    result = {};
    const Reader in{reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())};
    DibLayout dib;
    if (!ParseDib(in, dib))
        return false;
    const int bpp = dib.bitCount;
    const uint8_t keyR = uint8_t(ColourRed(keyColour)), keyG = uint8_t(ColourGreen(keyColour)), keyB = uint8_t(ColourBlue(keyColour));

    // Palette pictures (run-length coded or not): each pixel's colour as the
    // picture itself shows it.
    if (bpp <= 8) {
        const Bitmap24Ptr picture = DecodeBmp(file);
        if (!picture)
            return false;
        CollectRuns(dib.width, dib.height, [&](int y, int x) {
            const uint8_t* p = picture->pixel(x, y);
            return p[0] == keyB && p[1] == keyG && p[2] == keyR;
        }, result);
        return true;
    }

    const uint32_t key555 = uint32_t(keyR >> 3) << 10 | uint32_t(keyG >> 3) << 5 | uint32_t(keyB >> 3);
    CollectRuns(dib.width, dib.height, [&](int y, int x) {
        const uint8_t* row = in.data + dib.rowOffset(y);
        if (bpp == 15 || bpp == 16)
            return (uint32_t(row[x * 2] | row[x * 2 + 1] << 8) & 0x7FFF) == key555;
        const uint8_t* p = row + x * (bpp / 8);
        return p[0] == keyB && p[1] == keyG && p[2] == keyR;
    }, result);
    return true;
}
