#pragma once
// Shared by the files of the macro window: element names, text indices and
// small helpers.
#include "skin/Skin.h"

#include <QString>

namespace setup {

inline QString S(const char* latin1) { return QString::fromLatin1(latin1); }

// Captions: labels are inert, buttons react.
void Label(TSkin* page, const QString& name, const QString& text, int size = 10, int align = -1, bool bold = false);
void ButtonCaption(TSkin* page, const QString& name, const QString& text, int size = 10);

} // namespace setup
