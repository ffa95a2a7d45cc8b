#pragma once
// Blending 24-bit pixels toward one colour, as the skin tints its elements.
#include "image/Bitmap24.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The tint's blend of a run of pixels: each byte of blue, green and red
// becomes (add + keep * byte) / 256, which stays below 65536. Runs are mostly a
// few pixels, so a run is blended sixteen bytes at a time with its end masked
// off where both bitmaps have the room to read past it.
class TintBlend {
public:
    TintBlend(const int (&add)[3], int keep) : keep_(unsigned(keep)), add_{unsigned(add[0]), unsigned(add[1]), unsigned(add[2])}
    {
#if defined(__SSE2__)
        keepLanes_ = _mm_set1_epi16(short(keep));
        // Sixteen bytes start one channel further on than the sixteen before
        // them: each phase is the channel pattern read from one place later.
        uint16_t pattern[18];
        for (int j = 0; j < 18; j += 3)
            pattern[j] = uint16_t(add[0]), pattern[j + 1] = uint16_t(add[1]), pattern[j + 2] = uint16_t(add[2]);
        for (int phase = 0; phase < 3; ++phase) {
            addLanes_[phase][0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + phase));
            addLanes_[phase][1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + phase + 8));
        }
#endif
    }

    // Blends count pixels read from source (which may be pixels itself) into
    // pixels. With slack, the 15 bytes after the run may be read in both and
    // are written back unchanged in pixels.
    void apply(uint8_t* pixels, const uint8_t* source, int count, bool slack) const
    {
#if defined(__SSE2__)
        if (slack) {
            applyWide(pixels, source, 3 * count);
            return;
        }
#endif
        for (int x = 0; x < count; ++x, pixels += 3, source += 3) {
            pixels[0] = uint8_t((add_[0] + keep_ * source[0]) >> 8);
            pixels[1] = uint8_t((add_[1] + keep_ * source[1]) >> 8);
            pixels[2] = uint8_t((add_[2] + keep_ * source[2]) >> 8);
        }
    }

private:
#if defined(__SSE2__)
    void applyWide(uint8_t* pixels, const uint8_t* source, int bytes) const
    {
        // First n bytes of the 16 at kLeading + 16 - n are all ones.
        alignas(16) static constexpr uint8_t kLeading[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const __m128i zero = _mm_setzero_si128();
        for (int at = 0, phase = 0; at < bytes; at += 16, phase = phase == 2 ? 0 : phase + 1) {
            const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at));
            const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(from, zero), keepLanes_), addLanes_[phase][0]);
            const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(from, zero), keepLanes_), addLanes_[phase][1]);
            const __m128i blended = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
            __m128i* to = reinterpret_cast<__m128i*>(pixels + at);
            const __m128i inRun = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeading + 16 - std::min(16, bytes - at)));
            const __m128i kept = _mm_andnot_si128(inRun, _mm_loadu_si128(to));
            _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(inRun, blended), kept));
        }
    }
    __m128i keepLanes_;
    __m128i addLanes_[3][2];
#endif
    unsigned keep_;
    unsigned add_[3];
};

// Whether the 15 bytes after the pixels up to end lie inside the bitmap.
inline bool HasSlackAfter(const Bitmap24& bitmap, const uint8_t* end)
{
    return end + 15 <= bitmap.bits() + bitmap.byteCount();
}
