// Skin pictures in JPEG form.
#include "FuzzSupport.h"
#include "image/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const Bitmap24Ptr bitmap = DecodeJpeg(fuzz::Bytes(data, size))) {
        if (!IsPictureSizeAllowed(bitmap->width(), bitmap->height()))
            __builtin_trap();
        // Rows hold three bytes per pixel, so this is the last row's final byte; volatile keeps
        // the read from being optimised away.
        volatile uint8_t last = bitmap->row(bitmap->height() - 1)[bitmap->width() * 3 - 1];
        (void)last;
    }
    return 0;
}
