// Element kinds: the shared steps, spin box, progress bar and picture, and the
// dispatch the page uses for every kind.
#include "skin/SkinKinds.h"

#include "skin/SkinKindsInternal.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstring>

namespace skin_kinds {

// The last step of the value setters: it runs after the new value and caption are stored, because
// the drawing reads them back from the button.
void Redraw(TSkin* page, TSkinButton* button)
{
    DrawButton(page, button);
    FlushImage(page, false);
}

// Returns null both for an unknown name and for an element of another kind, so a setter needs only
// one test before it touches fields that belong to its kind.
TSkinButton* FindKind(TSkin* page, const QString& name, uint8_t kind)
{
    TSkinButton* button = FindButton(page, name);
    return button && button->kind == kind ? button : nullptr;
}

int ClampTo(int value, int lo, int hi)
{
    // std::clamp is undefined when lo lies above hi, so a reversed range yields lo: ClampTo(5, 10,
    // 0) gives 10.
    return lo <= hi ? std::clamp(value, lo, hi) : lo;
}

// One centred line with an ellipsis, clipped to clip.
void DrawCentredLine(QPainter& painter, const TSkin* page, const QString& text, const TCaptionLook& look,
                     uint32_t colour, const QRect& rect, const QRect& clip)
{
    const QFont font = LookFont(page, look);
    painter.setFont(font);
    painter.setPen(QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour)));
    // The clip is separate from rect because the progress bar shifts rect by a pixel for its
    // outline while the clip stays on the bar.
    painter.setClipRect(clip);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace skin_kinds

using namespace skin_kinds;

namespace {

constexpr int kSpinArrowWidth = 16;

// ---- Spin box ----

void StoreSpinValue(TSkinButton* button, int value, const QString& prefix)
{
    // Clamped before the caption is built, so the number shown is the number stored: 12 in a range
    // of 0 to 10 is kept and shown as 10.
    button->spinValue = ClampTo(value, button->spinMin, button->spinMax);
    button->caption = button->showNumber ? prefix + QString::number(button->spinValue) : prefix;
}

void DrawSpin(TSkin* page, TSkinButton* button)
{
    Bitmap24& work = *page->workBitmap;
    const TRect& box = button->valueBox.rect;
    // Puts the background back first, or the new digits would be drawn on top of the old ones.
    CopyBitmapRect(work, ToQRect(box), *page->normalBitmap, box.left, box.top);
    for (const TSkinPart* part : {&button->upPart, &button->downPart}) {
        // The look is picked for each arrow separately, so the two can be drawn from different
        // looks.
        LookBitmap(page, button, *part)->copyArea(work, ToQRect(part->rect), ToQRect(part->rect));
    }
    if (button->caption.isEmpty())
        return;
    QImage canvas = work.wrap();
    // Declared after canvas and so destroyed before it: a painter must end before the image it
    // paints on goes away.
    QPainter painter(&canvas);
    const TCaptionLook& look = button->looks[CaptionLookIndex(button)];
    DrawCentredLine(painter, page, button->caption, look, look.colour, ToQRect(button->textRect),
                    ToQRect(button->textRect));
}

// Uses up the pending clicks of the three parts and tells whether they amount to an event: a click
// on the value box does, an arrow click only if the value really moves.
bool SpinClickIsEvent(TSkinButton* button)
{
    const bool box = button->valueBox.clicked, up = button->upPart.clicked, down = button->downPart.clicked;
    // Cleared on every path, even when nothing steps, so that one click is not counted again on
    // the next call.
    button->valueBox.clicked = button->upPart.clicked = button->downPart.clicked = 0;
    if (box)
        return true;
    int step = 0;
    // Widened to 64 bits so that a value at the largest int does not overflow. Up wins over down:
    // with both clicked at the maximum, nothing steps.
    if (up && int64_t(button->spinValue) + 1 <= button->spinMax)
        step = 1;
    else if (!up && down && int64_t(button->spinValue) - 1 >= button->spinMin)
        step = -1;
    if (step == 0)
        return false;
    StoreSpinValue(button, button->spinValue + step, QString()); // the prefix goes once the value steps
    // Set whatever showNumber says, so a box that showed only its prefix shows its number after
    // the first step.
    button->caption = QString::number(button->spinValue);
    return true;
}
// ---- Progress bar ----

int64_t ProgressRange(const TSkinButton* b)
{
    // At least 1, because callers divide by it; an empty or reversed range would otherwise divide
    // by zero or turn the sign. The subtraction is done in 64 bits, as two far apart ints can
    // overflow.
    return std::max<int64_t>(1, int64_t(b->progressMax) - b->progressMin);
}

void StoreProgressValue(TSkinButton* button, int value, bool force)
{
    // force is for callers whose caption must be rebuilt although the value is the same, such as
    // after a change of range.
    if (!force && value == button->progressValue)
        return;
    // Kept as given, not clamped: the caption and the drawing each clamp for themselves, and a
    // negative value has to survive to be shown as a question mark.
    button->progressValue = value;
    if (!button->showPercent) {
        button->caption.clear();
    } else if (value < 0) {
        button->caption = QStringLiteral("?");
    } else {
        const int clamped = ClampTo(value, button->progressMin, button->progressMax);
        // Rounds down: value 1 in a range of 0 to 3 reads 33%. The bar itself rounds up.
        const int64_t percent = std::clamp<int64_t>((int64_t(clamped) - button->progressMin) * 100 / ProgressRange(button), 0, 100);
        button->caption = QString::number(percent) + u'%';
    }
}

void DrawProgress(TSkin* page, TSkinButton* button)
{
    Bitmap24& work = *page->workBitmap;
    const int64_t range = ProgressRange(button);
    const int clamped = ClampTo(button->progressValue, button->progressMin, button->progressMax);
    // The filled share in percent, rounded up so that any progress shows: 1 in a range of 0 to
    // 1000 gives (100 + 999) / 1000 = 1, though the caption says 0%.
    const int f = int(std::clamp<int64_t>(((int64_t(clamped) - button->progressMin) * 100 + range - 1) / range, 0, 100));
    TRect fill = button->main.rect;
    const bool vertical = fill.width() < fill.height();
    // The pixels left unfilled. A bar 200 wide at 34 percent leaves 66 * 200 / 100 = 132, so 68
    // are filled. A square bar counts as horizontal.
    const int r = (100 - f) * (vertical ? fill.height() : fill.width()) / 100;
    // A vertical bar grows upwards from the bottom, or downwards from the top when reversed.
    if (vertical) {
        if (button->progressReversed)
            fill.bottom -= r;
        else
            fill.top += r;
    } else {
        if (button->progressReversed)
            fill.left += r;
        else
            fill.right -= r;
    }
    // The whole element is restored first, so a bar that shrinks leaves nothing of its longer fill
    // behind.
    CopyBitmapRect(work, ToQRect(button->elementRect), *page->normalBitmap, button->elementRect.left, button->elementRect.top);
    // The threshold is compared with the percentage, not with the raw value: with a threshold of
    // 80, a bar at 80 still uses the Down look and one at 81 the Over look.
    const TSkinLook& fillLook = button->threshold < f ? page->overBitmap : page->downBitmap;
    // The full bar is passed as the area to keep, so longer fills later need no new read. At 0
    // percent the fill is empty and copyArea copies nothing.
    fillLook.copyArea(work, ToQRect(fill), ToQRect(button->main.rect));
    if (button->caption.isEmpty())
        return;
    // The number gets an outline in the inverted colour.
    QImage canvas = work.wrap();
    QPainter painter(&canvas);
    const TCaptionLook& look = button->looks[CaptionLookIndex(button)];
    const QRect area = ToQRect(button->main.rect);
    const QPoint offsets[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const QPoint& o : offsets)
        DrawCentredLine(painter, page, button->caption, look, look.colour ^ 0x00FFFFFFu, area.translated(o), area);
    // Drawn last, on top of the four shifted copies, so that only their edges show as an outline.
    DrawCentredLine(painter, page, button->caption, look, look.colour, area, area);
}
} // namespace

bool UpdateKindParts(TSkin* page, TSkinButton* button, int x, int y, bool down, bool foreground)
{
    if (button->kind == KIND_SLIDER)
        return UpdateSlider(page, button, x, y, down, foreground);
    bool changed = false;
    // The |= calls UpdatePart for all three parts even after one has changed; a short-circuiting
    // || would leave the later ones with stale state.
    for (TSkinPart* part : {&button->valueBox, &button->upPart, &button->downPart})
        changed |= UpdatePart(button, *part, x, y, down, foreground, true);
    return changed;
}

void DrawKindElement(TSkin* page, TSkinButton* button)
{
    switch (button->kind) {
    case KIND_SPIN: DrawSpin(page, button); break;
    case KIND_SLIDER: DrawSlider(page, button); break;
    case KIND_PROGRESS: DrawProgress(page, button); break;
    default: break;
    }
}

void DrawKindExtras(TSkin* page, TSkinButton* button)
{
    if (button->kind == KIND_SWATCH && button->visible)
        DrawSwatch(page, button);
    else if (button->kind == KIND_TINT)
        TintRect(page, button, button->main.rect);
}

bool KindClickIsEvent(TSkin* page, TSkinButton* button, bool down, bool foreground)
{
    if (button->kind == KIND_SPIN)
        return SpinClickIsEvent(button);
    if (button->kind == KIND_SLIDER)
        return SliderClickIsEvent(page, button, down, foreground);
    // Clicks on the other kinds are not decided here and count as no event.
    return false;
}
void MakeSpin(TSkin* page, const QString& name, int minimum, int maximum, int value, bool showNumber,
              const QString& prefix)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    button->kind = KIND_SPIN;
    button->spinMin = minimum;
    button->spinMax = maximum;
    button->showNumber = showNumber;
    // All three parts start as the whole element and are then cut so that the box and the two
    // arrows share it without overlap.
    button->valueBox = button->upPart = button->downPart = TSkinPart{button->main.rect};
    TRect& box = button->valueBox.rect;
    // A text area as wide as the element leaves no room for arrows, so 16 pixels are taken from
    // the right: an 80 wide element gets a 64 wide box. Otherwise the arrows start where the text
    // area ends.
    if (button->textRect.width() == button->elementRect.width()) {
        box.right -= kSpinArrowWidth;
        button->textRect = box;
    } else {
        box.right = button->textRect.right;
    }
    button->upPart.rect.left = button->downPart.rect.left = box.right;
    // An odd height gives the extra row to the up arrow: of 21 rows it gets 11 and the down arrow
    // 10.
    button->upPart.rect.bottom -= button->upPart.rect.height() / 2;
    button->downPart.rect.top = button->upPart.rect.bottom;
    button->align = 0;
    // Must come after the limits and showNumber are set, since it clamps and builds the caption
    // from them.
    StoreSpinValue(button, value, prefix);
}

void SetSpinValue(TSkin* page, const QString& name, int value, const QString& prefix)
{
    if (TSkinButton* button = FindKind(page, name, KIND_SPIN)) {
        StoreSpinValue(button, value, prefix);
        Redraw(page, button);
    }
}
void MakeProgress(TSkin* page, const QString& name, const TProgressOptions& options)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    button->kind = KIND_PROGRESS;
    button->progressMin = options.minimum;
    button->progressMax = options.maximum;
    button->threshold = options.threshold;
    button->showPercent = options.showPercent;
    button->progressReversed = options.reversed;
    // Forced, because the button may already hold this very value while its caption has not been
    // built.
    StoreProgressValue(button, options.value, true);
}

void SetProgressRange(TSkin* page, const QString& name, int minimum, int maximum, int value)
{
    if (TSkinButton* button = FindKind(page, name, KIND_PROGRESS)) {
        button->progressMin = minimum;
        button->progressMax = maximum;
        // Forced, because the same value means another percentage in a new range: 50 is 50% of 0
        // to 100 but 25% of 0 to 200.
        StoreProgressValue(button, value, true);
        Redraw(page, button);
    }
}

void SetProgressValue(TSkin* page, const QString& name, int value)
{
    TSkinButton* button = FindKind(page, name, KIND_PROGRESS);
    // Tested here as well as in the store step, so that an unchanged value also skips the redraw.
    if (!button || value == button->progressValue)
        return;
    StoreProgressValue(button, value, true);
    Redraw(page, button);
}

void MakePicture(TSkin* page, const QString& name, const QString& frameName)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    const TSkinButton* frame = FindButton(page, frameName);
    if (frame)
        SetButtonVisible(page, frameName, false);
    button->kind = KIND_PICTURE;
    button->enabled = 0;
    // The hidden frame element's place marks which part of the picture to show. Without a frame
    // the rectangle is empty and ShowPicture starts at the picture's top left corner.
    button->sourceRect = frame ? frame->main.rect : TRect{};
}

void ShowPicture(TSkin* page, const QString& name, const QString& folder, const QString& file)
{
    TSkinButton* button = FindKind(page, name, KIND_PICTURE);
    if (!button || !page->normalBitmap || !page->workBitmap)
        return;
    const QString path = folder + file;
    if (path == button->picturePath)
        return;
    TRect dest = button->main.rect;
    const Bitmap24Ptr picture = LoadSkinBitmap(path);
    // Remembered before the load is checked, so a file that fails is not tried again until another
    // path is asked for.
    button->picturePath = path;
    if (!picture) {
        CopyBitmapRect(*page->workBitmap, ToQRect(dest), *page->normalBitmap, dest.left, dest.top);
        FlushImage(page, true);
        return;
    }
    TRect source = button->sourceRect;
    // An area that is empty, or starts beyond the element's own width or height, is replaced by
    // one of the element's size at (0, 0).
    if (source.isEmpty() || source.left >= dest.width() || source.top >= dest.height())
        source = {0, 0, dest.width(), dest.height()};
    // The target shrinks to a smaller picture, so the picture is neither stretched nor read past
    // its edge.
    if (picture->width() < dest.width())
        dest.right = dest.left + picture->width();
    if (picture->height() < dest.height())
        dest.bottom = dest.top + picture->height();
    // A narrow source area narrows the target too. One that sticks out on the right is moved left,
    // but not past column 0: 50 to 150 in a picture 120 wide moves by max(-50, -30) = -30 to 20 to
    // 120. The rows below work the same way.
    if (source.width() < dest.width())
        dest.right = dest.left + source.width();
    else if (source.right > picture->width())
        source = source.translated(std::max(-source.left, picture->width() - source.right), 0);
    if (source.height() < dest.height())
        dest.bottom = dest.top + source.height();
    else if (source.bottom > picture->height())
        source = source.translated(0, std::max(-source.top, picture->height() - source.bottom));
    CopyBitmapRect(*page->workBitmap, ToQRect(dest), *picture, source.left, source.top);
    FlushImage(page, true);
}
