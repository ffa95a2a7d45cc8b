/*
 * Paints the pictures of a skin with QPainter: the page background, the decorations on it, an
 * element in a given state, and a black mask of the parts of keys and lamps that glow. PaintBase
 * fills the whole page area, so it has to run before PaintDecor and PaintElement, which draw over
 * it. PaintElement picks the painter for an element's look, and those painters build on a few
 * shared shapes such as RoundedBox, Chevron and Triangle. CaptionRect repeats the measures the
 * painters use, and PaintKey and PaintElementColorMask share the key outline and legend path, so
 * these have to change together. The only state carried between calls is the painter's own, and
 * many helpers leave their pen and brush set, so a new step must set both itself.
 */
#include "Painter.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

namespace skingen {
namespace {

using namespace theme;

// The gradient is fixed to the coordinates of r and not to the shape later filled with it. A
// smaller shape inside r therefore shows only its slice of the colour run, and anything beyond r
// keeps the end colours.
QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Moves the edges in by half a pixel so that a 1-pixel pen, which is centred on the outline,
// covers whole pixels inside the rectangle. A rectangle at x 10 with width 30 gives 10.5 to 39.5,
// and the stroke then fills columns 10 and 39.
QRectF Inner(const QRect& r)
{
    return QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
}

// An invalid line colour drops the outline and leaves only the fill. The pen and brush stay set on
// the painter afterwards.
void RoundedBox(QPainter& p, const QRectF& r, qreal radius, const QBrush& fill, const QColor& line,
                qreal width = 1.0)
{
    p.setPen(line.isValid() ? QPen(line, width) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// A soft highlight along the top edge of raised shapes.
void TopSheen(QPainter& p, const QRectF& r, qreal radius, int alpha)
{
    p.save();
    // Only the upper part of the inner outline may show: half the height, but at most 8 pixels. A
    // box 30 high is clipped at 8, one 12 high at 6. The clip replaces the current one, which is
    // why the painter is saved and restored around it.
    p.setClipRect(QRectF(r.left(), r.top(), r.width(), std::min<qreal>(r.height() / 2, 8)));
    p.setPen(QPen(QColor(255, 255, 255, alpha), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    p.restore();
}

// The colours of a raised button body; sheen is the alpha of the top highlight, and 0 means that
// none is drawn.
struct Raised {
    QColor top, bottom, line;
    int sheen;
};

// The default branch serves State::Normal and whatever else has no colours of its own. Disable has
// no sheen, which makes the button look flat.
Raised ButtonColours(State s)
{
    switch (s) {
    case State::Over: return {QColor(64, 64, 72), QColor(36, 36, 42), QColor(178, 44, 52), 26};
    case State::Down: return {QColor(226, 38, 48), QColor(136, 14, 22), QColor(255, 104, 104), 40};
    case State::Disable: return {QColor(30, 30, 34), QColor(24, 24, 27), QColor(46, 46, 52), 0};
    default: return {QColor(48, 48, 55), QColor(28, 28, 33), QColor(76, 76, 86), 18};
    }
}

// Down gives white because the glyph then lies on a red body, where the accent colours would be
// lost.
QColor GlyphColour(State s)
{
    switch (s) {
    case State::Over: return kGlyphHot;
    case State::Down: return QColor(255, 255, 255);
    case State::Disable: return kGlyphOff;
    default: return kGlyph;
    }
}

// Takes the whole pixel rectangle and insets it itself, so callers must not pass one that has
// already gone through Inner.
void PaintButtonBody(QPainter& p, const QRect& rect, State s, qreal radius = 4)
{
    const QRectF r = Inner(rect);
    const Raised c = ButtonColours(s);
    RoundedBox(p, r, radius, Vertical(r, c.top, c.bottom), c.line);
    if (c.sheen)
        TopSheen(p, r, radius, c.sheen);
}

// At angle 0 the tip points down. Positive angles turn clockwise, so 90 points left, -90 right and
// 180 up. The size is the full width and the height is half of it. The painter is restored, so the
// caller's pen and brush survive, unlike with Triangle.
void Chevron(QPainter& p, QPointF centre, qreal size, qreal angleDeg, const QColor& colour, qreal width = 2)
{
    p.save();
    p.translate(centre);
    p.rotate(angleDeg);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal h = size / 2;
    p.drawPolyline(QPolygonF({QPointF(-h, -h / 2), QPointF(0, h / 2), QPointF(h, -h / 2)}));
    p.restore();
}

// The size is the length of the base, and the height is half of that. The sign in dir swaps base
// and tip around the centre: for size 8 pointing up, the base lies 2 below the centre and the tip
// 2 above it. The painter keeps the changed pen and brush.
void Triangle(QPainter& p, QPointF centre, qreal size, bool up, const QColor& colour)
{
    const qreal h = size / 2;
    const qreal dir = up ? -1 : 1;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(centre.x() - h, centre.y() - dir * h / 2),
                             QPointF(centre.x() + h, centre.y() - dir * h / 2),
                             QPointF(centre.x(), centre.y() + dir * h / 2)}));
}

void PaintDropdown(QPainter& p, const Element& e, State s)
{
    const QRectF r = Inner(e.rect);
    QColor top(36, 36, 42), bottom(24, 24, 28), line(72, 72, 80), glyph = kGlyph;
    if (s == State::Over) {
        top = QColor(52, 52, 60), bottom = QColor(32, 32, 37), line = QColor(128, 128, 138), glyph = kGlyphHot;
    } else if (s == State::Down) {
        top = QColor(20, 20, 24), bottom = QColor(28, 18, 20), line = kAccent, glyph = kAccentHot;
    } else if (s == State::Disable) {
        top = bottom = QColor(24, 24, 27), line = QColor(44, 44, 50), glyph = kGlyphOff;
    }
    RoundedBox(p, r, 4, Vertical(r, top, bottom), line);
    // Pressed and disabled boxes get no highlight, so they do not look raised.
    if (s != State::Down && s != State::Disable)
        TopSheen(p, r, 4, 16);
    // The divider stands 24 pixels from the inset right edge. CaptionRect ends a dropdown's text
    // 26 pixels before the full right edge, which keeps it just left of this line; change the two
    // together.
    const qreal split = r.right() - 24;
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    // A dark line with a faint light one a pixel to its right reads as an engraved groove.
    p.drawLine(QPointF(split, r.top() + 5), QPointF(split, r.bottom() - 5));
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    p.drawLine(QPointF(split + 1, r.top() + 5), QPointF(split + 1, r.bottom() - 5));
    Chevron(p, QPointF(split + 12.5, r.center().y() + 1), 9, 0, glyph);
    // The accent bar runs under the text part only, 6 pixels in from the left edge and from the
    // divider.
    if (s == State::Down) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRect(QRectF(r.left() + 6, r.bottom() - 2, split - r.left() - 12, 2));
    }
}

void PaintTab(QPainter& p, const QRect& rect, State s)
{
    // The bottom edge is not inset, so the sides run down to the very end of the rectangle.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, 0);
    const qreal rad = 7;
    QPainterPath path;
    // The path starts at the bottom left, goes over the two rounded top corners and ends at the
    // bottom right without being closed. The fill closes it by itself, but the pen draws no bottom
    // line, so the tab stays open towards whatever lies below it.
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + rad);
    path.quadTo(r.topLeft(), QPointF(r.left() + rad, r.top()));
    path.lineTo(r.right() - rad, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + rad));
    path.lineTo(r.bottomRight());
    QColor top(32, 32, 37), bottom(22, 22, 26), line(52, 52, 58);
    if (s == State::Over)
        top = QColor(48, 48, 55), bottom = QColor(28, 28, 32), line = QColor(84, 84, 94);
    else if (s == State::Down)
        top = QColor(60, 60, 68), bottom = QColor(30, 30, 35), line = QColor(96, 96, 106);
    else if (s == State::Disable)
        top = bottom = QColor(22, 22, 25), line = QColor(40, 40, 44);
    p.setPen(QPen(line, 1));
    p.setBrush(Vertical(r, top, bottom));
    p.drawPath(path);
    if (s == State::Down) {
        // The glow is strongest at the bottom and fades out after 60 percent of the height. The
        // rectangle filled with it starts at 40 percent from the top, so its upper edge meets the
        // point where the alpha reaches 0.
        QLinearGradient glow(QPointF(0, r.bottom()), QPointF(0, r.bottom() - r.height() * 0.6));
        glow.setColorAt(0, QColor(222, 30, 42, 90));
        glow.setColorAt(1, QColor(222, 30, 42, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRect(r.adjusted(1, r.height() * 0.4, -1, 0));
        // Only the vertical extent matters to this gradient, so a strip 1 pixel wide is enough to
        // describe it.
        p.setBrush(Vertical(QRectF(0, r.bottom() - 3, 1, 3), kAccentHot, kAccent));
        p.drawRect(QRectF(r.left() + 1, r.bottom() - 3, r.width() - 2, 3));
    }
}

// Places the box of a check or radio element 2.5 pixels from the left and centres it vertically.
// For size 17 in a row 21 high the box is 16 by 16 and starts 2.5 below the top. The text offset
// of 26 in CaptionRect relies on this position.
QRectF GlyphBox(const QRect& rect, int size)
{
    return QRectF(rect.left() + 2.5, rect.top() + (rect.height() - size) / 2.0 + 0.5, size - 1, size - 1);
}

// Draws both kinds of box, with round choosing the radio form. State::Down is the checked picture
// here and the only one that carries a mark.
void PaintCheck(QPainter& p, const QRect& rect, State s, bool round)
{
    // The limit of 40 is the one CaptionRect uses: a narrower element has no text beside the box,
    // so there is no row to light up.
    if (s == State::Over && rect.width() > 40) {
        // the whole row answers the pointer, not just the box
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 10));
        p.drawRoundedRect(Inner(rect), 4, 4);
    }
    const QRectF box = GlyphBox(rect, 17);
    QColor line(96, 96, 106), fill = kField;
    if (s == State::Over)
        line = kGlyphHot;
    else if (s == State::Disable)
        line = QColor(52, 52, 58), fill = QColor(18, 18, 20);
    else if (s == State::Down)
        line = kAccentHot;
    p.setPen(QPen(line, 1.2));
    p.setBrush(fill);
    if (round)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, 3, 3);
    if (s != State::Down)
        return;
    if (round) {
        // With the usual box 16 wide, the gradient reaches its outer colour at radius 5 while the
        // dot ends at about 4.4, so the rim of the dot comes close to the full accent colour.
        QRadialGradient dot(box.center(), box.width() / 3.2);
        dot.setColorAt(0, kAccentHot);
        dot.setColorAt(1, kAccent);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(box.center(), box.width() / 3.6, box.width() / 3.6);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Vertical(box, kAccentHot, kAccent));
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 2, 2);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF o = box.topLeft();
        const qreal w = box.width();
        // The tick is given in fractions of the box width. At 16 pixels it goes from about (4.2,
        // 8.3) down to (7.0, 11.2) and up to (12.2, 5.1).
        p.drawPolyline(QPolygonF({o + QPointF(w * 0.26, w * 0.52), o + QPointF(w * 0.44, w * 0.70),
                                  o + QPointF(w * 0.76, w * 0.32)}));
    }
}

// Paints only the groove, with no handle. State::Down is the picture of the filled groove, lit
// over its full length.
void PaintSlider(QPainter& p, const QRect& rect, State s)
{
    // The direction comes from the shape alone; a square rectangle counts as horizontal.
    const bool vertical = rect.width() < rect.height();
    const QRectF r(rect);
    const QRectF groove = vertical ? QRectF(r.center().x() - 3, r.top() + 1, 6, r.height() - 2)
                                   : QRectF(r.left() + 1, r.center().y() - 3, r.width() - 2, 6);
    QColor line(60, 60, 68), fill = kField;
    if (s == State::Disable)
        line = QColor(40, 40, 44), fill = QColor(16, 16, 18);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(groove, 3, 3);
    if (s == State::Down) {
        // The run from dark to bright follows the direction of rising values: upwards when
        // vertical, to the right when horizontal.
        QLinearGradient g = vertical ? QLinearGradient(groove.bottomLeft(), groove.topLeft())
                                     : QLinearGradient(groove.topLeft(), groove.topRight());
        g.setColorAt(0, kAccentDark);
        g.setColorAt(1, kAccentHot);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(groove.adjusted(1, 1, -1, -1), 2, 2);
        // a soft glow around the lit part
        p.setBrush(QColor(222, 30, 42, 40));
        // This is drawn after the lit part and covers it too, so it tints the bar as well as its
        // surroundings. The low alpha keeps the gradient visible through it.
        p.drawRoundedRect(groove.adjusted(-2, -2, 2, 2), 5, 5);
    }
}

// Splits the rectangle into a text field and a button column 16 pixels from the right. Only the
// column answers Over and Down; the field changes nothing but its border, and only for Disable.
// CaptionRect uses the same 16 for the text.
void PaintSpin(QPainter& p, const Element& e, State s)
{
    const QRect rect = e.rect;
    const QRectF field = Inner(QRect(rect.left(), rect.top(), rect.width() - 16, rect.height()));
    RoundedBox(p, field, 3, kField, s == State::Disable ? QColor(44, 44, 50) : kFieldLine);
    // QRect::right() is the last pixel column, one less than left plus width. For an element at 0
    // with width 60 that is 59, so the column starts at 43.5, exactly where the inset field of
    // width 44 ends, and the two borders fall on each other.
    const QRectF column(rect.right() - 15.5, rect.top() + 0.5, 15, rect.height() - 1);
    QColor back(42, 42, 48), glyph = kGlyph;
    if (s == State::Over)
        back = QColor(62, 62, 70), glyph = kGlyphHot;
    else if (s == State::Down)
        back = kAccent, glyph = Qt::white;
    else if (s == State::Disable)
        back = QColor(24, 24, 27), glyph = kGlyphOff;
    RoundedBox(p, column, 3, Vertical(column, back.lighter(115), back), s == State::Disable ? QColor(44, 44, 50) : kFieldLine);
    const qreal mid = rect.top() + rect.height() / 2;
    p.setPen(QPen(QColor(0, 0, 0, 140), 1));
    p.drawLine(QPointF(column.left() + 2, mid), QPointF(column.right() - 2, mid));
    // The arrows sit at one quarter and three quarters of the height, in the middle of the halves
    // that the line above separates.
    Triangle(p, QPointF(column.center().x(), rect.top() + rect.height() / 4.0 + 0.5), 7, true, glyph);
    Triangle(p, QPointF(column.center().x(), rect.top() + rect.height() * 3 / 4.0), 7, false, glyph);
}

// The states stand for two different things: Normal and Disable give the empty trough, Over and
// Down the filled bar in a brighter and a darker red.
void PaintProgress(QPainter& p, const QRect& rect, State s)
{
    const QRectF r = Inner(rect);
    // A bar lower than 10 pixels gets half its height as radius and so has fully round ends; a
    // higher one stops at 5.
    const qreal radius = std::min<qreal>(r.height() / 2, 5);
    RoundedBox(p, r, radius, kField, s == State::Disable ? QColor(40, 40, 44) : QColor(60, 60, 68));
    if (s != State::Over && s != State::Down)
        return;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, s == State::Over ? kAccentHot : kAccent);
    g.setColorAt(0.5, s == State::Over ? kAccent : QColor(176, 20, 30));
    g.setColorAt(1, kAccentDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
    // diagonal stripes for a sense of motion
    p.save();
    p.setClipRect(r.adjusted(2, 2, -2, -2));
    p.setPen(QPen(QColor(255, 255, 255, 22), 3));
    // The stripes rise at 45 degrees, as each moves right by the height of the bar. Starting one
    // height left of the bar lets them cover its left end too, and the clip cuts off what sticks
    // out.
    for (qreal x = r.left() - r.height(); x < r.right(); x += 10)
        p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p.restore();
}

void PaintSwatch(QPainter& p, const Element& e, State s)
{
    const QRectF r = Inner(e.rect);
    QColor line(72, 72, 80);
    qreal width = 1;
    if (s == State::Over)
        line = kGlyphHot;
    else if (s == State::Down)
        line = kAccentHot, width = 2;
    else if (s == State::Disable)
        line = QColor(44, 44, 50);
    // The Down border is 2 pixels wide and would reach half a pixel outside the rectangle on the
    // normal inset. Moving it in by another 0.5 puts its centre at 1.0, so it covers 0 to 2.
    RoundedBox(p, s == State::Down ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r, 4, QColor(14, 14, 16), line, width);
    // the chip: pure white so that a recolouring swatch finds it
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // CaptionRect has a value for every swatch, either the element's own rectangle or the default
    // one 4 pixels inside, so it can be dereferenced here. Giving swatches an empty result there
    // would break this line.
    p.drawRect(*CaptionRect(e));
}

void PaintWell(QPainter& p, const QRect& rect)
{
    RoundedBox(p, Inner(rect), 4, QColor(12, 12, 14), QColor(44, 44, 50));
}

// Takes no state, so the picture of an edit field is the same in all states in which it is
// painted. The dark line under the top border makes it look sunken.
void PaintEdit(QPainter& p, const QRect& rect)
{
    const QRectF r = Inner(rect);
    RoundedBox(p, r, 3, kField, kFieldLine);
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.drawLine(QPointF(r.left() + 3, r.top() + 1.5), QPointF(r.right() - 3, r.top() + 1.5));
}

// A label plate; as the partner of a linked element it lights with it.
void PaintBadge(QPainter& p, const QRect& rect, State s)
{
    const QRectF r = Inner(rect);
    QColor top(40, 40, 46), bottom(26, 26, 30), line(70, 70, 78);
    if (s == State::Over)
        top = QColor(54, 54, 62), line = QColor(120, 120, 130);
    else if (s == State::Down)
        top = QColor(92, 22, 28), bottom = QColor(48, 14, 18), line = kAccent;
    else if (s == State::Disable)
        top = bottom = QColor(26, 26, 29), line = QColor(46, 46, 52);
    RoundedBox(p, r, 4, Vertical(r, top, bottom), line);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(r, kAccentHot, kAccentDark));
    // The accent bar ends 4.5 pixels from the left edge of the element. CaptionRect starts the
    // text of badges and plates at 5 and so clears it.
    p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 3, 3, r.height() - 6), 1, 1);
}

// Small icon buttons: a button body with a glyph in the middle.
void PaintGlyph(QPainter& p, Look look, const QRectF& r, const QColor& c)
{
    // All shapes are placed around the centre m in multiples of u, half the shorter side, and so
    // grow with the button. In a 24-pixel button the inset area is 23 wide and u is 11.5, which
    // makes the arms of the closing cross reach 4.6 pixels out.
    const QPointF m = r.center();
    const qreal u = std::min(r.width(), r.height()) / 2.0;
    // This pen and the empty brush are the starting point for all cases; a case that needs
    // something else sets it before drawing.
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (look) {
    case Look::WindowClose:
        p.drawLine(m + QPointF(-u * 0.4, -u * 0.4), m + QPointF(u * 0.4, u * 0.4));
        p.drawLine(m + QPointF(-u * 0.4, u * 0.4), m + QPointF(u * 0.4, -u * 0.4));
        break;
    case Look::WindowMin:
        p.drawLine(m + QPointF(-u * 0.45, u * 0.3), m + QPointF(u * 0.45, u * 0.3));
        break;
    case Look::Prev: Chevron(p, m, u * 0.8, 90, c, 2.2); break;
    case Look::Next: Chevron(p, m, u * 0.8, -90, c, 2.2); break;
    case Look::Help: {
        // The question mark consists of a circle, a path of two curves for hook and stem, and a
        // dot. The path is open and must be drawn while the brush is still empty, or the hook
        // would be filled.
        p.drawEllipse(m, u * 0.62, u * 0.62);
        QPainterPath q;
        q.moveTo(m + QPointF(-u * 0.22, -u * 0.18));
        q.cubicTo(m + QPointF(-u * 0.22, -u * 0.5), m + QPointF(u * 0.26, -u * 0.5), m + QPointF(u * 0.22, -u * 0.2));
        q.cubicTo(m + QPointF(u * 0.18, u * 0.0), m + QPointF(0, u * 0.0), m + QPointF(0, u * 0.16));
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(q);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(m + QPointF(0, u * 0.38), 1.3, 1.3);
        break;
    }
    case Look::RecordDot:
        p.setPen(Qt::NoPen);
        // The state is read back from the colour passed in: white stays white, the disabled colour
        // stays grey, and any other colour becomes the accent red. The dot is therefore red in
        // both Normal and Over.
        p.setBrush(c == Qt::white ? QColor(Qt::white) : (c == kGlyphOff ? kGlyphOff : kAccent));
        p.drawEllipse(m, u * 0.42, u * 0.42);
        break;
    case Look::StopSquare:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(m.x() - u * 0.36, m.y() - u * 0.36, u * 0.72, u * 0.72), 2, 2);
        break;
    case Look::ArrowUp: Triangle(p, m, u * 0.95, true, c); break;
    case Look::ArrowDown: Triangle(p, m, u * 0.95, false, c); break;
    case Look::Plus:
        p.drawLine(m + QPointF(0, -u * 0.45), m + QPointF(0, u * 0.45));
        p.drawLine(m + QPointF(-u * 0.45, 0), m + QPointF(u * 0.45, 0));
        break;
    case Look::Trash: {
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF can(m.x() - u * 0.32, m.y() - u * 0.28, u * 0.64, u * 0.78);
        p.drawRoundedRect(can, 1.5, 1.5);
        p.drawLine(QPointF(m.x() - u * 0.5, m.y() - u * 0.4), QPointF(m.x() + u * 0.5, m.y() - u * 0.4));
        p.drawLine(QPointF(m.x() - u * 0.14, m.y() - u * 0.56), QPointF(m.x() + u * 0.14, m.y() - u * 0.56));
        p.drawLine(QPointF(m.x(), can.top() + 3), QPointF(m.x(), can.bottom() - 3));
        break;
    }
    case Look::Copy:
        p.setPen(QPen(c, 1.6));
        p.drawRoundedRect(QRectF(m.x() - u * 0.5, m.y() - u * 0.5, u * 0.66, u * 0.76), 1.5, 1.5);
        // The front sheet is filled with the dark tone of the button body so that it hides the
        // corner of the sheet behind it. With an empty brush both outlines would cross.
        p.setBrush(QColor(28, 28, 33));
        p.drawRoundedRect(QRectF(m.x() - u * 0.16, m.y() - u * 0.26, u * 0.66, u * 0.76), 1.5, 1.5);
        break;
    case Look::Import:
    case Look::Export: {
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({m + QPointF(-u * 0.5, u * 0.1), m + QPointF(-u * 0.5, u * 0.5),
                                  m + QPointF(u * 0.5, u * 0.5), m + QPointF(u * 0.5, u * 0.1)}));
        const bool in = look == Look::Import;
        // Both directions share the tray and this shaft, and only the arrow head differs. Import
        // puts it near the lower end pointing down, where its tip lands at about 0.19 u; export
        // puts it near the upper end pointing up, with the tip at about -0.54 u.
        p.drawLine(m + QPointF(0, -u * 0.55), m + QPointF(0, u * 0.2));
        Chevron(p, m + QPointF(0, in ? u * 0.05 : -u * 0.4), u * 0.55, in ? 0 : 180, c, 1.8);
        break;
    }
    case Look::Folder: {
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath f;
        f.moveTo(m + QPointF(-u * 0.55, u * 0.4));
        f.lineTo(m + QPointF(-u * 0.55, -u * 0.4));
        f.lineTo(m + QPointF(-u * 0.15, -u * 0.4));
        f.lineTo(m + QPointF(0, -u * 0.25));
        f.lineTo(m + QPointF(u * 0.55, -u * 0.25));
        f.lineTo(m + QPointF(u * 0.55, u * 0.4));
        f.closeSubpath();
        p.drawPath(f);
        break;
    }
    case Look::Clock: {
        p.setPen(QPen(c, 1.6));
        p.drawEllipse(m, u * 0.55, u * 0.55);
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(m, m + QPointF(0, -u * 0.38));
        p.drawLine(m, m + QPointF(u * 0.28, u * 0.12));
        break;
    }
    case Look::Clear: {
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(m.x() - u * 0.55, m.y() - u * 0.55, u * 1.1, u * 1.1), 2, 2);
        p.drawLine(m + QPointF(-u * 0.25, -u * 0.25), m + QPointF(u * 0.25, u * 0.25));
        p.drawLine(m + QPointF(-u * 0.25, u * 0.25), m + QPointF(u * 0.25, -u * 0.25));
        break;
    }
    default: break;
    }
}

// Names the looks that get a raised button body under their glyph. A new icon look needs an entry
// here as well as a case in PaintGlyph, otherwise the default branch of PaintElement draws nothing
// for it.
bool IsIconButton(Look l)
{
    switch (l) {
    case Look::RecordDot: case Look::StopSquare: case Look::ArrowUp: case Look::ArrowDown:
    case Look::Plus: case Look::Trash: case Look::Copy: case Look::Import: case Look::Export:
    case Look::Folder: case Look::Clock: case Look::Clear:
        return true;
    default:
        return false;
    }
}

// A wide icon button keeps its glyph in a square at the left, for a caption beside it.
bool IsWide(const QRect& r)
{
    // The limit is two and a half times the height, in whole numbers: at height 25 it is 62, so a
    // width of 63 is wide and 62 is not. GlyphArea and CaptionRect both ask here, which keeps the
    // glyph and its text in agreement.
    return r.width() > r.height() * 5 / 2;
}

// For a wide button 20 high, the square runs from 4.5 to 23.5 behind the left edge, and
// CaptionRect starts the text at 24. Other buttons use the whole inset area.
QRectF GlyphArea(const QRect& rect)
{
    const QRectF r = Inner(rect);
    return IsWide(rect) ? QRectF(r.left() + 4, r.top(), r.height(), r.height()) : r;
}

// Window buttons and header icons: no body until the pointer comes near.
void PaintFlatIcon(QPainter& p, const Element& e, State s)
{
    // Normal and Disable draw the bare glyph, so the page shows through around it. The close
    // button turns fully red when pressed, the others a dark red.
    const QRectF r = Inner(e.rect);
    if (s == State::Over)
        RoundedBox(p, r, 4, QColor(58, 58, 66), QColor(80, 80, 90));
    else if (s == State::Down)
        RoundedBox(p, r, 4, e.look == Look::WindowClose ? kAccent : QColor(86, 20, 26),
                   e.look == Look::WindowClose ? kAccentHot : kAccent);
    PaintGlyph(p, e.look, r, s == State::Normal ? kGlyph : GlyphColour(s));
}

void PaintLinkedArrow(QPainter& p, const QRect& rect, State s)
{
    QColor c = s == State::Over ? kGlyphHot : s == State::Down ? kAccentHot : s == State::Disable ? kGlyphOff : QColor(86, 86, 94);
    const QRectF r(rect);
    // Two chevrons pointing right stand 3 pixels to either side of the centre. Their size follows
    // the height but stops growing at 16, which gives 8.8 pixels at most.
    for (int i = 0; i < 2; ++i)
        Chevron(p, QPointF(r.center().x() - 3 + i * 6, r.center().y()), std::min(r.height(), 16.0) * 0.55, -90, c, 2);
}

void PaintDeviceTile(QPainter& p, const Element& e, State s)
{
    const QRectF r = Inner(e.rect);
    QColor line(52, 52, 58), glyph(120, 120, 128);
    QColor top(30, 30, 35), bottom(20, 20, 23);
    if (s == State::Over)
        line = QColor(110, 110, 120), glyph = kGlyphHot, top = QColor(42, 42, 48);
    else if (s == State::Down)
        line = kAccent, glyph = kAccentHot, top = QColor(44, 26, 28);
    else if (s == State::Disable)
        line = QColor(38, 38, 42), glyph = QColor(56, 56, 62);
    RoundedBox(p, r, 6, Vertical(r, top, bottom), line);
    // The insets leave the glyph 64 percent of the width and of the height. A little more is taken
    // at the bottom than at the top, which makes room for the bar of the Down state. The variant
    // text selects the picture, and an unknown one leaves the tile without a glyph.
    PaintDeviceGlyph(p, r.adjusted(r.width() * 0.18, r.height() * 0.16, -r.width() * 0.18, -r.height() * 0.2), e.variant, glyph);
    if (s == State::Down) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(r.left() + r.width() * 0.3, r.bottom() - 4, r.width() * 0.4, 2.5), 1, 1);
    }
}

// --- keyboard picture -------------------------------------------------------

QRectF CapRect(const QRect& key)
{
    // The margin of 3 pixels is where the glow around the cap shows. PaintKey and LegendPath both
    // use it, so a change moves the cap and the legend together.
    return QRectF(key).adjusted(3, 3, -3, -3);
}

QFont LegendFont(const QString& legend, int keyHeight)
{
    QFont f(legend.size() > 2 ? "DejaVu Sans Condensed" : "DejaVu Sans");
    f.setBold(true);
    // Longer legends get smaller type: 11 pixels for one character, 9 for two or three, 8 beyond
    // that. On a key lower than 24 pixels nothing exceeds 8, so a single letter drops from 11 to
    // 8.
    int px = legend.size() <= 1 ? 11 : legend.size() <= 3 ? 9 : 8;
    if (keyHeight < 24)
        px = std::min(px, 8);
    f.setPixelSize(px);
    // The text is turned into a path, so its outlines should keep their drawn proportions and not
    // be bent to the pixel grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Builds the legend as a path in page coordinates, empty if the key has none. PaintKey and
// PaintElementColorMask both call it, so the picture and the mask place the legend alike.
QPainterPath LegendPath(const Element& e)
{
    QPainterPath path;
    if (e.legend.isEmpty())
        return path;
    const QFont font = LegendFont(e.legend, e.rect.height());
    // The text is first laid out with its baseline at the origin, only to measure the box its
    // outlines really fill. The offsets below use that box, so blank space in the font does not
    // shift the legend.
    QPainterPath text;
    text.addText(0, 0, font, e.legend);
    const QRectF b = text.boundingRect();
    const QRectF cap = CapRect(e.rect);
    // single characters sit in the middle, words in the upper left as printed legends do
    QPointF at;
    // Up to two characters on a cap at least 20 high are centred across, with their middle at 42
    // percent of the height: on a 40-pixel key the cap is 34 high and the middle lies 14.3 below
    // its top. On a lower cap, or if a word would not fit with 4 pixels on both sides, the legend
    // is centred both ways. Other words start 4 pixels from the upper left corner.
    if (e.legend.size() <= 2 && cap.height() >= 20)
        at = QPointF(cap.center().x() - b.center().x(), cap.top() + cap.height() * 0.42 - b.center().y());
    else if (cap.height() < 20 || cap.width() < b.width() + 8)
        at = QPointF(cap.center().x() - b.center().x(), cap.center().y() - b.center().y());
    else
        at = QPointF(cap.left() + 4 - b.left(), cap.top() + 4 - b.top());
    // Rounding the shift to whole pixels gives equal legends the same edge pixels wherever their
    // keys lie.
    path.addPath(text.translated(std::round(at.x()), std::round(at.y())));
    return path;
}

// An empty joined path means an ordinary key with its own rounded outline. Otherwise the path
// describes a larger shape of which this element paints its share. Disable has no look of its own
// and is drawn like Normal.
void PaintKey(QPainter& p, const Element& e, State s, const QPainterPath& joined)
{
    const QRectF key(e.rect);
    const QPainterPath outline = joined.isEmpty() ? KeyOutline(key) : joined;
    p.save();
    // A joined outline can reach beyond this element. The clip lets only the part inside the
    // element's own rectangle through, so neighbours are not painted over.
    p.setClipRect(e.rect);
    // the under-glow between plate and cap, where the key's light leaks out
    p.setPen(Qt::NoPen);
    // The whole outline is filled with the glow grey, and the cap painted over it leaves only a
    // ring visible.
    p.setBrush(QColor(112, 112, 120));
    p.drawPath(outline);
    // the cap, 3 pixels inside the glow; a joined cap follows the joined outline
    const QRectF bounds = outline.boundingRect();
    QPainterPath cap;
    if (joined.isEmpty()) {
        cap.addRoundedRect(CapRect(e.rect), 3, 3);
    } else {
        // A stroke is centred on its path, so of these 6 pixels 3 lie inside the outline. Taking
        // the stroke away from the outline leaves a cap that is 3 pixels smaller all round,
        // whatever the joined shape is.
        QPainterPathStroker border;
        border.setWidth(6);
        cap = outline.subtracted(border.createStroke(outline));
    }
    // The shading spans the bounds of the whole outline and not of this element, so it runs on
    // without a step where several elements share one joined shape.
    QLinearGradient g(bounds.topLeft(), bounds.bottomLeft());
    g.setColorAt(0, QColor(46, 46, 52));
    g.setColorAt(1, QColor(24, 24, 28));
    QColor rim(70, 70, 78);
    if (s == State::Over)
        rim = QColor(176, 176, 186);
    else if (s == State::Down)
        rim = kAccentHot;
    p.setBrush(g);
    p.setPen(QPen(rim, s == State::Down ? 2 : 1));
    p.drawPath(cap);
    if (s == State::Down) {
        p.setPen(Qt::NoPen);
        // The red wash is translucent and goes on before the legend, which therefore keeps its
        // grey in every state.
        p.setBrush(QColor(222, 30, 42, 46));
        p.drawPath(cap);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(172, 172, 180));
    p.drawPath(LegendPath(e));
    p.restore();
}

void PaintLed(QPainter& p, const QRect& rect)
{
    const QRectF r = Inner(rect);
    // Half the shorter side as radius gives a round lamp or one with round ends. The lens inside
    // lowers its radius by the same 1.5 as its inset, which keeps both curves concentric.
    const qreal radius = std::min(r.width(), r.height()) / 2;
    RoundedBox(p, r, radius, QColor(8, 8, 9), QColor(56, 56, 62));
    const QRectF lens = r.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(118, 118, 126));
    p.drawRoundedRect(lens, radius - 1.5, radius - 1.5);
}

} // namespace

// The outline of an ordinary key, used by PaintKey and PaintElementColorMask when no joined path
// is given. It includes the glow ring; the cap lies further inside.
QPainterPath KeyOutline(const QRectF& keyRect)
{
    QPainterPath path;
    path.addRoundedRect(keyRect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    return path;
}

// Tells where text goes on an element. A rectangle given in the page source wins over the measures
// below, and an empty result means that the look has no place for text.
std::optional<QRect> CaptionRect(const Element& e)
{
    if (e.captionRect)
        return e.captionRect;
    const QRect r = e.rect;
    switch (e.look) {
    case Look::Dropdown:
        // At a width of 120 the text gets 86 pixels, from 8 to 94, and the divider drawn by
        // PaintDropdown follows at 95.5.
        return QRect(r.left() + 8, r.top(), r.width() - 8 - 26, r.height());
    case Look::Check:
    case Look::Radio:
        if (r.width() <= 40)
            return std::nullopt;
        // The box drawn by PaintCheck ends 18.5 pixels behind the left edge, which leaves 7.5
        // pixels of space before the text.
        return QRect(r.left() + 26, r.top(), r.width() - 26, r.height());
    case Look::Swatch:
        return r.adjusted(4, 4, -4, -4);
    case Look::Spin:
        return QRect(r.left(), r.top(), r.width() - 16, r.height());
    case Look::Badge:
    case Look::Plate:
        return r.adjusted(5, 0, 0, 0);
    // Of the icon buttons only these four offer a place for text, and only when wide. At 100 by 20
    // it starts at 24 and is 72 wide, which leaves 4 pixels free at the right.
    case Look::RecordDot: case Look::StopSquare: case Look::Clock: case Look::Folder:
        if (IsWide(r))
            return QRect(r.left() + r.height() + 4, r.top(), r.width() - r.height() - 8, r.height());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A corner radius of 0 or more means a window with frame, light and red line, 0 being one with
// square corners. A negative radius means a page filled with one flat colour.
void PaintBase(QPainter& p, const PageSource& page)
{
    const QRectF all(QPointF(0, 0), QSizeF(page.size));
    if (page.cornerRadius >= 0) {
        const qreal r = page.cornerRadius;
        const QRectF shape = all.adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(all.topLeft(), all.bottomLeft());
        g.setColorAt(0, QColor(26, 26, 30));
        g.setColorAt(0.35, QColor(17, 17, 20));
        g.setColorAt(1, QColor(11, 11, 13));
        // Only the rounded shape is painted. The corners outside it keep what the image held
        // before, so the caller decides what shows there.
        RoundedBox(p, shape, r, g, QColor(68, 68, 76));
        // a faint light from the upper left
        QRadialGradient light(QPointF(all.width() * 0.15, 0), all.width() * 0.6);
        light.setColorAt(0, QColor(255, 255, 255, 10));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawRoundedRect(shape.adjusted(1, 1, -1, -1), r, r);
        // the red hairline along the top edge
        QLinearGradient hair(QPointF(r, 0), QPointF(all.width() - r, 0));
        hair.setColorAt(0, QColor(222, 30, 42, 0));
        hair.setColorAt(0.2, kAccent);
        hair.setColorAt(0.8, kAccent);
        hair.setColorAt(1, QColor(222, 30, 42, 0));
        p.setBrush(hair);
        // The line runs between the rounded corners and fades over the outer fifths. With a width
        // of 1000 and a radius of 10 it goes from 10 to 990 and is fully red from 206 to 794.
        p.drawRect(QRectF(r, 1, all.width() - 2 * r, 2));
    } else {
        p.fillRect(all, kPageArea);
    }
}

void PaintDecor(QPainter& p, const Decor& d)
{
    const QRectF r = Inner(d.rect);
    switch (d.kind) {
    case Decoration::Panel:
        RoundedBox(p, r, 6, Vertical(r, QColor(25, 25, 29), QColor(18, 18, 21)), QColor(42, 42, 48));
        TopSheen(p, r, 6, 10);
        break;
    case Decoration::Header: {
        p.setPen(Qt::NoPen);
        // The lower colour has alpha 0, so the band melts into the background instead of ending in
        // an edge.
        p.setBrush(Vertical(r, QColor(32, 32, 37, 160), QColor(20, 20, 23, 0)));
        p.drawRect(r);
        // angled stripes at the right end of the band
        p.save();
        p.setClipRect(r);
        p.setPen(QPen(QColor(255, 255, 255, 6), 6));
        for (qreal x = r.right() - 240; x < r.right() + r.height(); x += 14)
            p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height() * 0.6, r.top()));
        // The clip has to be lifted before the next lines: the light one lies at r.bottom() + 1, a
        // row below the rectangle, and would be cut away. A header 50 high thus also paints on row
        // 50, just under its own rows 0 to 49.
        p.restore();
        p.setPen(QPen(QColor(0, 0, 0, 180), 1));
        p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
        p.setPen(QPen(QColor(255, 255, 255, 14), 1));
        p.drawLine(QPointF(r.left(), r.bottom() + 1), QPointF(r.right(), r.bottom() + 1));
        break;
    }
    // Draws a light and a dark line at the top of the rectangle, the light one fading at both
    // ends. The height of the rectangle has no effect.
    case Decoration::Rule: {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(56, 56, 62, 0));
        g.setColorAt(0.15, QColor(56, 56, 62));
        g.setColorAt(0.85, QColor(56, 56, 62));
        g.setColorAt(1, QColor(56, 56, 62, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(QRectF(r.left(), r.top(), r.width(), 1));
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawRect(QRectF(r.left(), r.top() + 1, r.width(), 1));
        break;
    }
    case Decoration::Accent:
        p.setPen(Qt::NoPen);
        p.setBrush(Vertical(r, kAccentHot, kAccentDark));
        p.drawRoundedRect(r, 1.5, 1.5);
        break;
    case Decoration::Logo: {
        // two interlocking blades
        const qreal w = r.width(), h = r.height();
        const QPointF o = r.topLeft();
        QPainterPath a;
        a.moveTo(o + QPointF(0, h * 0.1));
        a.lineTo(o + QPointF(w * 0.34, h * 0.1));
        a.lineTo(o + QPointF(w * 0.62, h * 0.72));
        a.lineTo(o + QPointF(w * 0.5, h * 0.98));
        a.closeSubpath();
        QPainterPath b;
        b.moveTo(o + QPointF(w, h * 0.1));
        b.lineTo(o + QPointF(w * 0.72, h * 0.1));
        b.lineTo(o + QPointF(w * 0.55, h * 0.5));
        b.lineTo(o + QPointF(w * 0.66, h * 0.74));
        b.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Vertical(r, kAccentHot, kAccentDark));
        p.drawPath(a);
        p.setBrush(Vertical(r, QColor(210, 210, 218), QColor(110, 110, 118)));
        p.drawPath(b);
        break;
    }
    case Decoration::Chassis: {
        RoundedBox(p, r, 12, Vertical(r, QColor(36, 36, 41), QColor(13, 13, 15)), QColor(70, 70, 78));
        TopSheen(p, r, 12, 22);
        // bevel
        p.setPen(QPen(QColor(0, 0, 0, 150), 1));
        p.setBrush(Qt::NoBrush);
        // The bevel is a second outline 3 pixels inside the first, with a smaller radius so that
        // its corners follow the outer ones.
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 10, 10);
        break;
    }
    case Decoration::Well:
        RoundedBox(p, r, 6, QColor(9, 9, 11), QColor(34, 34, 38));
        p.setPen(QPen(QColor(0, 0, 0, 200), 1));
        p.drawLine(QPointF(r.left() + 6, r.top() + 1), QPointF(r.right() - 6, r.top() + 1));
        break;
    case Decoration::Chevron:
        Chevron(p, r.center(), std::min(r.width(), r.height()) * 0.7, -90, QColor(90, 90, 98), 1.8);
        break;
    }
}

// Paints one element in one state. The joined path matters to keys alone and is ignored for all
// other looks.
void PaintElement(QPainter& p, const Element& e, State s, const QPainterPath& joined)
{
    // A hidden element normally paints nothing, so the background stays visible in that picture.
    // Keys, lamps and linked arrows are the exception and are drawn in their normal state. After
    // these lines no painter below receives State::Hide.
    const bool hideKeepsLook = e.look == Look::Key || e.look == Look::Led || e.look == Look::LinkedArrow;
    if (s == State::Hide && !hideKeepsLook)
        return;
    if (s == State::Hide)
        s = State::Normal;
    switch (e.look) {
    case Look::Button: PaintButtonBody(p, e.rect, s); break;
    case Look::Dropdown: PaintDropdown(p, e, s); break;
    case Look::Tab: PaintTab(p, e.rect, s); break;
    case Look::Check: PaintCheck(p, e.rect, s, false); break;
    case Look::Radio: PaintCheck(p, e.rect, s, true); break;
    case Look::Slider: PaintSlider(p, e.rect, s); break;
    case Look::Spin: PaintSpin(p, e, s); break;
    case Look::Progress: PaintProgress(p, e.rect, s); break;
    case Look::Swatch: PaintSwatch(p, e, s); break;
    case Look::Edit: PaintEdit(p, e.rect); break;
    case Look::Picture: PaintWell(p, e.rect); break;
    // a badge is a fixed label; a plate lights with the element it is linked to
    case Look::Badge: PaintBadge(p, e.rect, State::Normal); break;
    case Look::Plate: PaintBadge(p, e.rect, s); break;
    case Look::LinkedArrow: PaintLinkedArrow(p, e.rect, s); break;
    case Look::Key: PaintKey(p, e, s, joined); break;
    case Look::Led: PaintLed(p, e.rect); break;
    case Look::DeviceIcon: PaintDeviceTile(p, e, s); break;
    // This path always draws the icon without its badge; the pending form is reached only by
    // calling PaintUpdateToolIcon directly.
    case Look::UpdateTool: PaintUpdateToolIcon(p, QRectF(e.rect), s, false); break;
    case Look::WindowClose: case Look::WindowMin: case Look::Prev: case Look::Next: case Look::Help:
        PaintFlatIcon(p, e, s);
        break;
    case Look::Link:
        // A link has no body. It shows an underline while pointed at or pressed and is otherwise
        // left blank for its text.
        if (s == State::Over || s == State::Down) {
            const QRectF r(e.rect);
            p.setPen(QPen(s == State::Over ? QColor(120, 120, 130) : kAccent, 1));
            p.drawLine(QPointF(r.left() + 6, r.bottom() - 1.5), QPointF(r.right() - 6, r.bottom() - 1.5));
        }
        break;
    case Look::Label:
    case Look::Area:
        break;
    default:
        // Icon looks have no case above and end up here. A look that has neither a case nor an
        // entry in IsIconButton is passed over without a message.
        if (IsIconButton(e.look)) {
            PaintButtonBody(p, e.rect, s);
            PaintGlyph(p, e.look, GlyphArea(e.rect), e.look == Look::RecordDot && s == State::Down ? QColor(Qt::white) : GlyphColour(s));
        }
        break;
    }
}

// Paints in black the areas of a key or lamp that take on the light colour, and does nothing for
// other looks. The joined path must be the one given to PaintKey, or mask and picture will not
// cover each other.
void PaintElementColorMask(QPainter& p, const Element& e, const QPainterPath& joined)
{
    if (e.look != Look::Key && e.look != Look::Led)
        return;
    p.save();
    p.setClipRect(e.rect);
    // Smoothing would leave grey pixels along the edges, and a mask needs each pixel to be either
    // in or out. The restore at the end turns the caller's setting back on.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (e.look == Look::Led) {
        p.drawRect(e.rect.adjusted(1, 1, -1, -1));
        p.restore();
        return;
    }
    // the glow ring around the cap and the legend on it
    const QPainterPath outline = joined.isEmpty() ? KeyOutline(QRectF(e.rect)) : joined;
    QPainterPathStroker ring;
    // The stroke is centred on the outline, and the intersection drops its outer half, so a ring
    // 2.5 pixels wide remains inside the outline.
    ring.setWidth(5);
    p.drawPath(ring.createStroke(outline).intersected(outline));
    // The pen widens the legend by half a pixel on each side, so thin strokes do not break up
    // without smoothing.
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(LegendPath(e));
    p.restore();
}

// Draws the same icon in two forms: a ring with a downward arrow, or, when pending is set, a ring
// with a filled red disc. A body appears only for Over and Down.
void PaintUpdateToolIcon(QPainter& p, const QRectF& r, State s, bool pending)
{
    const QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (s == State::Over)
        RoundedBox(p, body, 5, QColor(58, 58, 66), QColor(84, 84, 94));
    else if (s == State::Down)
        RoundedBox(p, body, 5, QColor(86, 20, 26), kAccent);
    const QColor c = s == State::Normal ? kGlyph : GlyphColour(s);
    const QPointF m = body.center();
    const qreal u = std::min(body.width(), body.height()) * 0.36;
    // a circular arrow around a downward arrow: "get the newer firmware"
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The arc
    // starts at 60 degrees and spans 300, which leaves a gap on the right between 0 and 60.
    p.drawArc(QRectF(m.x() - u, m.y() - u, 2 * u, 2 * u), 60 * 16, 300 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The arrow head sits where the arc begins, at 60 degrees. The sine is subtracted because y
    // grows downwards: for u = 10 the point lies 5 right of the centre and 8.7 above it.
    const QPointF tip(m.x() + u * std::cos(M_PI / 3), m.y() - u * std::sin(M_PI / 3));
    p.drawPolygon(QPolygonF({tip + QPointF(-4.5, -2.5), tip + QPointF(2.5, -4.5), tip + QPointF(1.5, 3)}));
    if (pending) {
        // a red badge behind the count the program writes over it
        QRadialGradient g(m - QPointF(2, 2), u * 1.1);
        g.setColorAt(0, kAccentHot);
        g.setColorAt(1, kAccentDark);
        p.setBrush(g);
        p.setPen(QPen(QColor(255, 140, 140), 1));
        p.drawEllipse(m, u * 0.78, u * 0.78);
    } else {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(m + QPointF(0, -u * 0.45), m + QPointF(0, u * 0.35));
        Chevron(p, m + QPointF(0, u * 0.12), u * 0.7, 0, c, 2);
    }
}

// Draws a line picture chosen by the kind text and scaled to r. A text that matches no branch
// draws nothing, though the pen and brush are changed all the same.
void PaintDeviceGlyph(QPainter& p, const QRectF& r, const QString& kind, const QColor& c)
{
    const QPointF m = r.center();
    const qreal w = r.width(), h = r.height();
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (kind == "keyboard") {
        const QRectF b(m.x() - w * 0.48, m.y() - h * 0.26, w * 0.96, h * 0.52);
        p.drawRoundedRect(b, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Three rows of seven keys fill the body inside a margin of 4 pixels. With a body 78 wide
        // the keys repeat every 10 pixels and are 8.5 wide, the remaining 1.5 being the gap.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 7; ++col)
                p.drawRect(QRectF(b.left() + 4 + col * (b.width() - 8) / 7.0, b.top() + 4 + row * (b.height() - 8) / 3.0,
                                  (b.width() - 8) / 7.0 - 1.5, (b.height() - 8) / 3.0 - 1.5));
    } else if (kind == "mouse") {
        const QRectF b(m.x() - w * 0.22, m.y() - h * 0.44, w * 0.44, h * 0.88);
        p.drawRoundedRect(b, b.width() / 2, b.width() / 2);
        p.drawLine(QPointF(m.x(), b.top() + 2), QPointF(m.x(), b.top() + b.height() * 0.36));
        p.drawLine(QPointF(b.left() + 1, b.top() + b.height() * 0.36), QPointF(b.right() - 1, b.top() + b.height() * 0.36));
    } else if (kind == "mousepad") {
        p.drawRoundedRect(QRectF(m.x() - w * 0.48, m.y() - h * 0.34, w * 0.96, h * 0.68), 5, 5);
        p.drawEllipse(QPointF(m.x() + w * 0.18, m.y()), w * 0.1, h * 0.16);
    } else if (kind == "headset") {
        // A span of 180 degrees from three o'clock counter-clockwise is the upper half of the
        // ellipse, which forms the headband.
        p.drawArc(QRectF(m.x() - w * 0.36, m.y() - h * 0.44, w * 0.72, h * 0.8), 0, 180 * 16);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(m.x() - w * 0.44, m.y() - h * 0.02, w * 0.18, h * 0.4), 3, 3);
        p.drawRoundedRect(QRectF(m.x() + w * 0.26, m.y() - h * 0.02, w * 0.18, h * 0.4), 3, 3);
    } else if (kind == "speaker") {
        const QRectF b(m.x() - w * 0.26, m.y() - h * 0.46, w * 0.52, h * 0.92);
        p.drawRoundedRect(b, 3, 3);
        p.drawEllipse(QPointF(m.x(), m.y() + h * 0.14), w * 0.15, w * 0.15);
        p.drawEllipse(QPointF(m.x(), m.y() - h * 0.24), w * 0.06, w * 0.06);
    } else if (kind == "chassis") {
        const QRectF b(m.x() - w * 0.28, m.y() - h * 0.46, w * 0.56, h * 0.92);
        p.drawRoundedRect(b, 2, 2);
        p.drawLine(QPointF(b.left() + 4, b.top() + h * 0.2), QPointF(b.right() - 4, b.top() + h * 0.2));
        p.drawEllipse(QPointF(m.x(), m.y() + h * 0.16), w * 0.13, w * 0.13);
    } else if (kind == "fan") {
        p.drawEllipse(m, w * 0.4, h * 0.4);
        p.setBrush(c);
        // One blade is drawn four times, a quarter turn apart and tilted by 20 degrees. Saving and
        // restoring in each round keeps the shifts and turns from adding up.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(m);
            p.rotate(i * 90 + 20);
            QPainterPath blade;
            blade.moveTo(0, 0);
            blade.cubicTo(w * 0.1, -h * 0.06, w * 0.3, -h * 0.04, w * 0.3, h * 0.06);
            blade.cubicTo(w * 0.2, h * 0.08, w * 0.06, h * 0.06, 0, 0);
            p.drawPath(blade);
            p.restore();
        }
    } else if (kind == "rgb") {
        const qreal k = std::min(w, h) * 0.24;
        p.setPen(Qt::NoPen);
        // Overlapping discs add their light: red and green make a yellow tone, and where all three
        // meet each channel passes 255 and is capped there, giving white. The discs ignore the
        // colour c, so only the ring around them follows the state.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(m + QPointF(0, -k * 0.6), k, k);
        p.setBrush(QColor(30, 170, 40));
        p.drawEllipse(m + QPointF(-k * 0.6, k * 0.45), k, k);
        p.setBrush(QColor(40, 70, 220));
        p.drawEllipse(m + QPointF(k * 0.6, k * 0.45), k, k);
        // The painter is not saved in this branch, so the mode must be set back by hand, or the
        // ring and everything painted later would be added to the picture too.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(c, 1.2));
        p.setBrush(Qt::NoBrush);
        // The discs reach at most 1.75 k from the centre, so a ring of 1.9 k encloses them with a
        // small gap.
        p.drawEllipse(m, k * 1.9, k * 1.9);
    } else if (kind == "single") {
        const qreal k = std::min(w, h) * 0.3;
        p.setPen(QPen(c, 1.6));
        p.setBrush(QColor(c.red(), c.green(), c.blue(), 90));
        p.drawEllipse(m, k, k);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(m, k * 1.5, k * 1.5);
    } else if (kind == "hub") {
        p.drawRoundedRect(QRectF(m.x() - w * 0.46, m.y() - h * 0.16, w * 0.92, h * 0.32), 3, 3);
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(m.x() - w * 0.36 + i * w * 0.2, m.y() - h * 0.05, w * 0.1, h * 0.1));
        p.drawLine(QPointF(m.x() - w * 0.46, m.y()), QPointF(m.x() - w * 0.56, m.y()));
    }
}

void PaintMiniKeyboard(QPainter& p, const QRectF& r)
{
    // A three-quarter view of the keyboard for the header picture.
    p.save();
    QTransform t;
    t.translate(r.left(), r.top());
    // This replaces the painter's transform instead of adding to it, so r counts in untransformed
    // coordinates whatever the caller has set. The restore at the end brings the caller's
    // transform back.
    p.setTransform(t);
    const qreal w = r.width(), h = r.height();
    QPolygonF body({QPointF(w * 0.10, h * 0.18), QPointF(w * 0.96, h * 0.18), QPointF(w * 0.90, h * 0.86),
                    QPointF(w * 0.03, h * 0.86)});
    QLinearGradient g(QPointF(0, 0), QPointF(0, h));
    g.setColorAt(0, QColor(58, 58, 66));
    g.setColorAt(1, QColor(18, 18, 21));
    p.setPen(QPen(QColor(96, 96, 106), 1));
    p.setBrush(g);
    p.drawPolygon(body);
    // key rows in perspective
    for (int row = 0; row < 5; ++row) {
        const qreal y0 = h * (0.24 + row * 0.118), y1 = y0 + h * 0.09;
        // Both ends of a row move left from row to row, which follows the slanted sides of the
        // body. The left end goes from 0.12 of the width in the first row to 0.064 in the fifth.
        const qreal l0 = w * (0.12 - row * 0.014), l1 = l0 - w * 0.01;
        const qreal rr = w * (0.93 - row * 0.012);
        const int count = 18;
        for (int k = 0; k < count; ++k) {
            // Here a and b are the ends of a key's upper edge, c and d those of its lower edge,
            // which is shifted left by a hundredth of the width. At a width of 360 the first row
            // spans 291.6 pixels, so its keys repeat every 16.2 and are 14.2 wide after the gap of
            // 2.
            const qreal a = l0 + (rr - l0) * k / count, b = l0 + (rr - l0) * (k + 1) / count - 2;
            const qreal c = l1 + (rr - 0.01 * w - l1) * k / count, d = l1 + (rr - 0.01 * w - l1) * (k + 1) / count - 2;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 30, 34));
            p.drawPolygon(QPolygonF({QPointF(a, y0), QPointF(b, y0), QPointF(d, y1), QPointF(c, y1)}));
        }
    }
    // the red under-glow along the front edge
    QLinearGradient glow(QPointF(0, h * 0.86), QPointF(0, h));
    glow.setColorAt(0, QColor(222, 30, 42, 200));
    glow.setColorAt(1, QColor(222, 30, 42, 0));
    // The pen is still switched off from the key loop, so the glow gets no outline. It fades out
    // over the lowest 14 percent of the height, below the front edge of the body.
    p.setBrush(glow);
    p.drawPolygon(QPolygonF({QPointF(w * 0.03, h * 0.86), QPointF(w * 0.90, h * 0.86), QPointF(w * 0.86, h),
                             QPointF(w * 0.06, h)}));
    p.restore();
}

} // namespace skingen
