#pragma once
// The pictures that are not pages: slider thumbs (the scroll-arrow pictures),
// the scroll-bar sprite, the pictures the program pastes onto elements, the
// device picture, the macro event-list icons and the two program icons.
#include "PageRenderer.h"
#include "PageSource.h"

#include <QString>
#include <map>

namespace skingen {

struct PageSet {
    std::map<QString, PageSource> sources;    // by description file path
    std::map<QString, RenderedPage> rendered; // by description file path
};

bool WriteLoosePictures(const PageSet& pages, const QString& skinDir, const QString& exeDir, QString& error);

} // namespace skingen
