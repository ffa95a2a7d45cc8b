/*
 * Decodes a JPEG in memory in two layers: DecodeJpeg owns the decoder state, the error manager and
 * the bitmap, and DecodeInto makes the library calls under setjmp. A library error jumps back into
 * DecodeInto, which returns false. DecodeJpeg then destroys the decoder on success and failure
 * alike and hands out the bitmap only on success.
 */
#include "image/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// base must stay the first member: the library keeps only its address, which OnJpegError casts
// back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(errors->jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Runs the decoder; everything that must survive a longjmp lives in the caller.
// Returns false on any decoder error.
bool DecodeInto(jpeg_decompress_struct& info, ErrorManager& errors, const QByteArray& data, Bitmap24Ptr& out)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!IsPictureSizeAllowed(info.image_width, info.image_height))
        return false;
    // The library has no conversion from these two colour spaces to BGR.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return false;
    // Blue comes first, as in the bitmap, so each scanline is decoded straight into its row.
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_FASTEST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    if (info.output_components != 3)
        return false;
    out = NewBitmap24(int(info.output_width), int(info.output_height));
    if (!out)
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->row(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

Bitmap24Ptr DecodeJpeg(const QByteArray& data)
{
    if (data.isEmpty())
        return nullptr;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.output_message = IgnoreJpegMessage;
    Bitmap24Ptr bitmap;
    const bool ok = DecodeInto(info, errors, data, bitmap);
    jpeg_destroy_decompress(&info);
    if (!ok)
        return nullptr;
    return bitmap;
}
