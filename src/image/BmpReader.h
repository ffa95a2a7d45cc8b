#pragma once
// Windows bitmap files read by our own code: 1, 4, 8, 16, 24 and 32 bits per
// pixel (uncompressed, run-length coded for 4 and 8, or bit fields for 16 and
// 32), bottom-up or top-down, no larger than a skin page can use,
// converted to 24-bit BGR. Every size and offset in the headers is checked
// against the file, so a lying or truncated file gives no bitmap instead of a
// read outside the buffer.
#include "image/Bitmap24.h"
#include "util/FileIo.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

Bitmap24Ptr DecodeBmp(const QByteArray& file);
// Reads a file in pieces: the head, then a plain picture's rows straight into
// the bitmap; other pictures whole.
Bitmap24Ptr LoadBmpFile(const QString& path);

// Reads length bytes at offset of the file into to; false when it cannot.
using BmpPixelReader = std::function<bool(size_t offset, uint8_t* to, size_t length)>;
// The first bytes of a file, enough for its headers and palette.
constexpr qint64 kBmpHeadBytes = 4096;
constexpr qint64 kMaxBmpFileSize = qint64(64) << 20;
// A plain 24-bit picture from the head of a file of fileSize bytes, its rows
// read through readAt; null for any other kind of picture or a broken one.
Bitmap24Ptr DecodeBmpHead(const QByteArray& head, size_t fileSize, const BmpPixelReader& readAt);

// Where a picture keeps its rows in its file.
struct BmpRows {
    int width = 0;
    int height = 0;
    bool topDown = false;
    size_t pixelOffset = 0;
    size_t stride = 0;

    // Offset of the stored row that shows picture row y (0 = top).
    size_t rowOffset(int y) const { return pixelOffset + size_t(topDown ? y : height - 1 - y) * stride; }
};
// The rows of a plain 24-bit picture from the head of a file of fileSize
// bytes, checked to lie inside it; nothing for any other kind of picture or
// a broken one.
std::optional<BmpRows> FindPlainBmpRows(const QByteArray& head, size_t fileSize);

// Part of a picture: the pixels of `area` and where they lie.
struct BmpArea {
    Bitmap24Ptr pixels;
    QRect area;
};
// The pixels of wanted, clipped to the picture, read through readAt one row
// part at a time, so the rest of the picture is never read; nothing for an
// area outside the picture.
BmpArea ReadBmpArea(const BmpRows& rows, const QRect& wanted, const BmpPixelReader& readAt);

// A plain 24-bit picture file, kept open to read parts of it.
class BmpAreaFile {
public:
    explicit BmpAreaFile(const QString& path);
    // False when the file is not a readable plain 24-bit picture.
    bool usable() const { return rows_.has_value(); }
    BmpArea read(const QRect& wanted) const;

private:
    FileReader file_;
    std::optional<BmpRows> rows_;
};

// One maximal run of non-key pixels on one row, right edge exclusive.
struct MaskRun {
    int y;
    int left;
    int right;
};

struct MaskRuns {
    int width = 0;
    int height = 0;
    std::vector<MaskRun> runs; // top row first, each row left to right
};

// Reads a window-shape mask from the file's pixels, in every format the
// pictures are read in. The key colour (0x00BBGGRR) is compared as blue,
// green, red for 24 and 32 bits, in 5-5-5 form for 15 and 16 bits, and
// against each pixel's palette colour for 1, 4 and 8 bits (run-length coded
// too). False for a broken file.
bool ReadMaskRuns(const QByteArray& file, uint32_t keyColour, MaskRuns& result);
