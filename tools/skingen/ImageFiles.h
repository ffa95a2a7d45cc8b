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

// Writes every image of an icon file as <out>/<N>x<N>/apps/<name>.png, the
// layout of the desktop's hicolor icon theme; sizes missing from the icon but
// in `alsoSizes` are scaled down from its largest image.
bool WriteHicolorIcons(const QString& icoPath, const QString& outDir, const QString& name,
                       const std::vector<int>& alsoSizes, QString& error);

} // namespace skingen
