/*
 * Draws the pictures that belong to no single page and writes them as bitmaps and icon files. Some
 * are drawn from nothing; others start from a piece cut out of a page's Normal picture, so the
 * pages must be parsed and rendered into the PageSet before WriteLoosePictures runs. The work goes
 * through one chain: a drawing function returns an image, Save writes it, and the first failure
 * sets the error text and stops everything after it. Pictures already written by then stay on
 * disk.
 */
#include "LoosePictures.h"

#include "ImageFiles.h"
#include "Painter.h"

#include <QDir>
#include <cmath>

namespace skingen {
namespace {

using namespace theme;

// Looks an element up by page and then by exact name, in source order. The result points into the
// PageSet and lives only as long as its element list is left alone; it is null when either the
// page or the name is not there.
const Element* FindElement(const PageSet& pages, const QString& page, const QString& name)
{
    const auto source = pages.sources.find(page);
    if (source == pages.sources.end())
        return nullptr;
    for (const Element& e : source->second.elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The page's own pixels under an element: pasted pictures must carry them.
QImage Underlay(const PageSet& pages, const QString& page, const Element& e)
{
    // The cut comes from the finished Normal picture, so it holds the page background and also
    // whatever the elements themselves painted in that place.
    const auto rendered = pages.rendered.find(page);
    if (rendered == pages.rendered.end())
        return {};
    // The conversion gives the painter a premultiplied format to blend in; the rendered picture
    // itself stays unchanged because copy makes a separate image.
    return rendered->second.normal.copy(e.rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Draws a transparent shape and puts it on the key colour: edge pixels blend
// with the dark page, every untouched pixel is exactly the key colour.
QImage OnKeyColour(const QImage& shape, const QColor& blendWith)
{
    // Starting from the dark colour and not from the key matters: a half-covered edge pixel would
    // otherwise mix with the key colour, no longer equal it, and stay visible as a coloured
    // fringe.
    QImage out(shape.size(), QImage::Format_RGB32);
    out.fill(blendWith);
    QPainter p(&out);
    p.drawImage(0, 0, shape);
    p.end();
    // Only pixels with alpha 0 become the key. A pixel with even slight coverage keeps its blended
    // colour, so the smoothed outline survives.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(shape.pixel(x, y)) == 0)
                out.setPixel(x, y, kThumbKey.rgb());
    return out;
}

// A slider thumb: a grip with a point on the side the arrow names.
QImage Thumb(int direction, bool enabled)
{
    // direction: 0 up, 1 down, 2 left, 3 right
    const bool vertical = direction < 2;
    // Left and right thumbs use the same shape turned by a quarter, so the picture's sides swap as
    // well.
    const QSize size = vertical ? QSize(13, 19) : QSize(19, 13);
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    // Qt turns clockwise for positive angles with y pointing down: at -90 the tip (0, -8.5) lands
    // on (-8.5, 0), which is the left side.
    p.rotate(direction == 0 ? 0 : direction == 1 ? 180 : direction == 2 ? -90 : 90);
    // drawn pointing up in a 13 x 19 box centred on the origin
    QPainterPath grip;
    grip.moveTo(0, -8.5);
    grip.lineTo(5, -4);
    grip.lineTo(5, 7);
    grip.quadTo(5, 8.5, 3.5, 8.5);
    grip.lineTo(-3.5, 8.5);
    grip.quadTo(-5, 8.5, -5, 7);
    grip.lineTo(-5, -4);
    grip.closeSubpath();
    // The gradient is given in the turned coordinates, so it runs across the grip in all four
    // directions.
    QLinearGradient g(QPointF(-5, 0), QPointF(5, 0));
    g.setColorAt(0, enabled ? QColor(236, 236, 240) : QColor(96, 96, 102));
    g.setColorAt(1, enabled ? QColor(150, 150, 158) : QColor(64, 64, 70));
    p.setPen(QPen(enabled ? QColor(40, 40, 44) : QColor(30, 30, 33), 1));
    p.setBrush(g);
    p.drawPath(grip);
    p.setPen(QPen(enabled ? kAccent : QColor(80, 80, 86), 1.6));
    // Three grip lines at y 0.5, 2.9 and 5.3, below the point and above the rounded end at 8.5.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(-2.2, 0.5 + i * 2.4), QPointF(2.2, 0.5 + i * 2.4));
    p.end();
    return OnKeyColour(shape, QColor(20, 20, 23));
}

// Paints one 18 x 18 cell of the sprite. Columns 0 to 3 belong to the vertical bar and 4 to 7 to
// the horizontal one; the row picks the plain, lighter or accent colours. Column 6 in row 2, for
// example, is the horizontal thumb in accent colours, with its corner at (108, 36).
void ScrollCell(QPainter& p, int column, int row)
{
    const QRectF cell(column * 18, row * 18, 18, 18);
    const bool vertical = column < 4;
    const int part = column % 4; // 0 first arrow, 1 second arrow, 2 thumb, 3 track
    p.fillRect(cell, QColor(14, 14, 16));
    const QColor hotLine = row == 1 ? QColor(150, 150, 160) : row == 2 ? kAccentHot : QColor(70, 70, 78);
    // The track does not look at the row, so its three cells come out alike.
    if (part == 3) {
        p.setPen(QPen(QColor(30, 30, 34), 1));
        if (vertical)
            p.drawLine(QPointF(cell.center().x(), cell.top()), QPointF(cell.center().x(), cell.bottom()));
        else
            p.drawLine(QPointF(cell.left(), cell.center().y()), QPointF(cell.right(), cell.center().y()));
        return;
    }
    if (part == 2) {
        // the thumb keeps its rounded ends in the first and last 4 pixels
        const QRectF body = vertical ? cell.adjusted(4.5, 1.5, -4.5, -1.5) : cell.adjusted(1.5, 4.5, -1.5, -4.5);
        const QColor top = row == 2 ? kAccentHot : row == 1 ? QColor(150, 150, 160) : QColor(96, 96, 106);
        const QColor bottom = row == 2 ? kAccent : row == 1 ? QColor(110, 110, 120) : QColor(66, 66, 74);
        // The gradient runs across the thickness of the thumb, not along it, so every slice along
        // its length has the same colours.
        QLinearGradient g = vertical ? QLinearGradient(body.topLeft(), body.topRight())
                                     : QLinearGradient(body.topLeft(), body.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(body, 3, 3);
        return;
    }
    const QRectF body = cell.adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor fill = row == 2 ? QColor(120, 16, 24) : row == 1 ? QColor(52, 52, 60) : QColor(30, 30, 35);
    p.setPen(QPen(hotLine, 1));
    p.setBrush(fill);
    p.drawRoundedRect(body, 3, 3);
    const QColor glyph = row == 0 ? kGlyph : Qt::white;
    // The triangle below is drawn pointing down. Turned by 180 it points up, by 90 left and by -90
    // right, which gives the first and second arrow of each bar.
    const qreal angle = vertical ? (part == 0 ? 180 : 0) : (part == 0 ? 90 : -90);
    // The painter is shared by all cells; without the save and restore the shift and turn would
    // carry over into the next one.
    p.save();
    p.translate(cell.center());
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    p.drawPolygon(QPolygonF({QPointF(-4, -2), QPointF(4, -2), QPointF(0, 2.5)}));
    p.restore();
}

QImage ScrollBarSprite()
{
    // 8 columns by 3 rows of 18 pixels give 144 x 54. The new image holds undefined pixels, but
    // each cell fills its whole square first, so none of them remain.
    QImage sprite(144, 54, QImage::Format_RGB32);
    QPainter p(&sprite);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 8; ++column)
            ScrollCell(p, column, row);
    return sprite;
}

// Turns a failed write into an error text that carries the file name; on success the error is left
// untouched.
bool Save(const QImage& image, const QString& folder, const QString& name, QString& error)
{
    if (WriteBmp24(image, QDir(folder).filePath(name)))
        return true;
    error = name + ": cannot write";
    return false;
}

// Pictures pasted over an element: the page underneath, then the look.
template <typename Paint>
bool PastedPicture(const PageSet& pages, const QString& page, const QString& element, const QString& folder,
                   const QString& file, QString& error, Paint paint)
{
    // The element serves only for its place and size: the picture gets exactly the size of its
    // rectangle. Renaming the element in the page source without changing the name used here ends
    // the run with the error below.
    const Element* e = FindElement(pages, page, element);
    if (!e) {
        error = file + ": needs \"" + element + "\" on " + page;
        return false;
    }
    QImage image = Underlay(pages, page, *e);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The paint function works in the picture's own coordinates, starting at (0, 0), not in those
    // of the page.
    paint(p, QRectF(QPointF(0, 0), QSizeF(e->rect.size())));
    p.end();
    return Save(image, folder, file, error);
}

// These icons are opaque: the field colour fills the whole picture before the paint function draws
// on it.
QImage EventIcon(QSize size, const std::function<void(QPainter&, const QRectF&)>& paint)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kField);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void Clock(QPainter& p, const QRectF& r, const QColor& c)
{
    const QPointF m = r.center();
    // The margin of 1.5 keeps the stroke inside: in a 17 x 17 picture the radius is 7, and half
    // the 1.5 pen brings the outer edge to 7.75 of the 8.5 available.
    const qreal u = std::min(r.width(), r.height()) / 2 - 1.5;
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(m, u, u);
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(m, m + QPointF(0, -u * 0.65));
    p.drawLine(m, m + QPointF(u * 0.5, u * 0.2));
}

// One drawing serves both directions, as d mirrors every y offset about the centre. Pointing down,
// the shaft runs from -5 to 4 with a bar at 6.5; pointing up, from 5 to -4 with the bar at -6.5.
void UpDownArrow(QPainter& p, const QRectF& r, bool down)
{
    const QPointF m = r.center();
    const QColor c = down ? kAccentHot : QColor(150, 200, 255);
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal d = down ? 1 : -1;
    p.drawLine(m + QPointF(0, -5 * d), m + QPointF(0, 4 * d));
    p.drawPolyline(QPolygonF({m + QPointF(-3.5, 0.5 * d), m + QPointF(0, 4 * d), m + QPointF(3.5, 0.5 * d)}));
    p.setPen(QPen(QColor(110, 110, 118), 1.2));
    p.drawLine(m + QPointF(-5, 6.5 * d), m + QPointF(5, 6.5 * d));
}

bool WriteEventIcons(const QString& folder, QString& error)
{
    const QColor grey(170, 170, 178);
    const auto keyboard = EventIcon({36, 20}, [&](QPainter& p, const QRectF& r) {
        PaintDeviceGlyph(p, r.adjusted(3, 1, -3, -1), "keyboard", grey);
    });
    const auto mouse = EventIcon({36, 20}, [&](QPainter& p, const QRectF& r) {
        PaintDeviceGlyph(p, r.adjusted(8, 2, -8, -2), "mouse", grey);
    });
    const auto delay = EventIcon({36, 20}, [&](QPainter& p, const QRectF& r) {
        // A square of 16 centred in the 36 wide picture, from x 10 to 26.
        Clock(p, QRectF(r.center().x() - 8, 2, 16, 16), grey);
    });
    const auto down = EventIcon({16, 16}, [](QPainter& p, const QRectF& r) { UpDownArrow(p, r, true); });
    const auto up = EventIcon({16, 16}, [](QPainter& p, const QRectF& r) { UpDownArrow(p, r, false); });
    const auto wait = EventIcon({17, 17}, [](QPainter& p, const QRectF& r) { Clock(p, r, QColor(230, 190, 90)); });
    // The chain stops at the first failed write, so the error names that file and the later ones
    // are not attempted.
    return Save(keyboard, folder, "Macro_DeviceKeyboard.bmp", error) && Save(mouse, folder, "Macro_DeviceMouse.bmp", error)
        && Save(delay, folder, "Macro_DeviceDelay.bmp", error) && Save(down, folder, "Macro_ActionDown.bmp", error)
        && Save(up, folder, "Macro_ActionUp.bmp", error) && Save(wait, folder, "Macro_ActionDelay.bmp", error);
}

// All measures are fractions of the size, so one drawing serves every entry of the icon. The pen
// widths have a lower bound: the tile's border is 1 pixel at 16 and 8 at 256, and would be only
// half a pixel at 16 without it.
QImage ProgramIcon(int size, bool plugged)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF tile(s * 0.02, s * 0.02, s * 0.96, s * 0.96);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor(48, 48, 54));
    g.setColorAt(1, QColor(12, 12, 14));
    p.setPen(QPen(plugged ? kAccentDark : QColor(70, 70, 78), std::max(1.0, s / 32)));
    p.setBrush(g);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    // the mark fills most of the tile: tray icons are shown at 16 to 24 pixels
    Decor logo{Decoration::Logo, QRectF(s * 0.12, s * 0.14, s * 0.76, s * 0.72).toRect()};
    if (plugged) {
        PaintDecor(p, logo);
    } else {
        // the same mark, dimmed, with a cut cable across the corner
        p.setOpacity(0.45);
        PaintDecor(p, logo);
        // Full opacity must return before the cable is drawn, or the line would be dimmed along
        // with the mark.
        p.setOpacity(1);
        p.setPen(QPen(QColor(200, 200, 206), std::max(1.5, s / 14), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.2, s * 0.8), QPointF(s * 0.8, s * 0.2));
    }
    return image;
}

// Writes the plugged and the unplugged icon next to the program, not into the skin folder. Each
// size is drawn anew instead of scaled, and all are square and no larger than 256, as WriteIco
// requires.
bool WriteIcons(const QString& exeDir, QString& error)
{
    for (bool plugged : {true, false}) {
        std::vector<QImage> sizes;
        for (int size : {16, 24, 32, 48, 64, 256})
            sizes.push_back(ProgramIcon(size, plugged));
        const QString name = plugged ? "Icon.ico" : "IconUnplug.ico";
        if (!WriteIco(sizes, QDir(exeDir).filePath(name))) {
            error = name + ": cannot write";
            return false;
        }
    }
    return true;
}

} // namespace

// The page names used as keys here must match those under which the caller stored the pages. Apart
// from the device folder no directory is created, so skinDir and exeDir must exist beforehand.
bool WriteLoosePictures(const PageSet& pages, const QString& skinDir, const QString& exeDir, QString& error)
{
    const char* const arrowNames[] = {"up", "down", "left", "right"};
    for (int direction = 0; direction < 4; ++direction) {
        const QString name = QString("scroll_arrow_%1").arg(arrowNames[direction]);
        if (!Save(Thumb(direction, true), skinDir, name + ".bmp", error)
            || !Save(Thumb(direction, false), skinDir, name + "_dis.bmp", error))
            return false;
    }
    if (!Save(ScrollBarSprite(), skinDir, "ScrollBar.bmp", error))
        return false;

    const QString main = "skin_main.ini";
    const char* const looks[] = {"normal", "over", "down"};
    const State states[] = {State::Normal, State::Over, State::Down};
    for (int i = 0; i < 3; ++i) {
        for (bool pending : {false, true}) {
            // The pending variant puts "-1" before the look, as in
            // "Main_UpdateToolButton-1_over.bmp"; the other one is
            // "Main_UpdateToolButton_over.bmp".
            const QString file = QString("Main_UpdateToolButton%1_%2.bmp").arg(pending ? "-1" : "").arg(looks[i]);
            const State s = states[i];
            if (!PastedPicture(pages, main, "Update Tool", skinDir, file, error,
                               [&](QPainter& p, const QRectF& r) { PaintUpdateToolIcon(p, r, s, pending); }))
                return false;
        }
    }
    const auto editLook = [](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kFieldLine, 1));
        p.setBrush(kField);
        // The half-pixel inset centres the one-pixel border on whole pixels, which keeps its
        // straight sides sharp.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    };
    const QString macro = "skin_macro_manager.ini";
    if (!PastedPicture(pages, macro, "Edit_Times", skinDir, "Macro_RepeatEdit.bmp", error, editLook)
        || !PastedPicture(pages, macro, "Edit_Fixed_Delay", skinDir, "Macro_DelayEdit.bmp", error, editLook))
        return false;
    const QString deviceFolder = QDir(skinDir).filePath("VX70LUM");
    // mkpath also succeeds when the folder is already there, so a repeated run works.
    if (!QDir().mkpath(deviceFolder)
        || !PastedPicture(pages, main, "Device Image", deviceFolder, "Device_Image.bmp", error,
                          [](QPainter& p, const QRectF& r) { PaintMiniKeyboard(p, r.adjusted(4, 4, -4, -4)); }))
        return false;
    return WriteEventIcons(skinDir, error) && WriteIcons(exeDir, error);
}

} // namespace skingen
