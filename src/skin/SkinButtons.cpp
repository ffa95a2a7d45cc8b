// Element operations by name: captions and their styles, enabling, showing,
// toggles, linked partners and per-element pictures.
#include "skin/Skin.h"
#include "skin/SkinColours.h"
#include "skin/SkinInternal.h"
#include "util/ProcessState.h"

#include <QFontMetrics>

namespace {

// The same 4 pixels DrawCaptionText insets left- and right-aligned captions by. The two have to
// stay equal, or the hit area and the cut test no longer match what is drawn.
constexpr int kAlignInset = 4;

// The caption's extent measured in textRect with the current look.
QRect MeasureCaption(const TSkin* page, const TSkinButton* button, const QString& text)
{
    // The four looks may differ in size and style, so the extent holds for the state the element
    // is in at the time of the call.
    const QFontMetrics metrics(LookFont(page, button->looks[CaptionLookIndex(button)]));
    const QRect area = ToQRect(button->textRect);
    if (button->wordWrap)
        return metrics.boundingRect(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    // A single line is shortened as it is when drawn, so an overlong caption is not measured wider
    // than textRect.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, area.width());
    // Only the size of this result is used, by HitAreaForCaption, so its position does not matter.
    return QRect(0, 0, metrics.horizontalAdvance(shown), metrics.height());
}

// Works out the clickable part of an element from its caption. An aligned element is clickable
// from its outer edge up to the end of the caption, a centred one on the caption alone. The result
// is clipped to the element.
TRect HitAreaForCaption(const TSkin* page, const TSkinButton* button, const QString& text)
{
    const TRect& t = button->textRect;
    const TRect& e = button->elementRect;
    // Without a caption, the strip beside textRect stays clickable: with an element from 0 to 100
    // and its text from 20 to 100, left alignment gives 0 to 20. A centred element, or one whose
    // text fills it, gets an empty rectangle, which HitTest rejects.
    if (text.isEmpty()) {
        if (button->align == 0 || t == e)
            return {};
        if (button->align < 0)
            return TRect{e.left, e.top, t.left, e.bottom}.intersected(e);
        return TRect{t.right, e.top, e.right, e.bottom}.intersected(e);
    }
    const QRect size = MeasureCaption(page, button, text);
    TRect r;
    // Centred vertically for every alignment: a 14 pixel caption in a 30 pixel textRect starts 8
    // below its top. A taller caption gives a negative offset, which the clipping at the end takes
    // care of.
    r.top = t.top + (t.height() - size.height()) / 2;
    r.bottom = r.top + size.height();
    if (button->align == 0) {
        // A caption 40 wide in a textRect from 20 to 120 gives 50 to 90.
        r.left = t.left + (t.width() - size.width()) / 2;
        r.right = r.left + size.width();
    } else if (button->align < 0) {
        r.left = e.left;
        // With textRect starting at 20 and a caption 50 wide, the area ends at 20 + 4 + 50 = 74.
        r.right = t.left + kAlignInset + size.width();
    } else {
        r.right = e.right;
        r.left = t.right - kAlignInset - size.width();
    }
    return r.intersected(e);
}

// Measures the whole text, not the shortened one as MeasureCaption does; a shortened text would
// seem to fit.
bool CaptionIsCut(const TSkin* page, const TSkinButton* button, const QString& text)
{
    // Narrowed below on the aligned side, just as DrawCaptionText narrows the rectangle it draws
    // in.
    QRect area = ToQRect(button->textRect);
    if (button->align < 0)
        area.setLeft(area.left() + kAlignInset);
    else if (button->align > 0)
        area.setRight(area.right() - kAlignInset);
    const QFontMetrics metrics(LookFont(page, button->looks[CaptionLookIndex(button)]));
    if (button->wordWrap) {
        // The bounds of wrapped text can exceed the rectangle given: in width through a word that
        // cannot be broken, in height through too many lines.
        const QRect needed = metrics.boundingRect(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        return needed.width() > area.width() || needed.height() > area.height();
    }
    return metrics.horizontalAdvance(text) > area.width();
}

// Draws first and flushes after, so that the flush finds the new pixels. On a page whose draws are
// deferred, DrawButton only notes the request.
void Redraw(TSkin* page, TSkinButton* button)
{
    DrawButton(page, button);
    FlushImage(page, false);
}

} // namespace

// Stores a caption and everything derived from it. The hit area and the truncated flag are worked
// out even when the text is the same, as a style change may have altered the font, alignment or
// textRect they depend on. It draws at most once.
void ApplyCaption(TSkin* page, TSkinButton* button, const QString& text, bool forceRedraw)
{
    if (!button->hitFollowsCaption)
        button->main.rect = button->elementRect;
    else
        button->main.rect = HitAreaForCaption(page, button, text);
    // Set only for elements with fullTextHint; an empty text never counts as cut.
    button->truncated = button->fullTextHint && !text.isEmpty() && CaptionIsCut(page, button, text);
    if (text != button->caption) {
        // Must be stored before the redraw, which reads the caption from the button.
        button->caption = text;
        Redraw(page, button);
    } else if (forceRedraw) {
        Redraw(page, button);
    }
}

// An unknown name is ignored, as in the other functions here that look an element up. Setting the
// text it already has draws nothing.
void SetButtonText(TSkin* page, const QString& name, const QString& text)
{
    if (TSkinButton* button = FindButton(page, name))
        ApplyCaption(page, button, text, false);
}

// For captions that look alike in every state.
std::array<TCaptionLook, 4> UniformLooks(int size, uint8_t style, uint32_t colour)
{
    const TCaptionLook look{size, style, colour};
    return {look, look, look, look};
}

// The entries are picked by the index from CaptionLookIndex, so their order has to stay normal,
// over, down, disabled.
std::array<TCaptionLook, 4> StateLooks(int size, uint8_t style, uint32_t normal, uint32_t over, uint32_t down,
                                       uint32_t disabled)
{
    return {TCaptionLook{size, style, normal}, TCaptionLook{size, style, over}, TCaptionLook{size, style, down},
            TCaptionLook{size, style, disabled}};
}

// A label is disabled and so takes the disabled caption look; with four equal looks it still gets
// the colour asked for.
TTextStyle LabelStyle(int size, uint8_t style, uint32_t colour, int align, bool wordWrap)
{
    return {.align = align, .looks = UniformLooks(size, style, colour), .disabled = true, .wordWrap = wordWrap,
            .hitFollowsCaption = true};
}

TTextStyle TitleStyle() { return LabelStyle(16, STYLE_BOLD, skin_colour::kWhite, 0); }

TTextStyle DialogButtonStyle()
{
    using namespace skin_colour;
    // Grey at rest, silver under the pointer, white while pressed or on, dark grey when disabled.
    return {.align = 0, .looks = StateLooks(10, STYLE_BOLD, kGrey, kSilver, kWhite, kDarkGrey)};
}

// Compares each setting before storing it and asks for a redraw only if one differed, so repeating
// the same style and text costs no drawing.
void SetButtonTextStyle(TSkin* page, TSkinButton* button, const QString& text, const TTextStyle& style)
{
    // The overload taking a name relies on this: it passes on the null of a failed lookup.
    if (!page || !button)
        return;
    bool changed = button->align != style.align || button->wordWrap != style.wordWrap
                   || button->hitFollowsCaption != style.hitFollowsCaption;
    button->align = style.align;
    button->wordWrap = style.wordWrap;
    button->hitFollowsCaption = style.hitFollowsCaption;
    // Equal values mean the state has to change: active and to be disabled (both true), or
    // inactive and to be enabled (both false).
    if (button->isActive() == style.disabled) {
        button->enabled = !style.disabled;
        changed = true;
    }
    for (int i = 0; i < 4; ++i) {
        TCaptionLook& look = button->looks[i];
        const TCaptionLook& given = style.looks[i];
        // NO_COLOUR keeps the colour this look already has, so size and style can be changed
        // alone.
        const uint32_t colour = given.colour == NO_COLOUR ? look.colour : given.colour;
        changed = changed || look.size != given.size || look.style != given.style || look.colour != colour;
        look = {given.size, given.style, colour};
    }
    const TRect& textRect = style.textRect;
    // An empty rectangle in the style means that the element keeps its own textRect.
    if (textRect.width() > 0 && textRect.height() > 0 && !(button->textRect == textRect)) {
        button->textRect = textRect;
        changed = true;
    }
    // Has to come last: the hit area and the cut test are measured with the alignment, looks and
    // textRect set above.
    ApplyCaption(page, button, text, changed);
}

void SetButtonTextStyle(TSkin* page, const QString& name, const QString& text, const TTextStyle& style)
{
    SetButtonTextStyle(page, FindButton(page, name), text, style);
}

void SetButtonTextColour(TSkin* page, const QString& name, uint32_t colour, bool redraw)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    // All four states get this colour, which replaces colours set apart by StateLooks.
    for (TCaptionLook& look : button->looks)
        look.colour = colour;
    // Without a redraw the colour appears when the element is next drawn, which lets a caller
    // change several things first.
    if (redraw)
        Redraw(page, button);
}

void SetButtonBackColour(TSkin* page, const QString& name, uint32_t colour, bool redraw)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    button->backColour = colour;
    if (redraw)
        Redraw(page, button);
}

void SetButtonHint(TSkin* page, const QString& name, const QString& text, bool show, bool useCaption)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    if (button->hintText != text)
        button->hintText = text;
    button->hintOn = show;
    // The caption serves as hint only when no text is given: useCaption with a non-empty text
    // stores false.
    button->hintUsesCaption = useCaption && text.isEmpty();
}

void SetButtonEnabled(TSkin* page, const QString& name, bool enabled)
{
    TSkinButton* button = FindButton(page, name);
    // Compared with the stored flag, not with isActive, which IsButtonEnabled reports.
    if (!button || bool(button->enabled) == enabled)
        return;
    button->enabled = enabled;
    Redraw(page, button);
}

void SetButtonEnabled(TSkin* page, const QStringList& names, bool enabled)
{
    // Each element that changes is drawn and flushed by itself.
    for (const QString& name : names)
        SetButtonEnabled(page, name, enabled);
}

bool IsButtonEnabled(TSkin* page, const QString& name)
{
    const TSkinButton* button = FindButton(page, name);
    // An unknown name gives false, the same answer as a disabled element.
    return button && button->isActive();
}

void SetButtonVisible(TSkin* page, const QString& name, bool visible)
{
    TSkinButton* button = FindButton(page, name);
    if (!button || bool(button->visible) == visible)
        return;
    // Stored before drawing, because LookBitmap chooses the hide picture by this flag.
    button->visible = visible;
    // DrawButton skips most invisible elements, so hiding needs the forced draw to paint over what
    // is still in the work bitmap.
    if (visible)
        DrawButton(page, button);
    else
        DrawHiddenButton(page, button);
    FlushImage(page, false);
}

void SetButtonVisible(TSkin* page, const QStringList& names, bool visible)
{
    for (const QString& name : names)
        SetButtonVisible(page, name, visible);
}

// Lets DrawButton draw the element even while it is invisible, with the hide picture. Nothing is
// redrawn here.
void SetButtonAlwaysDraw(TSkin* page, const QString& name, bool alwaysDraw)
{
    if (TSkinButton* button = FindButton(page, name))
        button->alwaysDraw = alwaysDraw;
}

void SetButtonPassThrough(TSkin* page, const QString& name, bool passThrough)
{
    if (TSkinButton* button = FindButton(page, name))
        button->passThrough = passThrough;
}

void SetButtonPassThrough(TSkin* page, const QStringList& names, bool passThrough)
{
    for (const QString& name : names)
        SetButtonPassThrough(page, name, passThrough);
}

// Toggles with the same group of 0 or more exclude each other in SwitchButtonOn; a negative group
// stands alone. With noHoverLook, LookBitmap keeps the normal picture under the pointer until the
// element is pressed or on.
void MakeToggle(TSkin* page, const QString& name, int group, bool noHoverLook)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    button->kind = KIND_TOGGLE;
    button->group = group;
    button->noHoverLook = noHoverLook;
}

void MakeToggle(TSkin* page, const QStringList& names, int group)
{
    for (const QString& name : names)
        MakeToggle(page, name, group, false);
}

// Sets one element's on state and turns off the others in its group, whichever value is passed. It
// draws but does not flush, so the caller flushes once for the whole group.
void SwitchButtonOn(TSkin* page, TSkinButton* button, bool on)
{
    if (bool(button->on) != on) {
        button->on = on;
        DrawButton(page, button);
    }
    if (button->group < 0)
        return;
    for (auto& other : page->buttons) {
        // Only elements that were on are drawn again.
        if (other.get() != button && other->group == button->group && other->on) {
            other->on = 0;
            DrawButton(page, other.get());
        }
    }
}

void SetButtonOn(TSkin* page, const QString& name, bool on)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    SwitchButtonOn(page, button, on);
    FlushImage(page, false);
}

void SetButtonOn(TSkin* page, const QStringList& names, bool on)
{
    // Within one group the last name wins: turning on A and then B, both in group 1, leaves only B
    // on.
    for (const QString& name : names)
        SetButtonOn(page, name, on);
}

bool IsButtonOn(TSkin* page, const QString& name)
{
    const TSkinButton* button = FindButton(page, name);
    return button && button->on;
}

// Links one way: the partner gets no link back. The rectangle is copied, so a partner moved later
// has to be linked again. The partner pointer is not owned and must not outlive the partner's
// place on the page.
void LinkButtons(TSkin* page, const QString& name, const QString& partnerName, const TLinkOptions& options)
{
    TSkinButton* button = FindButton(page, name);
    TSkinButton* partner = FindButton(page, partnerName);
    if (!button || !partner)
        return;
    button->linkedRect = partner->elementRect;
    button->linkedName = partner->name;
    button->linked = partner;
    button->linkedAreaClicks = options.partnerAreaClicks;
    // Stops the on state from choosing the down picture, both for the partner itself in LookBitmap
    // and for its area in PartnerLook.
    partner->noOnLook = options.partnerNoOnLook;
    // Set without drawing; DrawPartner shows the partner's caption only when this is true.
    partner->visible = options.partnerVisible;
}

// Copies picture files into the page's state pictures at the element's hit rectangle, so that
// rectangle has to be settled before the call.
void SetButtonImages(TSkin* page, const QString& name, const QString& folder, const QString& normalFile,
                     const QString& overFile, const QString& downFile, const QString& disabledFile, bool sameLayout)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    // Without a disabled file the normal one is used; if both are empty, that state is skipped
    // like any other empty name.
    const QString files[4] = {normalFile, overFile, downFile, disabledFile.isEmpty() ? normalFile : disabledFile};
    TSkinLook* looks[4] = {&page->normalBitmap, &page->overBitmap, &page->downBitmap, &page->disableBitmap};
    const TRect& r = button->main.rect;
    // A file laid out like the page is read from the element's own position, such as (30, 40);
    // otherwise from its top left corner.
    const QPoint source = sameLayout ? QPoint(r.left, r.top) : QPoint(0, 0);
    bool copied = false;
    for (int i = 0; i < 4; ++i) {
        if (files[i].isEmpty())
            continue;
        const QString path = folder + files[i];
        if (path == button->imageFiles[i])
            continue;
        // Recorded whatever overlay returns, so the same path is not loaded again for this state.
        button->imageFiles[i] = path;
        copied |= looks[i]->overlay(ToQRect(r), path, source);
    }
    // One redraw serves all four states. A hidden element is left alone.
    if (copied && button->visible)
        Redraw(page, button);
}

void ClickButton(TSkin* page, const QString& name)
{
    TSkinButton* button = FindButton(page, name);
    if (!button || !page->onClick)
        return;
    // The handler runs between the two notes. Neither page nor button is used after it returns, so
    // it may remove the element without leaving this function a stale pointer.
    NoteSkinHandler(true);
    page->onClick(page, button);
    NoteSkinHandler(false);
}

bool IsButtonHot(TSkin* page, const QString& name)
{
    const TSkinButton* button = FindButton(page, name);
    // All must hold: visible, active, and at least one flag set on the main part.
    return button && button->visible && button->isActive() && button->main.anyFlag();
}
