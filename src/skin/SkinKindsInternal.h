#pragma once
// Shared by the files of the element kinds: lookup, redraw and the kinds'
// drawing and pointer steps the common dispatch calls.
#include "skin/SkinInternal.h"

#include <QPainter>

namespace skin_kinds {

void Redraw(TSkin* page, TSkinButton* button);
TSkinButton* FindKind(TSkin* page, const QString& name, uint8_t kind);
int ClampTo(int value, int lo, int hi);
// One centred line with an ellipsis, clipped to clip.
void DrawCentredLine(QPainter& painter, const TSkin* page, const QString& text, const TCaptionLook& look,
                     uint32_t colour, const QRect& rect, const QRect& clip);

bool UpdateSlider(TSkin* page, TSkinButton* button, int x, int y, bool down, bool foreground);
bool SliderClickIsEvent(TSkin* page, TSkinButton* button, bool down, bool foreground);
void DrawSlider(TSkin* page, TSkinButton* button);
void DrawSwatch(TSkin* page, TSkinButton* button);

} // namespace skin_kinds
