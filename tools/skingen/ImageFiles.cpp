/*
 * Writes images as 24-bit BMP and multi-size ICO files, and unpacks an icon into PNG files in a
 * folder tree by size. The BMP and ICO writers build the whole file in memory from little-endian
 * fields and share PutInfoHeader, then hand the bytes to WriteFile. Rows are stored from the
 * bottom up in both formats.
 */
#include "ImageFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <map>

namespace skingen {
namespace {

void Put16(QByteArray& out, quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void Put32(QByteArray& out, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// BITMAPINFOHEADER; icons give twice the height (colour rows, then mask rows).
void PutInfoHeader(QByteArray& out, int width, int height, int bits, quint32 imageSize)
{
    Put32(out, 40);
    Put32(out, quint32(width));
    // A positive height means rows stored bottom first, which is why the writers loop down from
    // the last row.
    Put32(out, quint32(height));
    Put16(out, 1);
    Put16(out, quint16(bits));
    Put32(out, 0); // BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The flush brings out errors of buffered data here, while they can still be reported.
    return file.write(data) == data.size() && file.flush();
}

// The image must be square, since its width is used for both sides. WriteIco checks this first.
QByteArray IconEntry(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    // One bit per pixel, rounded up to whole 4-byte groups: 16 pixels take 4 bytes, 48 take 8.
    const int maskStride = ((size + 31) / 32) * 4;
    QByteArray data;
    PutInfoHeader(data, size, size * 2, 32, quint32(size * size * 4 + maskStride * size));
    for (int y = size - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            const QRgb p = row[x];
            data.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p))).append(char(qAlpha(p)));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        QByteArray maskRow(maskStride, '\0');
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // A set bit means transparent, and only alpha 0 sets it. The leftmost pixel is the highest
        // bit of its byte.
        for (int x = 0; x < size; ++x)
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
        data.append(maskRow);
    }
    return data;
}

} // namespace

bool WriteBmp24(const QImage& source, const QString& path)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    // Rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16.
    const int stride = (width * 3 + 3) & ~3;
    const quint32 pixelBytes = quint32(stride) * quint32(height);
    QByteArray out;
    out.reserve(int(54 + pixelBytes));
    out.append("BM", 2);
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    PutInfoHeader(out, width, height, 24, pixelBytes);
    // Reused for each row. The padding bytes are never written, so they stay zero.
    QByteArray row(stride, '\0');
    for (int y = height - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x * 3] = char(qBlue(line[x]));
            row[x * 3 + 1] = char(qGreen(line[x]));
            row[x * 3 + 2] = char(qRed(line[x]));
        }
        out.append(row);
    }
    return WriteFile(path, out);
}

bool WriteIco(const std::vector<QImage>& images, const QString& path)
{
    QByteArray header, body;
    Put16(header, 0);
    Put16(header, 1);
    Put16(header, quint16(images.size()));
    // The data starts after the 6-byte header and 16 bytes per image, so with two images the first
    // lies at 38.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const QImage& image : images) {
        // The file is written only at the end, so a refused image leaves nothing on disk.
        if (image.width() != image.height() || image.width() > 256 || image.isNull())
            return false;
        const QByteArray entry = IconEntry(image);
        // The size field is one byte, and 0 stands for 256.
        const int size = image.width() == 256 ? 0 : image.width();
        header.append(char(size)).append(char(size)).append(char(0)).append(char(0));
        Put16(header, 1);
        Put16(header, 32);
        Put32(header, quint32(entry.size()));
        Put32(header, offset);
        offset += quint32(entry.size());
        body.append(entry);
    }
    return WriteFile(path, header + body);
}

bool WriteHicolorIcons(const QString& icoPath, const QString& outDir, const QString& name,
                       const std::vector<int>& alsoSizes, QString& error)
{
    std::map<int, QImage> bySize;
    QImageReader reader(icoPath);
    do {
        const QImage image = reader.read();
        if (!image.isNull() && image.width() == image.height())
            bySize[image.width()] = image;
    } while (reader.jumpToNextImage());
    if (bySize.empty()) {
        error = icoPath + ": no square image in the icon";
        return false;
    }
    const QImage largest = bySize.rbegin()->second;
    // Missing sizes are scaled down from the largest image. A size above it is left out, not
    // enlarged.
    for (int size : alsoSizes)
        if (!bySize.count(size) && size < largest.width())
            bySize[size] = largest.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const auto& [size, image] : bySize) {
        // Both %2 marks take the size, so 48 gives the folder 48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + '/' + name + ".png")) {
            error = dir + ": cannot write " + name + ".png";
            return false;
        }
    }
    return true;
}

} // namespace skingen
