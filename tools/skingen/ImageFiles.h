#pragma once
// Writers for the two file formats the program reads: 24-bit Windows bitmaps
// and Windows icons.
#include <QImage>
#include <QString>
#include <vector>

namespace skingen {

// Writes the image as an uncompressed, bottom-up 24-bit BMP; alpha is dropped.
bool WriteBmp24(const QImage& image, const QString& path);

// Writes one icon file holding every image given (32-bit BGRA entries with an
// AND mask); each image must be square and at most 256 pixels.
bool WriteIco(const std::vector<QImage>& images, const QString& path);

} // namespace skingen
