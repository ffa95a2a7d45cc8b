#pragma once
// Turns a page source into its description file and pictures.
#include "PageSource.h"

#include <QImage>
#include <QString>

namespace skingen {

struct RenderedPage {
    QImage normal; // the Normal picture as written, for loose pictures cut from it
};

// Checks the source (names, rectangles) and writes the page below skinDir.
bool RenderPage(const PageSource& page, const QString& skinDir, RenderedPage& out, QString& error);

} // namespace skingen
