// Drawing elements into the page's work bitmap: looks, captions and linked partners.
#include "skin/Skin.h"
#include "skin/SkinInternal.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace {

// Bounds of a slanted element's row y, as the hit test computes them.
void SlantedRowBounds(const TSkinButton* button, const TRect& r, int y, int& x0, int& x1)
{
    // Falls from 1 at the top row towards 0 at the bottom: with slantLeft 10 and 20 rows, the top
    // row starts 10 to the right of r.left and the middle one 5. An empty rectangle would divide
    // by zero, so both callers reject it first.
    const double fromBottom = double(r.bottom - y) / double(r.height());
    x0 = int(r.left + button->slantLeft * fromBottom + 0.5);
    x1 = int(r.right + button->slantRight * fromBottom + 0.5);
}

void CopyLook(TSkin* page, const TSkinButton* button, const TSkinLook* look, const TRect& r)
{
    if (!look || r.isEmpty())
        return;
    Bitmap24& work = *page->workBitmap;
    if (!button->isSlanted()) {
        // Source and target are the same rectangle, because the state pictures are laid out like
        // the page.
        look->copyArea(work, ToQRect(r), ToQRect(r));
        return;
    }
    // Widened only outwards: slantLeft -6 moves the left edge out by 6, while +6 leaves it in
    // place.
    const QRect keep = ToQRect(TRect{r.left + std::min(0, button->slantLeft), r.top,
                                     r.right + std::max(0, button->slantRight), r.bottom});
    for (int y = r.top; y < r.bottom; ++y) {
        int x0, x1;
        SlantedRowBounds(button, r, y, x0, x1);
        look->copySpan(work, y, x0, x1, keep);
    }
}

// Stands in the normal picture for one the page does not have.
const TSkinLook* NormalOr(const TSkin* page, const TSkinLook& look)
{
    return look ? &look : &page->normalBitmap;
}

// Which page picture the partner area shows for this element's state.
const TSkinLook* PartnerLook(const TSkin* page, const TSkinButton* button, int& lookIndex)
{
    const TSkinButton* partner = button->linked;
    // The on state is tested before the disabled and hover states, unless the partner has asked
    // not to show it.
    if (button->on && !(partner && partner->noOnLook)) {
        lookIndex = LOOK_DOWN;
        return &page->downBitmap;
    }
    // A disabled element leaves the partner area on the normal picture; only the caption takes the
    // disabled look.
    if (!button->isActive() || !button->main.hover) {
        lookIndex = button->isActive() ? LOOK_NORMAL : LOOK_DISABLED;
        return &page->normalBitmap;
    }
    if (!button->main.pressed) {
        lookIndex = LOOK_OVER;
        return &page->overBitmap;
    }
    lookIndex = LOOK_DOWN;
    return &page->downBitmap;
}

// Paints the partner's area by this button's state, so both change together. The partner supplies
// the caption, its looks and its textRect, while the index into those looks comes from the button.
void DrawPartner(TSkin* page, TSkinButton* button)
{
    int lookIndex = LOOK_NORMAL;
    PartnerLook(page, button, lookIndex)->copyArea(*page->workBitmap, ToQRect(button->linkedRect), ToQRect(button->linkedRect));
    if (button->kind == KIND_TINT)
        TintRect(page, button, button->linkedRect);
    TSkinButton* partner = button->linked;
    if (partner && partner->visible && !partner->caption.isEmpty()) {
        // Declared before the painter so that it is destroyed after it; a QPainter must not
        // outlive the image it paints on.
        QImage canvas = page->workBitmap->wrap();
        QPainter painter(&canvas);
        DrawCaptionText(painter, page, partner, partner->caption, partner->looks[lookIndex], partner->textRect,
                        partner->textRect);
    }
}

// Every pixel an element's drawing may touch: its rectangle widened by its
// slants, its caption, and its linked partner's area and caption.
QRect DrawnArea(const TSkinButton* button)
{
    const TRect& r = button->elementRect;
    QRect area = ToQRect(TRect{r.left + std::min(0, button->slantLeft), r.top, r.right + std::max(0, button->slantRight),
                               r.bottom});
    area |= ToQRect(button->main.rect);
    area |= ToQRect(button->textRect);
    area |= ToQRect(button->linkedRect);
    if (button->linked)
        area |= ToQRect(button->linked->textRect);
    if (button->kind == KIND_SLIDER)
        area |= SliderDrawnArea(button);
    return area;
}

// A tint element with nothing drawn over it: when its look stays, a new
// colour changes only the pixels the tint colours (the keyboard picture's keys
// change colour many times a second).
bool IsPlainTint(const TSkinButton* button)
{
    // A caption, a partner area, a slant or a smaller hit rectangle would need the full drawing,
    // so any of these rules out the short way.
    return button->kind == KIND_TINT && button->caption.isEmpty() && button->linkedRect.isEmpty() && !button->isSlanted() &&
        button->main.rect == button->elementRect;
}

// Draws one element in layers: its look or its own parts, the caption, the extras of its kind, and
// the partner area last. Each drawing is added to the page's changed area.
void DrawButtonImpl(TSkin* page, TSkinButton* button, bool forceHidden)
{
    // DeferDraw comes last because it needs a valid page and button, and it should note only
    // elements that are drawn here.
    if (!page || !button || !page->workBitmap || button->kind == KIND_PICTURE || DeferDraw(page, button, forceHidden))
        return;
    // Invisible elements are skipped unless they are always drawn, being hidden right now, or
    // tints.
    if (!button->visible && !button->alwaysDraw && !forceHidden && button->kind != KIND_TINT)
        return;
    // When hidden, these kinds take the ordinary path instead and are covered with the hide
    // picture.
    const bool ownParts = button->visible &&
        (button->kind == KIND_SPIN || button->kind == KIND_SLIDER || button->kind == KIND_PROGRESS);
    const TSkinLook* look = ownParts ? nullptr : LookBitmap(page, button, button->main);
    // Only the tint changes over a look the element was last drawn with, unchanged since.
    const bool sameLook = look && look == button->drawnLook && look->version() == button->drawnLookVersion;
    // If RetintFromLook returns false, the full drawing below follows.
    if (IsPlainTint(button) && sameLook && RetintFromLook(page, button, *look)) {
        page->changedArea.add(DrawnArea(button));
        page->dirty = true;
        return;
    }
    // The version is kept along with the pointer, since a picture can change in place, as when
    // SetButtonImages copies a file into it.
    button->drawnLook = look;
    button->drawnLookVersion = look ? look->version() : 0;
    if (ownParts) {
        DrawKindElement(page, button);
    } else {
        CopyLook(page, button, look, button->elementRect);
        if (button->visible && !button->caption.isEmpty()) {
            QImage canvas = page->workBitmap->wrap();
            QPainter painter(&canvas);
            DrawCaptionText(painter, page, button, button->caption, button->looks[CaptionLookIndex(button)],
                            button->textRect, button->textRect);
        }
    }
    DrawKindExtras(page, button);
    if (!button->linkedRect.isEmpty())
        DrawPartner(page, button);
    // Covers everything the layers may have touched; an area left out here would not be shown with
    // the rest.
    page->changedArea.add(DrawnArea(button));
    page->dirty = true;
}

} // namespace

void DrawButton(TSkin* page, TSkinButton* button)
{
    DrawButtonImpl(page, button, false);
}

void DrawHiddenButton(TSkin* page, TSkinButton* button)
{
    DrawButtonImpl(page, button, true);
}

// Chooses the picture for one part of an element; the first rule that fits wins. Hidden beats on,
// and on beats disabled, so a disabled toggle that is on still shows the down picture. Pressed
// counts only while the pointer is over the part.
const TSkinLook* LookBitmap(const TSkin* page, const TSkinButton* button, const TSkinPart& part)
{
    if (!button->visible)
        return NormalOr(page, page->hideBitmap);
    if (button->on && !button->noOnLook)
        return &page->downBitmap;
    if (button->isActive() && part.hover) {
        if (part.pressed)
            return &page->downBitmap;
        // Tested after pressed, so such a toggle still shows the down picture while pressed.
        if (button->kind == KIND_TOGGLE && button->noHoverLook)
            return &page->normalBitmap;
        return &page->overBitmap;
    }
    if (button->isActive())
        return &page->normalBitmap;
    return NormalOr(page, page->disableBitmap);
}

// Here disabled comes before on, unlike in LookBitmap: an element both on and disabled shows the
// down picture with the disabled caption.
int CaptionLookIndex(const TSkinButton* button)
{
    if (!button->isActive())
        return LOOK_DISABLED;
    if (button->on)
        return LOOK_DOWN;
    if (button->main.hover)
        return button->main.pressed ? LOOK_DOWN : LOOK_OVER;
    return LOOK_NORMAL;
}

QFont LookFont(const TSkin* page, const TCaptionLook& look)
{
    QFont font = page->workFont;
    // Converts points to pixels at 96 per inch: size 10 gives 13.33, rounded to 13, and 16 gives
    // 21. At least 1, as Qt does not accept a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(look.size * 96.0 / 72.0))));
    font.setBold(look.style & STYLE_BOLD);
    font.setItalic(look.style & STYLE_ITALIC);
    font.setUnderline(look.style & STYLE_UNDERLINE);
    font.setStrikeOut(look.style & STYLE_STRIKEOUT);
    return font;
}

void DrawCaptionText(QPainter& painter, const TSkin* page, const TSkinButton* button, const QString& text,
                     const TCaptionLook& look, const TRect& rect, const TRect& clip)
{
    if (text.isEmpty() || rect.isEmpty())
        return;
    const QFont font = LookFont(page, look);
    painter.setFont(font);
    painter.setPen(QColor(ColourRed(look.colour), ColourGreen(look.colour), ColourBlue(look.colour)));
    painter.setBrush(Qt::NoBrush);
    // Kept apart from rect so that a caller can lay text out in one rectangle and paint only part
    // of it.
    painter.setClipRect(ToQRect(clip));
    QRect r = ToQRect(rect);
    int flags = Qt::AlignHCenter;
    if (button->align < 0) {
        // The inset must equal kAlignInset, which the hit area and the cut test use.
        r.setLeft(r.left() + 4);
        flags = Qt::AlignLeft;
    } else if (button->align > 0) {
        r.setRight(r.right() - 4);
        flags = Qt::AlignRight;
    }
    const QFontMetrics metrics(font);
    if (button->wordWrap) {
        // In a rectangle 60 high, text needing 40 starts 10 down; text needing 80 would give -10,
        // which is raised to 0.
        const QRect needed = metrics.boundingRect(r, flags | Qt::TextWordWrap, text);
        // Centred when it fits; text taller than the rectangle starts at its top.
        r.setTop(r.top() + std::max(0, (r.height() - needed.height()) / 2));
        painter.drawText(r, flags | Qt::AlignTop | Qt::TextWordWrap, text);
    } else {
        const QString shown = metrics.elidedText(text, Qt::ElideRight, r.width());
        painter.drawText(r, flags | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

// Tells whether a point hits a part. Right and bottom edges lie outside, so adjoining elements do
// not both claim a pixel.
bool HitTest(const TSkinButton* button, const TSkinPart& part, int x, int y)
{
    const TRect& r = part.rect;
    if (r.isEmpty())
        return false;
    if (button->isSlanted()) {
        const int outerLeft = r.left + std::min(0, button->slantLeft);
        const int outerRight = r.right + std::max(0, button->slantRight);
        // Also keeps y within the rows for which SlantedRowBounds is meant.
        if (y < r.top || y >= r.bottom || x < outerLeft || x >= outerRight)
            return false;
        int x0, x1;
        SlantedRowBounds(button, r, y, x0, x1);
        // A slanted element is decided here and never reaches the partner area below.
        return x0 <= x && x < x1;
    }
    if (r.contains(x, y))
        return true;
    // Compares addresses, so the caller has to pass the button's own main part, not a copy. The
    // point must also lie in the partner's hit rectangle, which may be smaller than linkedRect
    // when it follows a caption.
    if (&part == &button->main && button->linkedAreaClicks && button->linkedRect.contains(x, y))
        return !button->linked || button->linked->main.rect.contains(x, y);
    return false;
}
