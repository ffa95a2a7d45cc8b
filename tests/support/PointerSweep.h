#pragma once
// Presses where the user presses: real mouse events at the image control's
// coordinates, so the page's own hit-testing, hover and drawing decide what
// reacts. The sweep visits every element a user can click on a page and
// checks that it, and nothing else, reacts to the pointer.
#include "skin/Skin.h"
#include "skin/SkinImage.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <QWidget>
#include <climits>
#include <vector>

namespace pointer {

// The centre of an element's hit area, in image pixels.
inline QPoint CentreOf(const TSkinButton* b)
{
    const TRect& r = b->main.rect;
    return QPoint(r.left + r.width() / 2, r.top + r.height() / 2);
}

inline void Send(TSkinImage* image, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(image->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
}

inline void MoveTo(TSkin* page, QPoint at) { Send(page->image, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
inline void PressAt(TSkin* page, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    Send(page->image, QEvent::MouseButtonPress, at, button, button);
}
inline void ReleaseAt(TSkin* page, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    Send(page->image, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// Moves onto the element's centre, presses and releases there. False when the
// page has no such element or no image control.
inline bool ClickOn(TSkin* page, const QString& name, Qt::MouseButton button = Qt::LeftButton)
{
    const TSkinButton* b = FindButton(page, name);
    if (!b || !page->image)
        return false;
    const QPoint at = CentreOf(b);
    MoveTo(page, at);
    PressAt(page, at, button);
    ReleaseAt(page, at, button);
    return true;
}

// The part of the page an element may change when the pointer is on it: its
// own rectangles, its parts, its linked partner.
inline QRegion OwnArea(const TSkinButton* b)
{
    QRegion area;
    auto add = [&](const TRect& r) {
        if (!r.isEmpty())
            area += QRect(r.left, r.top, r.width(), r.height());
    };
    for (const TRect* r : {&b->elementRect, &b->main.rect, &b->linkedRect, &b->textRect, &b->valueBox.rect,
                           &b->upPart.rect, &b->downPart.rect, &b->thumb.rect, &b->track.rect})
        add(*r);
    if (b->linked)
        add(b->linked->elementRect);
    if (b->slantLeft || b->slantRight)
        area = area.boundingRect().adjusted(std::min(0, b->slantLeft), 0, std::max(0, b->slantRight), 0);
    return area;
}

// Pixels of the shown picture that differ between two renderings, as a region.
inline QRegion Differences(const QImage& beforeShown, const QImage& afterShown)
{
    QRegion changed;
    if (beforeShown.size() != afterShown.size())
        return QRegion(afterShown.rect());
    const QImage before = beforeShown.convertToFormat(QImage::Format_RGB32);
    const QImage after = afterShown.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= after.width(); ++x) {
            const bool differs = x < after.width() && a[x] != b[x];
            if (differs && start < 0)
                start = x;
            if (!differs && start >= 0) {
                changed += QRect(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    return changed;
}

// Whether a user can click the element: shown, enabled, and not only a place
// for something else.
inline bool Clickable(const TSkinButton* b)
{
    return b->visible && b->isActive() && !b->passThrough && b->kind != KIND_PROGRESS && !b->main.rect.isEmpty();
}

// The element a linked partner (a label, a plate) takes clicks for, or null.
inline TSkinButton* LinkerOf(const TSkin* page, const TSkinButton* partner)
{
    for (const auto& b : page->buttons)
        if (b->linkedAreaClicks && (b->linked == partner || b->linkedName == partner->name))
            return b.get();
    return nullptr;
}

inline QString Describe(const TSkinButton* b) { return b ? QStringLiteral("\"%1\"").arg(b->name) : QStringLiteral("nothing"); }

// One pass over the clickable elements of a page shown in its window. Each
// is hovered, pressed and released at its centre; the page's event function
// is replaced by a recorder for the pass (nothing the elements do runs), so
// every click the page hands on is seen. Returns the faults found, each
// naming its element; empty when every element behaved.
inline QStringList SweepPage(TSkin* page, const QStringList& skip = {})
{
    QStringList faults;
    if (!page || !page->image)
        return {QStringLiteral("page has no image control")};
    TSkinImage* image = page->image;
    QWidget* window = image->window();
    std::vector<TSkinButton*> clicked;
    const TSkinEvent saved = page->onClick;
    page->onClick = [&clicked](TSkin*, TSkinButton* b) { clicked.push_back(b); };
    std::vector<TSkinButton*> targets;
    for (auto& b : page->buttons)
        if (Clickable(b.get()) && !skip.contains(b->name))
            targets.push_back(b.get());
    if (targets.empty())
        faults << QStringLiteral("no element to press on the page");
    for (TSkinButton* spot : targets) {
        if (!Clickable(spot))
            continue; // an earlier click of the pass changed it
        // A partner's area is its element's: the element must react there.
        TSkinButton* linker = LinkerOf(page, spot);
        TSkinButton* b = linker && Clickable(linker) ? linker : spot;
        const QString name = spot == b ? Describe(b) : Describe(spot) + " (for " + Describe(b) + ")";
        ResetMouse(page);
        FlushImage(page, true);
        QApplication::processEvents();
        const QPoint at = CentreOf(spot);
        // A widget lying over the spot takes the pointer before the page.
        QWidget* top = window->childAt(image->mapTo(window, at));
        if (qobject_cast<TSkinImage*>(top) && top != image)
            continue; // another page lies over this part of the page
        if (top != image) {
            faults << name + " is covered by the control " +
                          (top ? QString::fromLatin1(top->metaObject()->className()) + " " + top->objectName()
                               : QStringLiteral("<none>"));
            continue;
        }
        const QImage before = image->renderedPicture();
        MoveTo(page, at);
        FlushImage(page, true);
        const QImage hovered = image->renderedPicture();
        if (!b->main.hover) {
            const TSkinButton* owner = PointerOwner(page, at.x(), at.y());
            faults << name + " takes no hover at its centre; " + Describe(owner) + " has it";
            continue;
        }
        for (auto& other : page->buttons)
            if (other.get() != b && other->main.anyFlag())
                faults << name + ": hovering it also hovers " + Describe(other.get());
        const QRegion outside = Differences(before, hovered) - OwnArea(b);
        if (!outside.isEmpty()) {
            QStringList where;
            for (const QRect& r : outside)
                if (where.size() < 4)
                    where << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            faults << name + ": hovering redraws outside it, at " + where.join(", ");
        }
        const bool drawsLooks = b->kind == KIND_PUSH || b->kind == KIND_TOGGLE || b->kind == KIND_SWATCH;
        const bool onLook = b->on && !b->noOnLook;
        const bool hoverLook = !(b->kind == KIND_TOGGLE && b->noHoverLook);
        if (drawsLooks && !onLook && hoverLook && b->drawnLook != &page->overBitmap)
            faults << name + " does not show its over look when hovered";
        const bool groupedOn = b->kind == KIND_TOGGLE && b->group >= 0 && b->on;
        PressAt(page, at);
        if (!b->main.pressed)
            faults << name + " is not pressed by a press at its centre";
        if (drawsLooks && b->drawnLook != &page->downBitmap)
            faults << name + " does not show its down look when pressed";
        clicked.clear();
        ReleaseAt(page, at);
        if (!page->onClick)
            break;
        for (TSkinButton* c : clicked)
            if (c != b)
                faults << name + ": the click reached the handler as " + Describe(c);
        const bool eventExpected = !groupedOn && b->kind != KIND_SPIN && b->kind != KIND_SLIDER;
        if (eventExpected && std::find(clicked.begin(), clicked.end(), b) == clicked.end())
            faults << name + ": the click did not reach the handler";
    }
    ResetMouse(page);
    page->onClick = saved;
    return faults;
}

} // namespace pointer
