// BMP reader, mask runs, JPEG decoding and the pixel helpers.
#include "support/BmpWriter.h"

#include <gtest/gtest.h>
#include "image/JpegDecoder.h"
#include "image/BmpReader.h"

#include <QImage>
#include <QTemporaryDir>
#include <csetjmp>
#include <tuple>
#include <jpeglib.h>

using namespace skintest;

namespace {

// One stored format for the depth test. The three values are what the file holds, not what the
// reader returns: a palette index for 1, 4 and 8 bits, and a packed pixel for the deeper ones.
struct DepthCase {
    const char* label;
    int bpp;
    uint32_t compression;
    // Channel masks in the order red, green, blue, given in the cases with compression 3 and left
    // empty in the others.
    std::vector<uint32_t> masks;
    std::vector<uint32_t> palette;
    // stored value for "red" (top-left) and "blue" (bottom-right), others "green"
    uint32_t red, green, blue;
};

std::vector<DepthCase> DepthCases()
{
    // Entries are 0xRRGGBB. Index 0 is black and no case stores it, so a reader that loses the
    // index and falls back to 0 fails on colour. In the last case of the table the fields sit one
    // byte higher than in a plain 32-bit pixel: a reader ignoring the masks would take the stored
    // red 0x0000FF00 for green.
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    return {
        {"1 bit", 1, 0, {}, {0x00FF00, 0xFF0000}, 1, 0, 1}, // two colours: red and green
        {"4 bit", 4, 0, {}, palette, 1, 2, 3},
        {"8 bit", 8, 0, {}, palette, 1, 2, 3},
        {"16 bit 5-5-5", 16, 0, {}, {}, 0x7C00, 0x03E0, 0x001F},
        {"16 bit 5-6-5 fields", 16, 3, {0xF800, 0x07E0, 0x001F}, {}, 0xF800, 0x07E0, 0x001F},
        {"24 bit", 24, 0, {}, {}, 0xFF0000, 0x00FF00, 0x0000FF},
        {"32 bit", 32, 0, {}, {}, 0xFF0000, 0x00FF00, 0x0000FF},
        {"32 bit fields", 32, 3, {0x0000FF00, 0x00FF0000, 0xFF000000}, {}, 0x0000FF00, 0x00FF0000, 0xFF000000},
    };
}

// The two ways a picture is read: from bytes in memory, and from a file in
// pieces (the head, then a plain picture's rows straight into the bitmap).
struct Decoder {
    const char* label;
    // Gives the decoded picture, or null when the picture is refused. The tests that loop over
    // kDecoders expect the same answer from both ways of reading.
    std::function<Bitmap24Ptr(const QByteArray&)> decode;
};

// Writes the bytes to a temporary folder and reads them back by path. The folder is deleted on
// return, so the bitmap handed back has to hold its own pixels. Null means that either the write
// or the read failed.
Bitmap24Ptr LoadThroughFile(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.bmp"));
    return WriteFile(path, bytes) ? LoadBmpFile(path) : nullptr;
}

// A plain 24-bit picture whose pixels all differ, so a row or column read
// from the wrong place shows.
BmpLayout PlainPattern(int width, int height, bool topDown)
{
    BmpLayout s;
    s.width = width;
    s.height = height;
    s.bpp = 24;
    s.topDown = topDown;
    // The sum x * 7 + y * 13 fills red and green, and blue is a second, independent sum. At x 300,
    // y 96 the first is 3348 (0x0D14) and the second 780, whose low byte is 0x0C, so the stored
    // pixel is 0x0D140C. Sizes must stay small enough for the first sum to fit in 16 bits.
    s.pixel = [](int x, int y) { return uint32_t(x * 7 + y * 13) << 8 | uint32_t((y * 5 + x) & 0xFF); };
    return s;
}

const Decoder kDecoders[] = {{"in memory", [](const QByteArray& b) { return DecodeBmp(b); }},
                             {"from a file", LoadThroughFile}};

} // namespace

// Runs each depth, both row orders and both ways of reading through one small picture with two
// marked corners, and checks both corners and the middle.
TEST(BmpReader, ReadsEveryDepthInBothOrientations)
{
    for (const Decoder& decoder : kDecoders)
    for (const DepthCase& c : DepthCases()) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(decoder.label) + ", " + c.label + (topDown ? " top-down" : " bottom-up"));
            BmpLayout s;
            // Eleven pixels take 2 bytes at 1 bit, 6 at 4 bits and 33 at 24 bits, and these rows
            // are padded to 4, 8 and 36 bytes.
            s.width = 11; // odd width exercises row padding and partial bytes
            s.height = 5;
            s.bpp = c.bpp;
            s.topDown = topDown;
            s.compression = c.compression;
            s.masks = c.masks;
            s.palette = c.palette;
            // The marks sit in opposite corners so that a flipped picture shows: with the rows in
            // the wrong order, pixel (0, 0) would come from the bottom row and be green instead of
            // red. The lambda holds c by reference, so the file must be made within this pass of
            // the loop.
            s.pixel = [&](int x, int y) {
                if (x == 0 && y == 0)
                    return c.red;
                if (x == 10 && y == 4)
                    return c.blue;
                return c.green;
            };
            const Bitmap24Ptr bmp = decoder.decode(MakeBmp(s));
            ASSERT_TRUE(bmp);
            EXPECT_EQ(bmp->width(), 11);
            EXPECT_EQ(bmp->height(), 5);
            // colourAt has red in the low byte and blue in the third, the reverse of the 0xRRGGBB
            // values in the file, so red reads 0x0000FF and blue 0xFF0000.
            EXPECT_EQ(bmp->colourAt(0, 0), 0x0000FFu);
            EXPECT_EQ(bmp->colourAt(5, 2), 0x00FF00u);
            // The 1-bit palette has no blue: index 1 is red there.
            EXPECT_EQ(bmp->colourAt(10, 4), c.bpp == 1 ? 0x0000FFu : 0xFF0000u);
        }
    }
}

TEST(BmpReader, CoreHeaderAndShortPalette)
{
    // 12-byte header, 3-byte palette entries, 8 bits.
    QByteArray b(14 + 12 + 2 * 3 + 4 * 2, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // The pixels start at 14 + 12 + 6 = 32, right after the two palette entries, and the file ends
    // at byte 40.
    PutLe(b, 10, 14 + 12 + 6, 4);
    PutLe(b, 14, 12, 4);
    // The 12-byte header holds width and height in two bytes each, not four, which puts the depth
    // at offset 24 instead of 28. A full palette for 8 bits would need 256 * 3 = 768 bytes.
    PutLe(b, 18, 2, 2);
    PutLe(b, 20, 2, 2);
    PutLe(b, 22, 1, 2);
    PutLe(b, 24, 8, 2);
    // palette entry count for core headers is 2^bpp; the file only has room for
    // two entries, so the whole file is refused rather than read past its end.
    EXPECT_FALSE(DecodeBmp(b));

    // An 8-bit info-header file using 2 palette entries but pixel index 7:
    // indexes beyond the palette read black.
    BmpLayout s;
    s.width = 2;
    s.height = 1;
    s.bpp = 8;
    s.palette = {0xFFFFFF, 0x00FF00};
    // Index 1 is the last entry of the palette, and index 7 lies past it. Unlike the file above,
    // this one is still decoded: a bad index costs one black pixel, not the picture.
    s.pixel = [](int x, int) { return x == 0 ? 1u : 7u; };
    const Bitmap24Ptr bmp = DecodeBmp(MakeBmp(s));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->colourAt(0, 0), 0x00FF00u);
    EXPECT_EQ(bmp->colourAt(1, 0), 0u);
}

TEST(BmpReader, BrokenHeadersGiveNoBitmap)
{
    const QByteArray good = Solid(8, 8, 0x123456);
    // The unspoiled file has to decode first, otherwise the refusals below would prove nothing
    // about the single change each case makes.
    ASSERT_TRUE(DecodeBmp(good));
    struct Broken {
        const char* label;
        // Edits its own copy of the good file in place.
        std::function<void(QByteArray&)> spoil;
    };
    // The patched offsets are 14 for the header size, 18 width, 22 height, 28 depth and 30
    // compression. The most negative height has no positive counterpart in 32 bits, so it can't
    // simply be negated to get a row count. For the bit fields, three masks after a 40-byte header
    // would take bytes 54 to 65, and the file is cut at 60.
    const Broken cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"not BM", [](QByteArray& b) { b[0] = 'X'; }},
        {"truncated pixels", [](QByteArray& b) { b.chop(5); }},
        {"truncated header", [](QByteArray& b) { b.truncate(30); }},
        {"height lies", [](QByteArray& b) { PutLe(b, 22, 100000, 4); }},
        {"huge height fits no file", [](QByteArray& b) { PutLe(b, 22, 30000, 4); }},
        {"most negative height", [](QByteArray& b) { PutLe(b, 22, 0x80000000u, 4); }},
        {"zero width", [](QByteArray& b) { PutLe(b, 18, 0, 4); }},
        {"negative width", [](QByteArray& b) { PutLe(b, 18, uint32_t(-8), 4); }},
        {"unsupported depth", [](QByteArray& b) { PutLe(b, 28, 7, 2); }},
        {"RLE compression", [](QByteArray& b) { PutLe(b, 30, 1, 4); }},
        {"header size beyond file", [](QByteArray& b) { PutLe(b, 14, 5000, 4); }},
        {"header size too small", [](QByteArray& b) { PutLe(b, 14, 20, 4); }},
        {"bit fields past the end", [](QByteArray& b) { PutLe(b, 30, 3, 4); b.truncate(60); }},
    };
    for (const Decoder& decoder : kDecoders)
        for (const Broken& c : cases) {
            SCOPED_TRACE(std::string(decoder.label) + ", " + c.label);
            // A fresh copy for each case, since the changes would otherwise pile up and the later
            // cases would fail for an earlier reason.
            QByteArray b = good;
            c.spoil(b);
            EXPECT_FALSE(decoder.decode(b));
        }
}

// A page-sized plain picture is read far past the head: every row lands in
// its place, in either order, with the row padding cleared.
TEST(BmpReader, LargePlainPictureFromAFileMatchesTheOneFromMemory)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const BmpLayout s = PlainPattern(301, 97, topDown); // rows of 903 bytes and one of padding
        const QByteArray bytes = MakeBmp(s);
        // Makes sure the file is much longer than the head that is read first; with a small
        // picture the reading of rows from the file would hardly be tested.
        ASSERT_GT(bytes.size(), 20 * kBmpHeadBytes);
        const Bitmap24Ptr fromFile = LoadThroughFile(bytes);
        const Bitmap24Ptr fromMemory = DecodeBmp(bytes);
        ASSERT_TRUE(fromFile && fromMemory);
        ASSERT_EQ(fromFile->byteCount(), fromMemory->byteCount());
        // Compares whole buffers, so the padding at the end of the rows has to match as well as
        // the pixels.
        EXPECT_EQ(0, std::memcmp(fromFile->bits(), fromMemory->bits(), fromFile->byteCount()));
        // The two readers could agree and both be wrong, so the corners, the edges' midpoints and
        // the centre are also checked against the pattern itself.
        for (int y : {0, 48, 96})
            for (int x : {0, 150, 300}) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const uint32_t stored = s.pixel(x, y);
                EXPECT_EQ(fromFile->colourAt(x, y), MakeColour(int(stored >> 16 & 0xFF), int(stored >> 8 & 0xFF), int(stored & 0xFF)));
            }
        // 301 pixels fill bytes 0 to 902 of a row, so byte 903 is the padding.
        EXPECT_EQ(fromFile->row(50)[903], 0);
    }
}

TEST(BmpReader, AreasOfAPlainPictureFileMatchTheWholePicture)
{
    QTemporaryDir dir;
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const BmpLayout s = PlainPattern(61, 43, topDown); // rows of 183 bytes and one of padding
        const QByteArray bytes = MakeBmp(s);
        const QString path = dir.filePath(QStringLiteral("look.bmp"));
        ASSERT_TRUE(WriteFile(path, bytes));
        const Bitmap24Ptr whole = DecodeBmp(bytes);
        // The area reader works from the path while the file is in place. It goes out of scope at
        // the end of this pass, before the next pass writes look.bmp again.
        const BmpAreaFile file(path);
        ASSERT_TRUE(whole && file.usable());
        const struct {
            // The area asked for, and the area that must come back after clipping. For the fourth
            // case x runs from -5 to 6 and keeps 0 to 6, which is 7 columns, and y runs from 40 to
            // 49 and keeps 40 to 42, which is 3 rows.
            QRect wanted, read;
        } cases[] = {
            {QRect(10, 5, 20, 7), QRect(10, 5, 20, 7)},
            {QRect(0, 0, 61, 43), QRect(0, 0, 61, 43)},
            {QRect(60, 42, 1, 1), QRect(60, 42, 1, 1)},
            {QRect(-5, 40, 12, 10), QRect(0, 40, 7, 3)}, // clipped to the picture
            {QRect(70, 10, 5, 5), QRect()},              // outside: nothing
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.wanted.x() << "," << c.wanted.y() << " " << c.wanted.width() << "x" << c.wanted.height());
            const BmpArea part = file.read(c.wanted);
            // QRect compares coordinates, so a request wholly outside must answer with a default
            // QRect and not with some other empty rectangle.
            ASSERT_EQ(part.area, c.read);
            if (c.read.isEmpty()) {
                EXPECT_FALSE(part.pixels);
                continue;
            }
            ASSERT_TRUE(part.pixels);
            ASSERT_EQ(QSize(part.pixels->width(), part.pixels->height()), c.read.size());
            for (int y = 0; y < c.read.height(); ++y) {
                // Row y of the part is compared with the same stretch of the whole picture, which
                // starts c.read.x() pixels into row c.read.y() + y. Both hold three bytes a pixel.
                ASSERT_EQ(0, std::memcmp(part.pixels->row(y), whole->pixel(c.read.x(), c.read.y() + y), size_t(c.read.width()) * 3)) << "row " << y;
                // From the first byte after the pixels up to the stride. For the clipped case, 7
                // pixels take 21 bytes, so the check starts at byte 21.
                for (int padding = c.read.width() * 3; padding < part.pixels->stride(); ++padding)
                    EXPECT_EQ(part.pixels->row(y)[padding], 0) << "padding of row " << y;
            }
        }
    }
    // Other kinds of picture, and files cut short, are read whole instead.
    BmpLayout palette;
    palette.width = 8;
    palette.height = 4;
    palette.bpp = 8;
    palette.palette = {0x000000, 0xFF0000};
    palette.pixel = [](int x, int) { return uint32_t(x & 1); };
    // A row here is 90 bytes padded to 92, so cutting 100 bytes off the end below takes away more
    // than one full row.
    const QByteArray plain = MakeBmp24(30, 20, [](int x, int y) { return uint32_t(x + y); });
    for (const QByteArray& bytes : {MakeBmp(palette), plain.left(plain.size() - 100), QByteArray("not a picture")}) {
        const QString path = dir.filePath(QStringLiteral("other.bmp"));
        ASSERT_TRUE(WriteFile(path, bytes));
        EXPECT_FALSE(BmpAreaFile(path).usable());
    }
    EXPECT_FALSE(BmpAreaFile(dir.filePath(QStringLiteral("missing.bmp"))).usable());
}

TEST(BmpReader, PaletteCountThatLiesIsRefused)
{
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.bpp = 8;
    s.palette = {0xFFFFFF};
    s.pixel = [](int, int) { return 0u; };
    QByteArray b = MakeBmp(s);
    // 256 entries of four bytes would need 1024 bytes. The cut below leaves 66: the two headers,
    // the one real entry and two rows of 4 bytes.
    PutLe(b, 46, 256, 4); // claims a full palette the file does not hold
    b.truncate(14 + 40 + 4 + 8);
    EXPECT_FALSE(DecodeBmp(b));
}

TEST(BmpReader, PixelOffsetPastTheDataFallsBackToAfterThePalette)
{
    QByteArray b = Solid(2, 2, 0x0000FF);
    // The largest positive 32-bit value, so adding even one row to it in a signed int would
    // overflow. A bad offset is recoverable because the palette's end is known, while a palette
    // count that lies is refused, as the test above shows.
    PutLe(b, 10, 0x7FFFFFFF, 4);
    const Bitmap24Ptr bmp = DecodeBmp(b);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->colourAt(1, 1), 0x0000FFu);
}

TEST(MaskRuns, RunsOfNonKeyPixelsTopRowFirst)
{
    // Key white; row 0: ##..##  (run touching the right edge), row 1: ......
    const char* rows[] = {"##..##", "......", ".#.#.."};
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        BmpLayout s;
        s.width = 6;
        s.height = 3;
        s.topDown = topDown;
        // White is the key and gives no run; black pixels belong to the shape. The rows are
        // written as seen on screen, so both row orders must give the same runs.
        s.pixel = [&](int x, int y) { return rows[y][x] == '#' ? 0x000000u : 0xFFFFFFu; };
        MaskRuns mask;
        ASSERT_TRUE(ReadMaskRuns(MakeBmp(s), 0xFFFFFF, mask));
        EXPECT_EQ(mask.width, 6);
        EXPECT_EQ(mask.height, 3);
        // Two runs from row 0, none from row 1 and two from row 2. A row without shape pixels
        // leaves no entry, so a row has to be found by the run's y and not by its index.
        ASSERT_EQ(mask.runs.size(), 4u);
        EXPECT_EQ(mask.runs[0].y, 0);
        EXPECT_EQ(mask.runs[0].left, 0);
        // The right end is exclusive: pixels 0 and 1 give left 0 and right 2.
        EXPECT_EQ(mask.runs[0].right, 2);
        EXPECT_EQ(mask.runs[1].left, 4);
        EXPECT_EQ(mask.runs[1].right, 6); // reaches the picture's width
        EXPECT_EQ(mask.runs[2].y, 2);
        EXPECT_EQ(mask.runs[2].left, 1);
        EXPECT_EQ(mask.runs[3].left, 3);
    }
}

TEST(MaskRuns, DepthsCompareTheirOwnWay)
{
    // 8 bits: the palette entry is compared, not the index.
    BmpLayout p8;
    p8.width = 3;
    p8.height = 1;
    p8.bpp = 8;
    // The key colour is there twice on purpose. A reader that looked up one index for the key and
    // compared indices would take pixel 2 for shape and give a second run.
    p8.palette = {0x000000, 0xFF00FF, 0xFF00FF};
    p8.pixel = [](int x, int) { return uint32_t(x); }; // black, magenta, magenta
    MaskRuns mask;
    ASSERT_TRUE(ReadMaskRuns(MakeBmp(p8), 0xFF00FF, mask));
    ASSERT_EQ(mask.runs.size(), 1u);
    EXPECT_EQ(mask.runs[0].right, 1);

    // 16 bits: the key is converted to 5-5-5 (white 0x7FFF); the top bit is ignored.
    BmpLayout p16;
    p16.width = 3;
    p16.height = 1;
    p16.bpp = 16;
    // 0xFFFF and 0x7FFF differ in the top bit alone, so both count as the white key and the run
    // starts at pixel 2.
    p16.pixel = [](int x, int) { return x == 0 ? 0xFFFFu : x == 1 ? 0x7FFFu : 0x0000u; };
    // The same mask object is filled again. Exactly one run afterwards means that the earlier
    // result is replaced, not added to.
    ASSERT_TRUE(ReadMaskRuns(MakeBmp(p16), 0xFFFFFF, mask));
    ASSERT_EQ(mask.runs.size(), 1u);
    EXPECT_EQ(mask.runs[0].left, 2);

    // 32 bits: blue, green, red bytes; the fourth byte does not matter.
    BmpLayout p32;
    p32.width = 2;
    p32.height = 1;
    p32.bpp = 32;
    // The first pixel matches the key in spite of its 0xAA top byte. The second is off by one in
    // blue, which is enough to make it shape: the comparison is exact, without a tolerance.
    p32.pixel = [](int x, int) { return x == 0 ? 0xAAFFFFFFu : 0x00FFFFFEu; };
    ASSERT_TRUE(ReadMaskRuns(MakeBmp(p32), 0xFFFFFF, mask));
    ASSERT_EQ(mask.runs.size(), 1u);
    EXPECT_EQ(mask.runs[0].left, 1);

    EXPECT_FALSE(ReadMaskRuns(QByteArray("BM"), 0xFFFFFF, mask));
}

namespace {

// Compresses a generated picture in memory with libjpeg. The callback gives 0xRRGGBB for three
// components; for one component its low byte is the grey value. The standard error handler ends
// the process on a fatal error, so there is no failure result for callers to check.
QByteArray EncodeJpeg(int w, int h, int components, std::function<uint32_t(int, int)> rgb)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Needs the input colour space set above, and has to come before the quality call because it
    // resets the tables to its own default quality.
    jpeg_set_defaults(&info);
    // TRUE keeps the table entries within the 8 bits that baseline JPEG allows.
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(w) * components);
    // jpeg_write_scanlines advances next_scanline, which both ends this loop and serves as the y
    // of the row being filled.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, int(info.next_scanline));
            if (components == 3) {
                row[x * 3] = uint8_t(c >> 16);
                row[x * 3 + 1] = uint8_t(c >> 8);
                row[x * 3 + 2] = uint8_t(c);
            } else {
                row[x] = uint8_t(c);
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    // out and size hold their final values after this call; the library may have moved to a larger
    // buffer while writing, so they must not be read earlier.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray data(reinterpret_cast<const char*>(out), qsizetype(size));
    // jpeg_mem_dest leaves the buffer to the caller, and destroying the compressor doesn't release
    // it. QByteArray has made its own copy by now.
    free(out);
    return data;
}

// Compares channel by channel, since JPEG is lossy. Comparing the packed numbers would not do: a
// difference of 1 in the third byte would count as 65536. The top byte is ignored.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace

TEST(JpegDecoder, DecodesColourAndGreyToBgr)
{
    // Left half red, right half blue (RGB as 0xRRGGBB in the encoder).
    const QByteArray colour = EncodeJpeg(32, 16, 3, [](int x, int) { return x < 16 ? 0xFF0000u : 0x0000FFu; });
    const Bitmap24Ptr bmp = DecodeJpeg(colour);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width(), 32);
    EXPECT_EQ(bmp->height(), 16);
    // The samples lie at x 4 and 28, well away from the border at 16, where lossy coding may mix
    // the two colours. The encoder's red 0xFF0000 comes back as 0x0000FF because colourAt has red
    // in the low byte.
    EXPECT_TRUE(Near(bmp->colourAt(4, 8), 0x0000FF, 24)) << std::hex << bmp->colourAt(4, 8);
    EXPECT_TRUE(Near(bmp->colourAt(28, 8), 0xFF0000, 24)) << std::hex << bmp->colourAt(28, 8);

    const Bitmap24Ptr grey = DecodeJpeg(EncodeJpeg(8, 8, 1, [](int, int) { return 0x80u; }));
    ASSERT_TRUE(grey);
    // The single grey channel must be spread to all three channels of the bitmap.
    EXPECT_TRUE(Near(grey->colourAt(3, 3), 0x808080, 4));
}

TEST(JpegDecoder, BrokenDataGivesNoBitmap)
{
    const QByteArray good = EncodeJpeg(16, 16, 3, [](int, int) { return 0x336699u; });
    EXPECT_FALSE(DecodeJpeg(QByteArray()));
    EXPECT_FALSE(DecodeJpeg(QByteArray("not a jpeg at all")));
    EXPECT_FALSE(DecodeJpeg(good.left(20)));
    QByteArray spoiled = good;
    // Starts at 2 so that the two-byte start marker survives: the data still looks like a JPEG at
    // first, and the failure has to be caught in the segments after it.
    for (qsizetype i = 2; i < 40 && i < spoiled.size(); ++i)
        spoiled[i] = char(0xFF);
    EXPECT_FALSE(DecodeJpeg(spoiled));
}

TEST(PixelHelpers, Pixel24ReadsAndWritesThreeBytes)
{
    // The fourth byte is a guard: it must still be 99 after the write.
    uint8_t px[4] = {1, 2, 3, 99};
    // With NO_COLOUR the call is a plain read; the first byte is the lowest, so 1, 2, 3 reads as
    // 0x030201.
    EXPECT_EQ(Pixel24(px, NO_COLOUR), 0x030201u);
    // The top byte 0xAA has nowhere to go and is dropped.
    Pixel24(px, 0xAABBCCDD);
    EXPECT_EQ(px[0], 0xDD);
    EXPECT_EQ(px[1], 0xCC);
    EXPECT_EQ(px[2], 0xBB);
    EXPECT_EQ(px[3], 99);
    EXPECT_FALSE(NewBitmap24(0, 5));
    EXPECT_FALSE(NewBitmap24(5, -1));
}

TEST(PixelHelpers, BlendWeights)
{
    auto target = NewBitmap24(2, 1);
    auto source = NewBitmap24(2, 1);
    target->fill(0x00C864); // r 100, g 200
    source->fill(0x000000 | 51);
    auto blended = CopyBitmap24(*target);
    // The last argument is the share of the target out of 256: 128 mixes evenly, 0 below gives the
    // source and 256 leaves the target as it was. The first argument is overwritten, which is why
    // each blend works on its own copy.
    BlendBitmaps(*blended, *source, 128);
    // rounded-down mean: r (100 + 51) / 2 = 75, g 200 / 2 = 100
    EXPECT_EQ(blended->colourAt(1, 0), MakeColour(75, 100, 0));
    auto copied = CopyBitmap24(*target);
    BlendBitmaps(*copied, *source, 0);
    EXPECT_EQ(copied->colourAt(0, 0), source->colourAt(0, 0));
    auto untouched = CopyBitmap24(*target);
    BlendBitmaps(*untouched, *source, 256);
    EXPECT_EQ(untouched->colourAt(0, 0), target->colourAt(0, 0));
}

TEST(PixelHelpers, BoxBlurAveragesWithinRadius)
{
    auto bmp = NewBitmap24(3, 1);
    bmp->setColourAt(1, 0, MakeColour(90, 0, 0));
    // Relies on NewBitmap24 starting out black, and on the blur using the values from before it
    // began. If pixel 0 were already 45 when the middle was computed, the middle would be (45 + 90
    // + 0) / 3 = 45 and not 30.
    BoxBlur(*bmp, 1, 0);
    EXPECT_EQ(ColourRed(bmp->colourAt(0, 0)), 45); // (0 + 90) / 2, clipped at the edge
    EXPECT_EQ(ColourRed(bmp->colourAt(1, 0)), 30); // (0 + 90 + 0) / 3
    auto weighted = NewBitmap24(3, 1);
    weighted->setColourAt(1, 0, MakeColour(90, 0, 0));
    // The last argument adds weight to the centre pixel: it counts 1 + 3 = 4 times and the divisor
    // grows from 3 to 6, so the result is 360 / 6 = 60.
    BoxBlur(*weighted, 1, 3);
    EXPECT_EQ(ColourRed(weighted->colourAt(1, 0)), (90 * 4) / 6);
}

TEST(PixelHelpers, StretchHalftoneScales)
{
    auto source = NewBitmap24(2, 2);
    source->fill(0x0000FF);
    auto dest = NewBitmap24(8, 8);
    EXPECT_TRUE(StretchHalftone(*dest, QRect(2, 2, 4, 4), *source, source->rect()));
    EXPECT_EQ(dest->colourAt(3, 3), 0x0000FFu);
    EXPECT_EQ(dest->colourAt(0, 0), 0u);
    // The source area lies wholly outside the 2x2 picture, so there is nothing to scale and the
    // call reports failure.
    EXPECT_FALSE(StretchHalftone(*dest, QRect(0, 0, 4, 4), *source, QRect(5, 5, 2, 2)));
}

TEST(MaskRuns, FifteenBitRowsAreTwoBytesAPixel)
{
    // 17 pixels of two bytes make a 36-byte row; counting 15 bits a pixel
    // would give 32 and read the rows from the wrong place.
    BmpLayout s;
    s.width = 17;
    s.height = 2;
    s.bpp = 16;
    s.pixel = [](int x, int y) { return y == 0 && x < 16 ? 0x7FFFu : 0x0000u; };
    QByteArray file = MakeBmp(s);
    // Changes the depth field alone. The pixels stay as written, two bytes each, so this is a
    // 16-bit file that calls itself 15-bit.
    PutLe(file, 28, 15, 2);
    MaskRuns mask;
    ASSERT_TRUE(ReadMaskRuns(file, 0xFFFFFF, mask));
    ASSERT_EQ(mask.runs.size(), 2u);
    EXPECT_EQ(mask.runs[0].y, 0);
    EXPECT_EQ(mask.runs[0].left, 16);
    EXPECT_EQ(mask.runs[0].right, 17);
    EXPECT_EQ(mask.runs[1].y, 1);
    EXPECT_EQ(mask.runs[1].left, 0);
    EXPECT_EQ(mask.runs[1].right, 17);

    const Bitmap24Ptr bmp = DecodeBmp(file);
    ASSERT_TRUE(bmp);
    // A full 5-bit channel has to become 255: 31 shifted up by three would give 248 and not white.
    EXPECT_EQ(bmp->colourAt(0, 0), 0xFFFFFFu);
    EXPECT_EQ(bmp->colourAt(16, 0), 0x000000u);
    EXPECT_EQ(bmp->colourAt(0, 1), 0x000000u);
}

namespace {

// An independent run-length writer: rows bottom-up, each row split into runs
// of equal indices (coded runs) and stretches of changing ones (stored as
// they are, padded to a word). With skipBlanks, rows of only index 0 at the
// top are left to the end code and index-0 stretches of more than eight
// pixels are moved over; what a decoder puts there is its own choice (ours:
// index 0), so only files without skips are compared with another decoder.
QByteArray EncodeRunLength(int bits, int width, int height, const std::vector<uint32_t>& palette,
                           const std::function<uint8_t(int x, int y)>& index, bool skipBlanks = true)
{
    QByteArray codes;
    // Codes are byte pairs. A first byte above 0 is a run length followed by the value. A first
    // byte of 0 is an escape: 0 0 ends the row, 0 1 ends the picture, 0 2 is a move with two
    // distance bytes after it, and 0 n with n from 3 up announces n stored pixels.
    auto put = [&](int a, int b) { codes.append(char(a)).append(char(b)); };
    auto stored = [&](int x, int y) { return index(x, height - 1 - y); }; // y counts from the bottom
    // Goes down once for each finished row. The break below skips that step, so a value above 0
    // after the loop means blank rows were left out.
    int rowsLeft = height;
    for (int y = 0; y < height; ++y, --rowsLeft) {
        bool restBlank = true;
        for (int yy = y; yy < height && restBlank; ++yy)
            for (int x = 0; x < width && restBlank; ++x)
                restBlank = stored(x, yy) == 0;
        // The y > 0 condition makes sure at least one row has been written, so there is an end of
        // row for the chop after the loop to remove. With PatternIndex and 17 rows the break comes
        // at y 14, leaving rowsLeft at 3.
        if (skipBlanks && restBlank && y > 0)
            break;
        int x = 0;
        while (x < width) {
            int zeros = 0;
            while (x + zeros < width && stored(x + zeros, y) == 0)
                ++zeros;
            // The stretch must end before the row does, so a pixel to be written follows the move;
            // blanks at the end of a row go out as a run instead. The distance is a single byte,
            // so pictures need widths that keep it below 256.
            if (skipBlanks && zeros > 8 && x + zeros < width) {
                put(0, 2);
                put(zeros, 0);
                x += zeros;
                continue;
            }
            int run = 1;
            while (x + run < width && run < 255 && stored(x + run, y) == stored(x, y))
                ++run;
            // Two equal pixels are left to the stored stretch below, unless they end the row.
            if (run >= 3 || x + run >= width) {
                const uint8_t v = stored(x, y);
                // With 4 bits, a run takes its pixels in turn from the two halves of the byte, so
                // the index goes in both: 5 becomes 0x55.
                put(run, bits == 4 ? (v << 4 | v) : v);
                x += run;
                continue;
            }
            int literal = 0;
            // Moves on until three equal pixels begin, which are better written as a run. It takes
            // at least one pixel, because a run of three at x was handled above, so the outer loop
            // can't stall. The limit of 200 keeps the count within a byte.
            while (x + literal < width && literal < 200 &&
                   !(x + literal + 2 < width && stored(x + literal, y) == stored(x + literal + 1, y) &&
                     stored(x + literal, y) == stored(x + literal + 2, y)))
                ++literal;
            // Counts of 1 and 2 after a 0 would mean end of picture and move, so such short
            // stretches are written as runs of one. For 1 2 3 3 3 the stretch is two pixels long
            // and becomes two such runs.
            if (literal < 3) {
                for (int i = 0; i < literal; ++i)
                    put(1, bits == 4 ? stored(x + i, y) << 4 : stored(x + i, y));
            } else {
                put(0, literal);
                QByteArray bytes;
                for (int i = 0; i < literal; ++i) {
                    // Two 4-bit pixels share a byte, the first in the high half: 1, 2, 3 become
                    // 0x12 0x30.
                    const uint8_t v = stored(x + i, y);
                    if (bits == 8)
                        bytes.append(char(v));
                    else if (i % 2 == 0)
                        bytes.append(char(v << 4));
                    else
                        bytes.back() = char(bytes.back() | v);
                }
                // Stored pixels must fill whole words: five 4-bit pixels take three bytes, and a
                // zero makes them four. Without it a decoder would read the following codes one
                // byte off.
                if (bytes.size() % 2)
                    bytes.append('\0');
                codes += bytes;
            }
            x += literal;
        }
        put(0, 0);
    }
    if (rowsLeft > 0) {
        codes.chop(2); // the end of picture replaces the last end of row
    }
    put(0, 1);

    const int offset = 14 + 40 + int(palette.size()) * 4;
    // Zero-filled, so the header fields not set below stay 0. The codes are appended before the
    // sizes are written, because the size at offset 2 covers the whole file.
    QByteArray b(offset, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b += codes;
    PutLe(b, 2, uint32_t(b.size()), 4);
    PutLe(b, 10, uint32_t(offset), 4);
    PutLe(b, 14, 40, 4);
    PutLe(b, 18, uint32_t(width), 4);
    PutLe(b, 22, uint32_t(height), 4);
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, uint32_t(bits), 2);
    // Compression 1 is the 8-bit run-length coding and 2 the 4-bit one; a decoder expects the
    // number to fit the depth.
    PutLe(b, 30, bits == 8 ? 1 : 2, 4);
    PutLe(b, 34, uint32_t(codes.size()), 4);
    PutLe(b, 46, uint32_t(palette.size()), 4);
    for (size_t i = 0; i < palette.size(); ++i)
        PutLe(b, 54 + qsizetype(i) * 4, palette[i], 4);
    return b;
}

// Compares our decoding with Qt's own BMP reader, pixel for pixel.
void ExpectSameAsReference(const QByteArray& file)
{
    const Bitmap24Ptr ours = DecodeBmp(file);
    // A fatal assertion in this helper leaves the helper alone; the calling test is marked as
    // failed but runs on.
    ASSERT_TRUE(ours);
    const QImage reference = QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(ours->width(), reference.width());
    ASSERT_EQ(ours->height(), reference.height());
    int differing = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb p = reference.pixel(x, y);
            // QRgb has red in the third byte and blue in the lowest, so the channels are put
            // together again in the order colourAt uses.
            const uint32_t expected = uint32_t(qRed(p)) | uint32_t(qGreen(p)) << 8 | uint32_t(qBlue(p)) << 16;
            // Counts each differing pixel but prints just the first five, so a badly wrong picture
            // doesn't flood the log.
            if (ours->colourAt(x, y) != expected && ++differing <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << ours->colourAt(x, y) << " instead of "
                              << expected;
        }
    EXPECT_EQ(differing, 0);
}

// Index pattern with long runs, short changing stretches, blank stretches
// long enough for a move, and blank rows at the top.
uint8_t PatternIndex(int x, int y, int colours)
{
    if (y < 3)
        return 0;
    // Steps of 7 make neighbours differ: row 5 with 16 colours starts 5, 12, 3. Such rows come out
    // of the encoder as stored stretches.
    if (y % 5 == 0)
        return uint8_t((x * 7 + y) % colours);             // changes every pixel
    // Columns 7 to 19 are 13 blank pixels, more than the eight that the encoder needs before it
    // writes a move.
    if (x > 6 && x < 20 && y % 2)
        return 0;                                          // a stretch to move over
    return uint8_t((x / 6 + y / 4) % colours);             // runs of six
}

std::vector<uint32_t> TestPalette(int colours)
{
    std::vector<uint32_t> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(uint32_t(i * 37 % 256) << 16 | uint32_t(i * 91 % 256) << 8 | uint32_t(255 - i * 13));
    return palette;
}

} // namespace

TEST(BmpReader, RunLengthPicturesMatchTheReferenceDecoder)
{
    // The last two sizes have fewer than three rows, so PatternIndex gives 0 throughout. They test
    // a picture that is nothing but blank rows, where the bottom one still has to be written.
    for (const auto& [bits, width, height] : {std::tuple{8, 45, 17}, std::tuple{4, 45, 17}, std::tuple{4, 30, 9},
                                               std::tuple{8, 1, 1}, std::tuple{4, 3, 2}}) {
        SCOPED_TRACE(testing::Message() << bits << " bits " << width << "x" << height);
        const int colours = bits == 8 ? 200 : 16;
        const std::vector<uint32_t> palette = TestPalette(colours);
        auto index = [&](int x, int y) { return PatternIndex(x, y, colours); };
        ExpectSameAsReference(EncodeRunLength(bits, width, height, palette, index, false));
        // With skips, against the indices the file was written from.
        const QByteArray file = EncodeRunLength(bits, width, height, palette, index);
        const Bitmap24Ptr ours = DecodeBmp(file);
        ASSERT_TRUE(ours);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t rgb = palette[index(x, y)];
                // Swaps red and blue from the palette's order to that of colourAt: entry 1 is
                // 0x255BF2 and must read as 0xF25B25.
                const uint32_t expected = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
                ASSERT_EQ(ours->colourAt(x, y), expected) << x << "," << y;
            }
    }
}

TEST(BmpReader, RunLengthPictureFromAnImageToolMatchesItsOwnDecoding)
{
    QFile bmp(QStringLiteral(VX_SOURCE_DIR "/tests/image/data/rle8.bmp"));
    QFile ppm(QStringLiteral(VX_SOURCE_DIR "/tests/image/data/rle8-expected.ppm"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly) && ppm.open(QIODevice::ReadOnly));
    const QByteArray file = bmp.readAll();
    // Guards the test's purpose: if the data file were replaced by a plain picture, the
    // comparisons could still pass without touching the run-length code. The length 4 is given
    // because the text contains zero bytes.
    ASSERT_EQ(file.mid(28, 4), QByteArray("\x08\x00\x01\x00", 4)); // 8 bits, run-length coded
    ExpectSameAsReference(file);
    // A second expected picture, independent of Qt's BMP reader used in the line above.
    const QImage expected = QImage::fromData(ppm.readAll(), "PPM");
    const Bitmap24Ptr ours = DecodeBmp(file);
    ASSERT_TRUE(ours && !expected.isNull());
    ASSERT_EQ(ours->width(), expected.width());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb p = expected.pixel(x, y);
            ASSERT_EQ(ours->colourAt(x, y), uint32_t(qRed(p)) | uint32_t(qGreen(p)) << 8 | uint32_t(qBlue(p)) << 16)
                << x << "," << y;
        }
}

TEST(BmpReader, BrokenRunLengthDataStaysInsideThePicture)
{
    const std::vector<uint32_t> palette = TestPalette(16);
    const QByteArray good = EncodeRunLength(8, 20, 6, palette, [](int x, int y) { return uint8_t((x + y) % 16); });
    // Where the codes begin: 14 + 40 + 64 = 118. Each case keeps the headers and palette up to
    // here and puts its own codes after them, so the size fields still describe the good file.
    const int codesAt = 14 + 40 + 16 * 4;
    // Codes for a picture of 20 by 6. The first case runs 255 pixels in a row of 20, the second
    // moves 5 right and 255 up, and the third announces 64 stored pixels but has two. Faulty codes
    // like these still give a bitmap; a file without a single code gives none.
    struct Spoil {
        const char* label;
        QByteArray codes;
        bool decodes;
    } cases[] = {
        {"run past the row end", QByteArray("\xFF\x03\x00\x01", 4), true},
        {"move past the last row", QByteArray("\x00\x02\x05\xFF\x04\x02\x00\x01", 8), true},
        {"stored pixels cut off", QByteArray("\x00\x40\x01\x02", 4), true},
        {"move cut off", QByteArray("\x00\x02\x05", 3), true},
        {"no end code", QByteArray("\x04\x07", 2), true},
        {"no codes at all", QByteArray(), false},
    };
    for (const Spoil& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray file = good.left(codesAt) + c.codes;
        const Bitmap24Ptr bmp = DecodeBmp(file);
        EXPECT_EQ(bool(bmp), c.decodes);
    }
    // Run-length pictures stored top-down do not exist; mismatched depth and coding neither.
    QByteArray topDown = good;
    PutLe(topDown, 22, uint32_t(-6), 4);
    EXPECT_FALSE(DecodeBmp(topDown));
    QByteArray mismatched = good;
    // Coding 2 belongs to 4-bit pictures, while this file says 8 bits.
    PutLe(mismatched, 30, 2, 4);
    EXPECT_FALSE(DecodeBmp(mismatched));
    // A tiny file claiming a huge picture is refused before anything is made.
    QByteArray huge = good;
    // 81 million pixels, about 243 MB at three bytes each. The file's length can't expose the
    // claim as it does for plain pictures, since a few run-length codes may stand for many pixels,
    // so the size itself has to be limited.
    PutLe(huge, 18, 9000, 4);
    PutLe(huge, 22, 9000, 4);
    EXPECT_FALSE(DecodeBmp(huge));
}

TEST(JpegDecoder, ClaimedSizesBeyondASkinPageAreRefusedBeforeDecoding)
{
    const QByteArray good = EncodeJpeg(16, 16, 3, [](int, int) { return 0x336699u; });
    // The baseline frame header. After the two marker bytes come two of length and one of
    // precision, then the height at +5 and the width at +7, each with the high byte first.
    const qsizetype frame = good.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    auto claiming = [&](int width, int height) {
        QByteArray b = good;
        b[frame + 5] = char(height >> 8);
        b[frame + 6] = char(height);
        b[frame + 7] = char(width >> 8);
        b[frame + 8] = char(width);
        return b;
    };
    // Writing the true size back must still decode, which shows that the refusals below come from
    // the numbers and not from the patching.
    ASSERT_TRUE(DecodeJpeg(claiming(16, 16)));
    EXPECT_FALSE(DecodeJpeg(claiming(9000, 9000)));
    EXPECT_FALSE(DecodeJpeg(claiming(kMaxPictureSide + 1, 8)));
    EXPECT_FALSE(DecodeJpeg(claiming(5000, 5000))); // each side allowed, the area not
}

namespace {
// A window shape: the key colour (magenta) outside a rounded blob.
bool IsMaskKey(int x, int y) { return (x - 12) * (x - 12) + (y - 7) * (y - 7) > 40 || (x + y) % 7 == 0; }
// Magenta is the same number with red and blue swapped, so it serves both as a stored 0xRRGGBB
// value and as a key in either channel order.
constexpr uint32_t kMaskKey = 0xFF00FF;
} // namespace

// A mask stored as a palette picture, plain or run-length coded, gives the
// runs of the same mask stored in 24 bits.
TEST(MaskRuns, PaletteAndRunLengthMasksShapeLikeTrueColourOnes)
{
    const int width = 25, height = 15;
    BmpLayout trueColour;
    trueColour.width = width;
    trueColour.height = height;
    // The blob is centred at (12, 7), and each seventh pixel along a row is key again, which
    // breaks the rows into several runs. Row 7 covers x 6 to 18 with gaps at 7 and 14, giving 6-7,
    // 8-14 and 15-19 with exclusive right ends.
    trueColour.pixel = [](int x, int y) { return IsMaskKey(x, y) ? kMaskKey : 0x202020u; };
    MaskRuns expected;
    ASSERT_TRUE(ReadMaskRuns(MakeBmp(trueColour), kMaskKey, expected));
    // Without any runs, the comparisons below would pass while checking nothing.
    ASSERT_FALSE(expected.runs.empty());

    // Index 0 is the shape and index 1 the key. The shape has at most six pixels side by side and
    // the top row is all key, so the run-length files below contain neither moves nor left-out
    // rows, and the result doesn't depend on how skipped pixels are filled.
    const std::vector<uint32_t> palette = {0x202020, kMaskKey};
    auto index = [](int x, int y) { return uint8_t(IsMaskKey(x, y) ? 1 : 0); };
    auto plain = [&](int bpp) {
        BmpLayout s;
        s.width = width;
        s.height = height;
        s.bpp = bpp;
        s.palette = palette;
        s.pixel = [&](int x, int y) { return uint32_t(index(x, y)); };
        return MakeBmp(s);
    };
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"1 bit", plain(1)},
        {"4 bit", plain(4)},
        {"8 bit", plain(8)},
        {"4 bit run-length", EncodeRunLength(4, width, height, palette, index)},
        {"8 bit run-length", EncodeRunLength(8, width, height, palette, index)},
    };
    for (const auto& [label, file] : cases) {
        SCOPED_TRACE(label);
        MaskRuns mask;
        ASSERT_TRUE(ReadMaskRuns(file, kMaskKey, mask));
        EXPECT_EQ(mask.width, width);
        EXPECT_EQ(mask.height, height);
        // Has to be fatal, because the loop below indexes expected.runs by the positions in
        // mask.runs.
        ASSERT_EQ(mask.runs.size(), expected.runs.size());
        for (size_t i = 0; i < mask.runs.size(); ++i) {
            EXPECT_EQ(mask.runs[i].y, expected.runs[i].y) << i;
            EXPECT_EQ(mask.runs[i].left, expected.runs[i].left) << i;
            EXPECT_EQ(mask.runs[i].right, expected.runs[i].right) << i;
        }
    }
}
