// Skin pictures and window masks in BMP form.
#include "FuzzSupport.h"
#include "image/BmpReader.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file = fuzz::Bytes(data, size);
    if (const Bitmap24Ptr bitmap = DecodeBmp(file)) {
        // Touch the last row so a short buffer shows.
        volatile uint8_t last = bitmap->row(bitmap->height() - 1)[bitmap->width() * 3 - 1];
        (void)last;
    }
    // The same picture read in pieces from its head, as files are.
    const QByteArray head = file.left(qsizetype(kBmpHeadBytes));
    const auto readAt = [&file](size_t offset, uint8_t* to, size_t length) {
        if (offset > size_t(file.size()) || length > size_t(file.size()) - offset)
            __builtin_trap(); // the head's checks must keep reads inside the file
        std::memcpy(to, file.constData() + offset, length);
        return true;
    };
    if (const Bitmap24Ptr bitmap = DecodeBmpHead(head, size_t(file.size()), readAt)) {
        volatile uint8_t last = bitmap->row(bitmap->height() - 1)[bitmap->width() * 3 - 1];
        (void)last;
    }
    // Part of it, as a look reads the areas of its elements; the area comes from the input's last bytes.
    if (const std::optional<BmpRows> rows = FindPlainBmpRows(head, size_t(file.size())); rows && size >= 4) {
        const QRect wanted(int(data[size - 4]) - 8, int(data[size - 3]) - 8, data[size - 2], data[size - 1]);
        const BmpArea part = ReadBmpArea(*rows, wanted, readAt);
        if (part.pixels && (!wanted.contains(part.area) || part.area.size() != QSize(part.pixels->width(), part.pixels->height())))
            __builtin_trap();
    }
    const uint32_t key = size >= 3 ? uint32_t(data[size - 1]) | uint32_t(data[size - 2]) << 8 | uint32_t(data[size - 3]) << 16 : 0;
    MaskRuns runs;
    if (ReadMaskRuns(file, key, runs))
        for (const MaskRun& run : runs.runs)
            if (run.left < 0 || run.right > runs.width || run.left >= run.right || run.y < 0 || run.y >= runs.height)
                __builtin_trap();
    return 0;
}
