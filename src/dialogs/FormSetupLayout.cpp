// The macro window's captions, number fields, radio groups and the controls
// it lays over page elements.
#include "dialogs/FormSetupInternal.h"

#include "skin/CenterEdit.h"
#include "skin/SkinColours.h"
#include "skin/SkinImage.h"
#include "util/ProcessState.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

using namespace skin_colour;

namespace setup {

// Fits real input controls onto a drawn page and keeps number fields and radio groups consistent
// with the record behind them. The rectangles of the page's elements are the shared ground:
// captions are set first, LayOutNumberField moves a field beside its caption, and PlaceOn then
// lays the control over the result. For the delay choice the flags in the record header are the
// truth: ApplyDelayRadio changes them after a click and ShowDelayRadios redraws the buttons from
// them.
bool IsMacroMode(int mode)
{
    return mode == MacroManager || mode == MacroSelect;
}

void Label(TSkin* page, const QString& name, const QString& text, int size, int align, bool bold)
{
    SetButtonTextStyle(page, name, text,
                       {.align = align,
                        .looks = UniformLooks(size, bold ? STYLE_BOLD : 0, kWhite),
                        .disabled = true,
                        .wordWrap = true,
                        .hitFollowsCaption = true});
}

void ButtonCaption(TSkin* page, const QString& name, const QString& text, int size)
{
    SetButtonTextStyle(page, name, text, {.looks = StateLooks(size, STYLE_BOLD, kSilver, kWhite, kWhite, kDarkGrey)});
}

// The new state is set before the click is sent, because click handlers such as ApplyDelayRadio
// read it with IsButtonOn. A grouped toggle that is already on stays on. A missing or disabled
// element ignores the press.
void PressElement(TSkin* page, const QString& name)
{
    TSkinButton* button = FindButton(page, name);
    if (!button || !button->enabled)
        return;
    if (button->kind == KIND_TOGGLE) {
        if (button->group < 0)
            button->on = !button->on;
        else
            SetButtonOn(page, name, true);
    }
    ClickButton(page, name);
}

void PlaceOn(TSkin* page, const QString& element, QWidget* control, bool focus)
{
    TSkinButton* button = FindButton(page, element);
    // A page without the element simply goes without the control.
    if (!button || !page) {
        control->hide();
        return;
    }
    // Element rectangles count from the page's picture, so the picture's own position is added to
    // get the control's place.
    const QPoint origin = page->image ? page->image->pos() : QPoint();
    const TRect& r = button->main.rect;
    QRect rect(r.left + origin.x(), r.top + origin.y(), r.width(), r.height());
    const TCaptionLook& look = button->looks[LOOK_NORMAL];
    QFont font = control->font();
    font.setPointSize(look.size > 0 ? std::max(look.size, 9) : 9);
    control->setFont(font);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The edit is given the colour drawn at the centre of its element so that it blends into
        // the picture; the element's own back colour serves when that point cannot be read.
        uint32_t back = button->backColour;
        if (page->workBitmap && page->workBitmap->rect().contains(QPoint(r.left + r.width() / 2, r.top + r.height() / 2)))
            back = page->workBitmap->colourAt(r.left + r.width() / 2, r.top + r.height() / 2);
        QPalette p = edit->palette();
        // Colours are packed with red in the lowest byte: 0x804020 is red 0x20, green 0x40, blue
        // 0x80.
        p.setColor(QPalette::Base, QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
        p.setColor(QPalette::Text, Qt::white);
        edit->setPalette(p);
        const int textHeight = QFontMetrics(font).height();
        // Leaves the edit about two pixels taller than its text and centred in the element. With a
        // height of 24 and text of 14 the margin is 4, so 16 remain; a field too low for its text
        // gets no margin.
        const int margin = std::max(0, (rect.height() - textHeight) / 2 - 1);
        rect.adjust(3, margin, -3, -margin);
    }
    // The element now merely marks the place; input belongs to the control above it.
    SetButtonEnabled(page, element, false);
    control->setGeometry(rect);
    control->show();
    control->raise();
    if (focus)
        control->setFocus();
}

void LayOutNumberField(TSkin* page, const QString& field, const QString& caption, const QString& picture,
                       QWidget* control)
{
    TSkinButton* element = FindButton(page, field);
    // The caption's text must be set before this call, since the field is placed from the label's
    // current rectangle.
    TSkinButton* label = FindButton(page, caption);
    if (!element || !label) {
        control->hide();
        return;
    }
    // Beside the caption's text, but not beyond the caption's own right edge.
    const int captionRight = label->elementRect.right;
    // With the text ending at 100, the caption's edge at 160 and a field 40 wide, the field starts
    // at 108. If the text ended at 130, 138 + 40 would pass the edge, so the field starts at 120.
    int left = label->main.rect.right + 8;
    const int width = element->main.rect.width();
    if (left + width > captionRight)
        left = captionRight - width;
    const int dx = left - element->main.rect.left;
    element->main.rect.left += dx;
    element->main.rect.right += dx;
    element->textRect.left += dx;
    element->textRect.right += dx;
    SetButtonImages(page, field, skinDir, picture, picture, picture, picture, false);
    // PlaceOn reads the element's rectangle, so it has to follow the move.
    PlaceOn(page, field, control);
    // The unit caption ("ms") follows its field.
    if (field == u"Edit_Fixed_Delay")
        if (TSkinButton* unit = FindButton(page, S("Caption Edit Delay"))) {
            const int shift = element->main.rect.right + 4 - unit->main.rect.left;
            if (shift == 0)
                return;
            // Wipe it where it was drawn before it moves.
            SetButtonVisible(page, unit->name, false);
            // The three rectangles move together so that drawing, text and original extent stay
            // aligned.
            for (TRect* r : {&unit->main.rect, &unit->textRect, &unit->elementRect}) {
                r->left += shift;
                r->right += shift;
            }
            SetButtonVisible(page, unit->name, true);
            RefreshButtons(page, QString(), false);
        }
}

QImage PageUnder(const TSkin* page, const TSkinButton* area)
{
    // The page must have its normal bitmap, which callers check first. The copy owns its pixels
    // and does not depend on that bitmap afterwards.
    const TRect& r = area->main.rect;
    return page->normalBitmap->wrap().copy(QRect(r.left, r.top, r.width(), r.height()));
}

TCenterEdit* NumberEdit(const SetupParts& parts, const QString& field)
{
    if (field == u"repeat" || field == u"times")
        return parts.repeatEdit;
    if (field == u"fixed")
        return parts.fixedDelayEdit;
    if (field == u"speed")
        return parts.speedEdit;
    if (field == u"fixed1")
        return parts.fixedDelay1Edit;
    if (field == u"insert")
        return parts.insertDelayEdit;
    return nullptr;
}

int FieldValue(const TCenterEdit* edit, int fallback)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value : fallback;
}

void ClampField(const SetupParts& parts, TCenterEdit* edit)
{
    // The repeat count may be 0 except in the macro manager, where it starts at 1.
    int low = 0, high = 255;
    if (edit == parts.repeatEdit && parts.mode == MacroManager)
        low = 1;
    else if (edit == parts.speedEdit)
        low = 1;
    else if (edit == parts.fixedDelayEdit || edit == parts.fixedDelay1Edit || edit == parts.insertDelayEdit)
        low = 1, high = 1000;
    QString digits;
    for (QChar c : edit->text())
        if (c.isDigit())
            digits += c;
    bool ok = false;
    // Nine digits fit an int, so a long entry is clamped instead of failing to convert. In a delay
    // field "1500" becomes 1000, "-5" becomes 5, and an empty text becomes the lower limit.
    const long long value = digits.left(9).toLongLong(&ok);
    const int clamped = ok ? static_cast<int>(std::clamp<long long>(value, low, high)) : low;
    const QString text = QString::number(clamped);
    // Setting text moves the cursor to the end and signals a change, so a field that is already
    // right is left alone.
    if (edit->text() != text)
        edit->setText(text);
}

void ShowDelayRadios(TSkin* page, const MacroRecord& header)
{
    // The fixed flag counts only together with the delay flag; alone it is shown as no delay.
    const bool on = header.recordFlags & kRecordDelays;
    const bool fixed = header.recordFlags & kRecordFixedDelay;
    SetButtonOn(page, S("BUTTON_Delay_ON_OFF"), on);
    ChooseRadio(page, {S("BUTTON_Delay_ON"), S("BUTTON_Delay_OFF"), S("BUTTON_Delay_ON_FIXED")}, !on ? 1 : fixed ? 2 : 0);
}

void ApplyDelayRadio(TSkin* page, MacroRecord& header, const QString& name)
{
    uint8_t& flags = header.recordFlags;
    // The on/off toggle leaves the fixed flag in place, so switching delays off and on again
    // returns to a fixed delay, whereas the separate off radio clears both flags.
    if (name == u"BUTTON_Delay_ON_OFF")
        flags = (flags & ~kRecordDelays) | (IsButtonOn(page, name) ? kRecordDelays : 0);
    else if (name == u"BUTTON_Delay_ON")
        flags = (flags & ~(kRecordDelays | kRecordFixedDelay)) | kRecordDelays;
    else if (name == u"BUTTON_Delay_OFF")
        flags = flags & ~(kRecordDelays | kRecordFixedDelay);
    else if (name == u"BUTTON_Delay_ON_FIXED")
        flags = flags | kRecordDelays | kRecordFixedDelay;
    ShowDelayRadios(page, header);
    FlushImage(page, false);
}

void ChooseRadio(TSkin* page, const QStringList& names, int chosen)
{
    // An index outside the list, such as -1, means no choice and clears whatever is on.
    if (chosen >= 0 && chosen < names.size())
        SetButtonOn(page, names[chosen], true);
    else
        for (const QString& name : names)
            if (IsButtonOn(page, name))
                SetButtonOn(page, name, false);
}

} // namespace setup
