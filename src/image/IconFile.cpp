/*
 * Reads the file whole, up to a size cap, and adds each picture the reader can decode to one icon,
 * so that Qt can choose among the sizes.
 */
#include "image/IconFile.h"
#include "util/FileIo.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>

namespace {
constexpr qint64 kMaxIconFileSize = 4 << 20;
} // namespace

QIcon LoadIconFile(const QString& path)
{
    auto bytes = ReadWholeFile(path, kMaxIconFileSize);
    if (!bytes || bytes->isEmpty())
        return {};
    QBuffer buffer(&*bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    QIcon icon;
    // The count is 0 when the format cannot tell, so one read is tried anyway.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return icon;
}
