#pragma once
// 24-bit bitmaps as the skin code draws them: pixels stored blue, green, red,
// rows top-down, each row padded to a multiple of four bytes (so a row can be
// handed to QImage::Format_BGR888 without copying).
#include "util/PrefaultedMemory.h"

#include <QImage>
#include <QRect>
#include <Qt>
#include <cstdint>
#include <memory>
#include <vector>

constexpr uint32_t NO_COLOUR = 0x80000000u;

// Colours are 0x00BBGGRR.
inline int ColourRed(uint32_t c) { return c & 0xFF; }
inline int ColourGreen(uint32_t c) { return (c >> 8) & 0xFF; }
inline int ColourBlue(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint32_t MakeColour(int r, int g, int b) { return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16; }

class Bitmap24 {
public:
    // Pixels start black, or undefined when the caller fills every row itself
    // (decoders: clearing a page-sized picture first costs as much as decoding it).
    Bitmap24(int width, int height, bool clear = true);
    Bitmap24(const Bitmap24& other);
    Bitmap24& operator=(const Bitmap24& other);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    QRect rect() const { return QRect(0, 0, width_, height_); }
    uint8_t* bits() { return bits_.get(); }
    const uint8_t* bits() const { return bits_.get(); }
    size_t byteCount() const { return size_t(stride_) * size_t(height_); }
    uint8_t* row(int y) { return bits_.get() + size_t(y) * stride_; }
    const uint8_t* row(int y) const { return bits_.get() + size_t(y) * stride_; }
    uint8_t* pixel(int x, int y) { return row(y) + size_t(x) * 3; }
    const uint8_t* pixel(int x, int y) const { return row(y) + size_t(x) * 3; }

    // 0x00BBGGRR of one pixel; the point must lie inside.
    uint32_t colourAt(int x, int y) const;
    void setColourAt(int x, int y, uint32_t colour);
    void fill(uint32_t colour);
    // Keeps the top-left width x height (both at most the current size).
    void crop(int width, int height);

    // A QImage that shares this bitmap's pixels; valid while the bitmap lives
    // and is not resized.
    QImage wrap();
    QImage wrap() const;

private:
    int width_;
    int height_;
    int stride_;
    PrefaultedBytes bits_;
};

using Bitmap24Ptr = std::unique_ptr<Bitmap24>;

// Value 0x80000000 reads the three bytes as one little-endian 24-bit number;
// any other value writes its three low bytes and is returned.
uint32_t Pixel24(uint8_t* pixel, uint32_t value);
// The largest picture a skin page can use: wider or taller than any screen a
// page is shown on is refused before decoding, so a small file that claims a
// huge size cannot make a huge bitmap.
constexpr int kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = int64_t(4096) * 4096;
bool IsPictureSizeAllowed(int64_t width, int64_t height);

// An empty (black) bitmap; null for a non-positive or absurd size.
Bitmap24Ptr NewBitmap24(int width, int height);
// As NewBitmap24, for a caller that writes every pixel itself.
Bitmap24Ptr NewBitmap24Unfilled(int width, int height);
Bitmap24Ptr CopyBitmap24(const Bitmap24& source);

// Copies a rectangle of source (at sourceX, sourceY) to dest at destRect,
// clipped to both bitmaps.
void CopyBitmapRect(Bitmap24& dest, const QRect& destRect, const Bitmap24& source, int sourceX, int sourceY);

// Smooth (area-averaged) stretch of sourceRect into destRect.
bool StretchHalftone(Bitmap24& dest, const QRect& destRect, const Bitmap24& source, const QRect& sourceRect);
// Equal sizes: weight 1..255 mixes (weight * target + (256 - weight) * source) / 256
// into target; weight <= 0 copies source; above 255 nothing happens.
void BlendBitmaps(Bitmap24& target, const Bitmap24& source, int weight);
// Average over (2 * radius + 1)^2 clipped at the edges, the pixel itself
// counted centreWeight extra times. Radius at most 25.
void BoxBlur(Bitmap24& bitmap, int radius, int centreWeight);

// Whether the logical mouse button is down now (the window system already
// applies swapped buttons).
bool IsMouseButtonDown(Qt::MouseButton button);
