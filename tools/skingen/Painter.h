#pragma once
// The look of the skin set: one dark theme with a red accent. Every element
// look is drawn in five states; the page renderer copies them into the five
// full-page pictures.
#include "PageSource.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace skingen {

enum class State { Normal, Over, Down, Disable, Hide };

namespace theme {
inline const QColor kThumbKey(255, 0, 255);  // see-through pixels of the slider thumbs
inline const QColor kEdge(12, 12, 14);       // outside a window's shape, and what its edges blend into
inline const QColor kPageArea(16, 16, 19);   // device pages and the main page area
inline const QColor kField(11, 11, 13);
inline const QColor kFieldLine(64, 64, 72);
inline const QColor kLine(48, 48, 54);
inline const QColor kGlyph(140, 140, 148);
inline const QColor kGlyphHot(205, 205, 212);
inline const QColor kGlyphOff(66, 66, 72);
inline const QColor kAccent(222, 30, 42);
inline const QColor kAccentHot(255, 82, 82);
inline const QColor kAccentDark(128, 12, 20);
} // namespace theme

// The caption rectangle the element is written with: the one the source gives,
// else the one its look needs (e.g. right of a check box), else none.
std::optional<QRect> CaptionRect(const Element& e);

// Page background and decorations, the same in every picture of a page.
void PaintBase(QPainter& p, const PageSource& page);
void PaintDecor(QPainter& p, const Decor& d);

// One element in one state; joined is the cap outline shared by keys that
// form one key cap (Enter), empty otherwise.
void PaintElement(QPainter& p, const Element& e, State s, const QPainterPath& joined = {});
// Where the element's light shows, black on the white colour mask.
void PaintElementColorMask(QPainter& p, const Element& e, const QPainterPath& joined = {});

// Glyphs shared with the loose pictures.
void PaintUpdateToolIcon(QPainter& p, const QRectF& r, State s, bool pending);
void PaintDeviceGlyph(QPainter& p, const QRectF& r, const QString& kind, const QColor& colour);
void PaintMiniKeyboard(QPainter& p, const QRectF& r);
QPainterPath KeyOutline(const QRectF& keyRect);

} // namespace skingen
