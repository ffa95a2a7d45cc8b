/*
 * Converts colours to places on a picking surface and back, and builds two mouse-driven widgets on
 * those conversions. A press or drag becomes a marker or a hue first, and the colour or hue handed
 * to the callback is worked out from that, so picture and picked colour share the same arithmetic.
 * The setters repaint without calling back, which lets an owner write a picked colour into the
 * widgets again without a loop. Hue is held apart from the colour because greys carry none.
 */
#include "dialogs/ColourField.h"

#include "image/Bitmap24.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace {
QColor ToQColor(uint32_t colour)
{
    return QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

uint32_t FromQColor(const QColor& colour)
{
    return MakeColour(colour.red(), colour.green(), colour.blue());
}

// Maps 0..from-1 onto 0..to, rounded to nearest by adding half the divisor: Scale(50, 101, 255) is
// (12750 + 50) / 100 = 128. A span of one position gives 0 instead of dividing by zero.
int Scale(int value, int from, int to)
{
    return from <= 1 ? 0 : (value * to + (from - 1) / 2) / (from - 1);
}
} // namespace

uint32_t FieldColour(int hue, int x, int y, const QSize& size)
{
    const int w = std::max(1, size.width());
    const int h = std::max(1, size.height());
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const int saturation = Scale(x, w, 255);
    const int value = 255 - Scale(y, h, 255);
    return FromQColor(QColor::fromHsv(std::clamp(hue, 0, 359), saturation, value));
}

// The inverse of FieldColour except for hue, which has no axis here. Black has saturation 0, so it
// lands in the bottom left corner wherever it was picked.
QPoint FieldPosition(uint32_t colour, const QSize& size)
{
    const QColor hsv = ToQColor(colour).toHsv();
    const int w = std::max(1, size.width());
    const int h = std::max(1, size.height());
    return {Scale(hsv.hsvSaturation(), 256, w - 1), Scale(255 - hsv.value(), 256, h - 1)};
}

int ColourHue(uint32_t colour, int fallback)
{
    const int hue = ToQColor(colour).hsvHue();
    return hue < 0 ? fallback : hue;
}

// Length 180, position 90: 90 * 359 / 179 = 180, the fraction dropped.
int BarHue(int position, int length)
{
    return length <= 1 ? 0 : std::clamp(position, 0, length - 1) * 359 / (length - 1);
}

int BarPosition(int hue, int length)
{
    return length <= 1 ? 0 : std::clamp(hue, 0, 359) * (length - 1) / 359;
}

QString ColourHexText(uint32_t colour)
{
    // Red sits in the low byte of the colour, so the bytes are swapped round for reading: 0x0000FF
    // becomes FF0000.
    const uint32_t value = uint32_t(ColourRed(colour)) << 16 | uint32_t(ColourGreen(colour)) << 8 | ColourBlue(colour);
    return QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}

// --- the field ---

TColourField::TColourField(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColourField::setColour(uint32_t colour)
{
    // The old hue is the fallback, so a grey leaves the plane as it is and moves just the marker.
    hue_ = ColourHue(colour, hue_);
    marker_ = FieldPosition(colour, size());
    update();
}

uint32_t TColourField::colour() const
{
    return FieldColour(hue_, marker_.x(), marker_.y(), size());
}

int TColourField::saturation() const
{
    return Scale(std::clamp(marker_.x(), 0, std::max(1, width()) - 1), std::max(1, width()), 255);
}

void TColourField::setHue(int hue)
{
    hue_ = std::clamp(hue, 0, 359);
    update();
}

void TColourField::resizeEvent(QResizeEvent* event)
{
    // hue_ is never -1, so the next paint rebuilds the plane.
    planeHue_ = -1;
    // The marker keeps its colour when the field is laid over a place of another size.
    if (event->oldSize().isValid())
        marker_ = FieldPosition(FieldColour(hue_, marker_.x(), marker_.y(), event->oldSize()), size());
}

void TColourField::paintEvent(QPaintEvent*)
{
    if (planeHue_ != hue_ || plane_.size() != size()) {
        plane_ = QImage(size(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(plane_.scanLine(y));
            for (int x = 0; x < width(); ++x) {
                const uint32_t c = FieldColour(hue_, x, y, size());
                // QRgb keeps red in a higher byte than blue, our colours the other way round,
                // hence the unpacking.
                line[x] = qRgb(ColourRed(c), ColourGreen(c), ColourBlue(c));
            }
        }
        planeHue_ = hue_;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, plane_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(QPointF(marker_) + QPointF(0.5, 0.5), 5, 5);
}

void TColourField::pickAt(const QPoint& point)
{
    // A drag may leave the widget while the button is held; the clamp then picks the nearest edge.
    marker_ = QPoint(std::clamp(point.x(), 0, width() - 1), std::clamp(point.y(), 0, height() - 1));
    update();
    if (onColourPicked)
        onColourPicked(colour());
}

void TColourField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position().toPoint());
}

void TColourField::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry no single button, so the set of held buttons is tested.
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position().toPoint());
}

void TColourField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onPickEnded)
        onPickEnded();
}

// --- the hue bar ---

TColourHueBar::TColourHueBar(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TColourHueBar::setHue(int hue)
{
    hue_ = std::clamp(hue, 0, 359);
    update();
}

void TColourHueBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool vertical = isVertical();
    const int length = vertical ? height() : width();
    // Each line takes the hue BarHue gives for its position, so a click picks the hue seen under
    // the mouse.
    for (int p = 0; p < length; ++p) {
        painter.setPen(QColor::fromHsv(BarHue(p, length), 255, 255));
        if (vertical)
            painter.drawLine(0, p, width() - 1, p);
        else
            painter.drawLine(p, 0, p, height() - 1);
    }
    const int at = BarPosition(hue_, length);
    painter.setPen(QPen(Qt::white, 2));
    if (vertical)
        painter.drawRect(1, std::max(1, at - 2), width() - 2, 4);
    else
        painter.drawRect(std::max(1, at - 2), 1, 4, height() - 2);
}

void TColourHueBar::pickAt(const QPoint& point)
{
    const bool vertical = isVertical();
    setHue(BarHue(vertical ? point.y() : point.x(), vertical ? height() : width()));
    if (onHuePicked)
        onHuePicked(hue_);
}

void TColourHueBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position().toPoint());
}

void TColourHueBar::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position().toPoint());
}

void TColourHueBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onPickEnded)
        onPickEnded();
}
