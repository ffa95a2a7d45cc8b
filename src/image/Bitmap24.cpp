/*
 * Stores 24-bit pixels and works on them: single colours, fills, crops, clipped copies, smooth
 * stretches, blends and a box blur. Each Bitmap24 has one buffer whose stride follows from its
 * width, and the drawing functions reach it through row and pixel, which take coordinates as
 * given, so rectangles are clipped first. The NewBitmap24 functions test the size before the
 * constructor allocates. StretchHalftone borrows the buffer as a QImage to let Qt do the scaling.
 */
#include "image/Bitmap24.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>

namespace {
constexpr int kMaxSide = 32768;
constexpr int64_t kMaxBytes = int64_t(256) << 20;

// Rounds the row up to four bytes: width 5 needs 15 and gets 16, width 4 needs exactly 12.
int StrideFor(int width) { return (width * 3 + 3) & ~3; }
} // namespace

// Members are initialised in declaration order, so stride_ and height_ must stay declared before
// bits_, whose size depends on them.
Bitmap24::Bitmap24(int width, int height, bool clear)
    : width_(width), height_(height), stride_(StrideFor(width)),
      bits_(AllocatePrefaulted(size_t(stride_) * size_t(height)))
{
    if (clear)
        std::memset(bits_.get(), 0, byteCount());
}

Bitmap24::Bitmap24(const Bitmap24& other)
    : width_(other.width_), height_(other.height_), stride_(other.stride_), bits_(AllocatePrefaulted(other.byteCount()))
{
    std::memcpy(bits_.get(), other.bits_.get(), byteCount());
}

Bitmap24& Bitmap24::operator=(const Bitmap24& other)
{
    if (this != &other) {
        // Copying first means that a failed allocation leaves this bitmap unchanged; the
        // swapped-out buffer goes with the temporary.
        Bitmap24 copy(other);
        std::swap(width_, copy.width_);
        std::swap(height_, copy.height_);
        std::swap(stride_, copy.stride_);
        std::swap(bits_, copy.bits_);
    }
    return *this;
}

uint32_t Bitmap24::colourAt(int x, int y) const
{
    const uint8_t* p = pixel(x, y);
    return MakeColour(p[2], p[1], p[0]);
}

void Bitmap24::setColourAt(int x, int y, uint32_t colour)
{
    uint8_t* p = pixel(x, y);
    p[0] = uint8_t(ColourBlue(colour));
    p[1] = uint8_t(ColourGreen(colour));
    p[2] = uint8_t(ColourRed(colour));
}

void Bitmap24::fill(uint32_t colour)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            setColourAt(x, y, colour);
}

void Bitmap24::crop(int width, int height)
{
    // Zero or negative sizes become 1 and larger ones keep the current side.
    width = std::clamp(width, 1, width_);
    height = std::clamp(height, 1, height_);
    if (width == width_ && height == height_)
        return;
    const int newStride = StrideFor(width);
    // The stride shrinks with the width, so rows move and need a new buffer. Pointers and wrapped
    // images taken before the crop must not be used after it.
    PrefaultedBytes cropped = AllocatePrefaulted(size_t(newStride) * size_t(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* to = cropped.get() + size_t(y) * newStride;
        std::memcpy(to, row(y), size_t(width) * 3);
        std::memset(to + size_t(width) * 3, 0, size_t(newStride - width * 3));
    }
    bits_.swap(cropped);
    width_ = width;
    height_ = height;
    stride_ = newStride;
}

QImage Bitmap24::wrap()
{
    return QImage(bits_.get(), width_, height_, stride_, QImage::Format_BGR888);
}

QImage Bitmap24::wrap() const
{
    // The const pointer selects QImage's read-only constructor: changing that image detaches it
    // instead of writing here.
    return QImage(static_cast<const uchar*>(bits_.get()), width_, height_, stride_, QImage::Format_BGR888);
}

// On a bitmap's pixel the number reads 0xRRGGBB, the reverse of colourAt: writing 0x112233 stores
// 0x33 as blue and 0x11 as red.
uint32_t Pixel24(uint8_t* pixel, uint32_t value)
{
    if (value == NO_COLOUR)
        return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
    pixel[0] = uint8_t(value);
    pixel[1] = uint8_t(value >> 8);
    pixel[2] = uint8_t(value >> 16);
    return value;
}

bool IsPictureSizeAllowed(int64_t width, int64_t height)
{
    // Limiting the sides first keeps the product small. 8192 x 2048 just fits; 8192 x 2049 does
    // not.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height <= kMaxPicturePixels;
}

namespace {
bool SizeAllowed(int width, int height)
{
    // The byte limit can bite before the side limit: at width 32768 a row takes 98304 bytes, so at
    // most 2730 rows pass.
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
        int64_t(StrideFor(width)) * height <= kMaxBytes;
}
} // namespace

Bitmap24Ptr NewBitmap24(int width, int height)
{
    return SizeAllowed(width, height) ? std::make_unique<Bitmap24>(width, height) : nullptr;
}

Bitmap24Ptr NewBitmap24Unfilled(int width, int height)
{
    return SizeAllowed(width, height) ? std::make_unique<Bitmap24>(width, height, false) : nullptr;
}

Bitmap24Ptr CopyBitmap24(const Bitmap24& source)
{
    return std::make_unique<Bitmap24>(source);
}

void CopyBitmapRect(Bitmap24& dest, const QRect& destRect, const Bitmap24& source, int sourceX, int sourceY)
{
    // Clip the destination, keeping the source offset in step.
    QRect d = destRect.intersected(dest.rect());
    if (d.isEmpty())
        return;
    // With destRect starting at -10 and sourceX 0, the visible part starts at 0 and reads from
    // source column 10.
    int sx = sourceX + (d.left() - destRect.left());
    int sy = sourceY + (d.top() - destRect.top());
    QRect s = QRect(sx, sy, d.width(), d.height()).intersected(source.rect());
    if (s.isEmpty())
        return;
    // Clipping at the source shifts the destination equally: a source start of -3 becomes 0 and d
    // moves right by 3.
    d.translate(s.left() - sx, s.top() - sy);
    d.setSize(s.size());
    for (int y = 0; y < s.height(); ++y)
        std::memmove(dest.pixel(d.left(), d.top() + y), source.pixel(s.left(), s.top() + y), size_t(s.width()) * 3);
}

bool StretchHalftone(Bitmap24& dest, const QRect& destRect, const Bitmap24& source, const QRect& sourceRect)
{
    const QRect s = sourceRect.intersected(source.rect());
    if (s.isEmpty() || destRect.isEmpty())
        return false;
    // Scales to the whole destRect before clipping, so a partly hidden picture keeps its
    // proportions. The conversion back guarantees three bytes per pixel for the row copies below.
    const QImage scaled = source.wrap().copy(s).scaled(destRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_BGR888);
    // A destRect wholly outside dest copies no rows, yet the result is still true.
    const QRect d = destRect.intersected(dest.rect());
    for (int y = d.top(); y <= d.bottom(); ++y)
        std::memcpy(dest.pixel(d.left(), y), scaled.constScanLine(y - destRect.top()) + size_t(d.left() - destRect.left()) * 3,
                    size_t(d.width()) * 3);
    return true;
}

void BlendBitmaps(Bitmap24& target, const Bitmap24& source, int weight)
{
    if (weight > 255 || target.width() != source.width() || target.height() != source.height())
        return;
    for (int y = 0; y < target.height(); ++y) {
        uint8_t* t = target.row(y);
        const uint8_t* s = source.row(y);
        const int n = target.width() * 3;
        if (weight <= 0) {
            std::memcpy(t, s, size_t(n));
            continue;
        }
        // With weight 64, target 200 and source 100 this gives (12800 + 19200) / 256 = 125.
        for (int i = 0; i < n; ++i)
            t[i] = uint8_t((weight * t[i] + (256 - weight) * s[i]) / 256);
    }
}

void BoxBlur(Bitmap24& bitmap, int radius, int centreWeight)
{
    radius = std::clamp(radius, 0, 25);
    centreWeight = std::max(centreWeight, 0);
    if (radius == 0)
        return;
    // Averages read this snapshot; reading bitmap itself would mix already blurred pixels into
    // later ones.
    const Bitmap24 source(bitmap);
    const int w = bitmap.width(), h = bitmap.height();
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(0, y - radius), y1 = std::min(h - 1, y + radius);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - radius), x1 = std::min(w - 1, x + radius);
            int64_t sum[3] = {0, 0, 0};
            for (int yy = y0; yy <= y1; ++yy) {
                const uint8_t* p = source.pixel(x0, yy);
                for (int xx = x0; xx <= x1; ++xx, p += 3)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
            }
            const uint8_t* self = source.pixel(x, y);
            // A corner pixel with radius 1 and centreWeight 2 has 4 neighbourhood pixels plus 2,
            // so it divides by 6. The window includes the pixel itself, so the count is at least
            // 1.
            const int64_t count = int64_t(y1 - y0 + 1) * (x1 - x0 + 1) + centreWeight;
            uint8_t* out = bitmap.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t((sum[c] + int64_t(centreWeight) * self[c]) / count);
        }
    }
}

bool IsMouseButtonDown(Qt::MouseButton button)
{
    // Qt updates this state as it processes events, so a loop that handles none sees no change.
    return (QGuiApplication::mouseButtons() & button) != 0;
}
