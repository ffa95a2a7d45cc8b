/*
 * Checks a parsed page and writes its pictures and description file. The background and
 * decorations are painted once into a transparent base; each state then paints the elements onto
 * its own copy of that base. The base's alpha also yields the window mask, so it must stay free of
 * the opaque fill that the written pictures get. The description text grows as each picture is
 * written and goes to disk last, so it names only files whose writing succeeded.
 */
#include "PageRenderer.h"

#include "ImageFiles.h"
#include "Painter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <map>

namespace skingen {
namespace {

// The two arrays run in parallel: an index must mean the same state in both. The names end up in
// the file names and as keys in the description file.
const char* const kStateNames[] = {"Normal", "Over", "Down", "Disable", "Hide"};
constexpr State kStates[] = {State::Normal, State::Over, State::Down, State::Disable, State::Hide};

// Runs before anything is written, so a faulty page leaves no output. It stops at the first
// problem and reports it with source file and line.
bool Validate(const PageSource& page, QString& error)
{
    const QRect bounds(QPoint(0, 0), page.size);
    QSet<QString> names;
    for (const Element& e : page.elements) {
        const QString where = QString("%1:%2: \"%3\"").arg(page.sourceFile).arg(e.line).arg(e.name);
        // ButtonLine separates its fields with commas, so a comma inside a name would shift every
        // number after it.
        if (e.name.isEmpty() || e.name.contains(',') || e.name.trimmed() != e.name) {
            error = where + ": a name must be non-empty, without commas or outer blanks";
            return false;
        }
        if (names.contains(e.name)) {
            error = where + ": name used twice";
            return false;
        }
        names.insert(e.name);
        // the reader narrows a rectangle touching the right or bottom edge; keep clear of it
        if (e.rect.width() <= 0 || e.rect.height() <= 0 || !bounds.adjusted(0, 0, -1, -1).contains(e.rect)) {
            error = where + ": rectangle outside the page";
            return false;
        }
        if (const auto c = CaptionRect(e); c && !e.rect.contains(*c)) {
            error = where + ": caption rectangle outside the element";
            return false;
        }
    }
    return true;
}

// Keys named X and X_EXT are the two rectangles of one key cap.
std::map<QString, QPainterPath> JoinedOutlines(const PageSource& page)
{
    // The pointers refer to the page's own element list, which must not change while this map is
    // in use.
    std::map<QString, const Element*> keys;
    for (const Element& e : page.elements)
        if (e.look == Look::Key)
            keys[e.name] = &e;
    std::map<QString, QPainterPath> joined;
    for (const auto& [name, ext] : keys) {
        if (!name.endsWith("_EXT"))
            continue;
        // Without its "_EXT" ending the name is that of the base key; an extension without a base
        // stays an ordinary key.
        const auto base = keys.find(name.chopped(4));
        if (base == keys.end())
            continue;
        const QRectF a(ext->rect), b(base->second->rect);
        const QRectF upper = a.top() < b.top() ? a : b, lower = a.top() < b.top() ? b : a;
        const qreal left = std::max(upper.left(), lower.left()), right = std::min(upper.right(), lower.right());
        // The two caps alone would stay separate shapes, as there is a gap between them; the
        // bridge closes it.
        QPainterPath path = KeyOutline(a).united(KeyOutline(b));
        QPainterPath bridge;
        // The bridge covers the width both caps share, less half a pixel on each side, and reaches
        // 4 pixels into each of them. With the upper cap ending at 40 and the lower one starting
        // at 42 it runs from 36 to 46.
        bridge.addRect(QRectF(left + 0.5, upper.bottom() - 4, right - left - 1, lower.top() - upper.bottom() + 8));
        path = path.united(bridge).simplified();
        // Both names get the whole outline, so whichever of the two elements is painted finds it.
        joined[name] = path;
        joined[base->first] = path;
    }
    return joined;
}

// Paints in source order, so a later element lies over an earlier one. The copy detaches from the
// base on the first stroke, which leaves the base usable for the next state. An empty path tells
// PaintElement that the key is not joined.
QImage PaintLook(const QImage& base, const PageSource& page, State state,
                 const std::map<QString, QPainterPath>& joined)
{
    QImage image = base;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const Element& e : page.elements) {
        const auto j = joined.find(e.name);
        PaintElement(p, e, state, j == joined.end() ? QPainterPath() : j->second);
    }
    return image;
}

// Outside a shaped window's mask the picture is never seen; it is kept dark.
QImage Flatten(const QImage& look)
{
    QImage out(look.size(), QImage::Format_RGB32);
    out.fill(theme::kEdge);
    QPainter p(&out);
    p.drawImage(0, 0, look);
    return out;
}

// White marks pixels the base leaves fully transparent, black all others, including the
// half-covered ones along a rounded edge. Elements play no part: one that reaches outside the base
// shape does not widen the window.
QImage ShapeMask(const QImage& base)
{
    QImage mask(base.size(), QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        const QRgb* shape = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            row[x] = qAlpha(shape[x]) == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return mask;
}

// Everything no element paints stays white. Joined keys use the same outline as in the visible
// pictures, so both cover the same area.
QImage ColorMask(const PageSource& page, const std::map<QString, QPainterPath>& joined)
{
    QImage mask(page.size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    for (const Element& e : page.elements) {
        const auto j = joined.find(e.name);
        PaintElementColorMask(p, e, j == joined.end() ? QPainterPath() : j->second);
    }
    return mask;
}

// Gives "NAME, x,y,w,h", with "ONCE" after the name where set and the caption's four numbers at
// the end if there is one: "Play,ONCE, 10,20,30,40".
QString ButtonLine(const Element& e)
{
    const QRect r = e.rect;
    QString value = e.name + (e.once ? ",ONCE, " : ", ");
    value += QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    if (const auto c = CaptionRect(e))
        value += QString(",%1,%2,%3,%4").arg(c->x()).arg(c->y()).arg(c->width()).arg(c->height());
    return value;
}

// Replaces an existing file and writes UTF-8; a write that takes fewer bytes than given counts as
// a failure.
bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace

bool RenderPage(const PageSource& page, const QString& skinDir, RenderedPage& out, QString& error)
{
    if (!Validate(page, error))
        return false;
    // The page's path may contain folders; they are created, and the pictures go beside the
    // description file.
    const QFileInfo iniInfo(QDir(skinDir).filePath(page.iniPath));
    const QString folder = iniInfo.absolutePath();
    if (!QDir().mkpath(folder)) {
        error = folder + ": cannot create";
        return false;
    }
    const QString stem = iniInfo.completeBaseName();
    // A radius of 0 still means a shaped window; only a negative one means none.
    const bool shaped = page.cornerRadius >= 0;
    const auto joined = JoinedOutlines(page);

    QImage base(page.size, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::transparent);
    {
        QPainter p(&base);
        p.setRenderHint(QPainter::Antialiasing);
        PaintBase(p, page);
        for (const Decor& d : page.decor)
            PaintDecor(p, d);
        // the joint between the two rectangles of a joined key belongs to neither element
        for (const Element& e : page.elements) {
            // Only the "_EXT" half triggers the painting, so each joined pair is painted once.
            const auto j = joined.find(e.name);
            if (j == joined.end() || !e.name.endsWith("_EXT"))
                continue;
            Element whole = e;
            whole.rect = j->second.boundingRect().toAlignedRect();
            // The legend is left out here because the elements are painted again over this base in
            // every state.
            whole.legend.clear();
            PaintElement(p, whole, State::Normal, j->second);
        }
    }

    QString ini = "[SCREEN]\n";
    for (size_t i = 0; i < std::size(kStates); ++i) {
        const QString file = QString("%1_%2.bmp").arg(stem, kStateNames[i]);
        const QImage look = Flatten(PaintLook(base, page, kStates[i], joined));
        if (!WriteBmp24(look, QDir(folder).filePath(file))) {
            error = file + ": cannot write";
            return false;
        }
        // Set as soon as that picture is written, so it can be filled even if a later step fails.
        if (kStates[i] == State::Normal)
            out.normal = look;
        ini += QString("%1=%2\n").arg(kStateNames[i], file);
    }
    if (page.colorMask) {
        const QString file = stem + "_ColorMask.bmp";
        if (!WriteBmp24(ColorMask(page, joined), QDir(folder).filePath(file))) {
            error = file + ": cannot write";
            return false;
        }
        ini += "ColorMask=" + file + "\n";
    }
    if (shaped) {
        const QString file = stem + "_Mask.bmp";
        if (!WriteBmp24(ShapeMask(base), QDir(folder).filePath(file))) {
            error = file + ": cannot write";
            return false;
        }
        // The mask alone shapes the window: a colour key would also punch holes
        // wherever a swatch or a tinted key happens to take the key colour.
        ini += "Mask=" + file + "\n";
    }
    ini += "OffsetX=0\nOffsetY=0\n\n[BUTTONPOS]\n";
    int index = 0;
    for (const Element& e : page.elements)
        ini += QString("Element%1=%2\n").arg(++index, 3, 10, QChar('0')).arg(ButtonLine(e));
    if (!WriteText(iniInfo.filePath(), ini)) {
        error = iniInfo.filePath() + ": cannot write";
        return false;
    }
    return true;
}

} // namespace skingen
