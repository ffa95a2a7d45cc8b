// The slider kind: thumb, track and fill, dragged or clicked.
#include "skin/SkinKinds.h"

#include "skin/SkinKindsInternal.h"

#include <climits>
#include <optional>

using namespace skin_kinds;

namespace {

// Each arrowIndex owns two neighbouring slots, the active picture first and the inactive one after
// it: index 3 uses 6 and 7. Layout measures the active one whatever the state.
const Bitmap24* ThumbPicture(const TSkin* page, const TSkinButton* button)
{
    return page->arrowBitmaps[button->arrowIndex * 2].get();
}

// A slider without a thumb gets size zero, which lets the position formulas use the full track.
QSize ThumbSize(const TSkin* page, const TSkinButton* button)
{
    const Bitmap24* picture = ThumbPicture(page, button);
    return button->hasThumb && picture ? QSize(picture->width(), picture->height()) : QSize(0, 0);
}

bool ThumbDragged(const TSkinButton* button)
{
    return button->capturedPart == &button->thumb && button->thumb.held;
}

// Turns the value into a place on the track. With track width 200, thumb width 20, range 0 to 100
// and value 25, the travel is 180 and the thumb starts 45 from the left. An empty range or
// unusable size clears the thumb rectangle and leaves position as it was.
void LayOutThumb(const TSkin* page, TSkinButton* button)
{
    const TRect& track = button->track.rect;
    const QSize thumb = ThumbSize(page, button);
    const bool usable = button->hasThumb ? !thumb.isEmpty() : !track.isEmpty();
    if (button->sliderMin >= button->sliderMax || !usable) {
        button->thumb.rect = {};
        return;
    }
    const int min = button->sliderMin, max = button->sliderMax;
    // Reversing mirrors the value within its range: 30 of 0 to 100 is placed like 70. The sum is
    // made in 64 bits because max + min can overflow int.
    const int64_t v = button->sliderReversed ? int64_t(max) + min - button->sliderValue : button->sliderValue;
    const int travel = button->vertical ? track.height() - thumb.height() : track.width() - thumb.width();
    const int r = int(double(v - min) * travel / (double(max) - min) + 0.5);
    TRect& t = button->thumb.rect;
    if (!button->vertical) {
        t.left = track.left + r;
        t.right = t.left + thumb.width();
        t.top = track.top;
        t.bottom = t.top + thumb.height();
        button->position = QPoint(track.left + r, track.top);
    } else {
        // Vertical sliders are measured from the bottom, so the lowest offset sits there.
        t.bottom = track.bottom - r;
        t.top = t.bottom - thumb.height();
        t.left = track.left;
        t.right = t.left + thumb.width();
        button->position = QPoint(track.left, track.bottom - r);
    }
}

void StoreSliderValue(const TSkin* page, TSkinButton* button, int value)
{
    button->sliderValue = ClampTo(value, button->sliderMin, button->sliderMax);
    // During a drag the thumb belongs to the pointer; a value set meanwhile is stored without
    // pulling it away.
    if (!ThumbDragged(button))
        LayOutThumb(page, button);
}

// The value the pointer points at; nothing when the range is empty.
std::optional<int> SliderValueAt(const TSkin* page, const TSkinButton* button, QPoint p)
{
    if (button->sliderMin >= button->sliderMax)
        return std::nullopt;
    const TRect& track = button->track.rect;
    const QSize thumb = ThumbSize(page, button);
    // The pointer stands for the thumb's centre, so half a thumb is cut off at both ends of the
    // track. With the track from 0 to 200, a thumb of 20 and range 0 to 100, positions run from 10
    // to 190; a pointer at 55 gives 45 * 100 / 180 = 25, the reverse of LayOutThumb().
    const int halfThumb = button->hasThumb ? (button->vertical ? thumb.height() : thumb.width()) / 2 : 0;
    const int start = (button->vertical ? track.top : track.left) + halfThumb;
    const int end = std::max(start, (button->vertical ? track.bottom : track.right) - halfThumb);
    const int pos = std::clamp(button->vertical ? p.y() : p.x(), start, end);
    // A track no longer than the thumb leaves no distance to divide by; 1 avoids the zero.
    const int span = end - start > 0 ? end - start : 1;
    const double range = double(button->sliderMax) - button->sliderMin;
    const int offset = button->vertical ? end - pos : pos - start;
    const int64_t m = int64_t(double(offset) * range / span + 0.5);
    return int(button->sliderReversed ? button->sliderMax - m : button->sliderMin + m);
}

// While the thumb is dragged its centre follows the pointer along the track.
bool FollowPointer(TSkin* page, TSkinButton* button, int x, int y, bool down, bool foreground)
{
    const TRect& track = button->track.rect;
    const QSize thumb = ThumbSize(page, button);
    TRect& t = button->thumb.rect;
    const TRect before = t;
    const QPoint positionBefore = button->position;
    if (button->hasThumb) {
        if (!button->vertical) {
            // The inner max keeps the upper bound from falling below the lower one when the thumb
            // is longer than the track.
            t.left = std::clamp(x - thumb.width() / 2, track.left, std::max(track.left, track.right - thumb.width()));
            t.right = t.left + thumb.width();
        } else {
            t.top = std::clamp(y - thumb.height() / 2, track.top, std::max(track.top, track.bottom - thumb.height()));
            t.bottom = t.top + thumb.height();
        }
    } else {
        // Without a thumb, position alone follows the pointer; SliderFill() uses it as the end of
        // the fill.
        button->position = QPoint(std::clamp(x, track.left, track.right), std::clamp(y, track.top, track.bottom));
    }
    const auto value = SliderValueAt(page, button, QPoint(x, y));
    if (value && *value != button->sliderValue)
        button->thumb.clicked = 1; // stored when the click is handled
    if (down && foreground) {
        button->main.held = 1;
        if (button->thumb.clicked)
            button->main.clicked = 1;
    }
    return !(before == t) || positionBefore != button->position || button->thumb.clicked;
}

} // namespace

namespace skin_kinds {

bool UpdateSlider(TSkin* page, TSkinButton* button, int x, int y, bool down, bool foreground)
{
    // The thumb lies over the track and is asked first. If it reacts, the track is updated with a
    // point far outside it, so one press does not count for both.
    bool changed = UpdatePart(button, button->thumb, x, y, down, foreground, true);
    if (changed)
        UpdatePart(button, button->track, INT_MIN, INT_MIN, down, foreground, true);
    else
        changed = UpdatePart(button, button->track, x, y, down, foreground, true);
    if (ThumbDragged(button))
        changed |= FollowPointer(page, button, x, y, down, foreground);
    return changed;
}

bool SliderClickIsEvent(TSkin* page, TSkinButton* button, bool down, bool foreground)
{
    const bool thumbClicked = button->thumb.clicked, trackClicked = button->track.clicked;
    // Both marks are cleared before anything else, so a click is handled once even when it changes
    // no value.
    button->thumb.clicked = button->track.clicked = 0;
    if (!thumbClicked && !trackClicked)
        return false;
    const auto value = SliderValueAt(page, button, page->mousePos);
    const bool event = value && *value != button->sliderValue;
    if (event)
        button->sliderValue = ClampTo(*value, button->sliderMin, button->sliderMax);
    // A track click moves the thumb to the new value, and the end of a drag settles it on the
    // value's exact place. While the drag goes on, the thumb stays under the pointer.
    if (trackClicked || !down || !foreground)
        LayOutThumb(page, button);
    return event;
}

} // namespace skin_kinds

namespace {

// Without a usable inset the fill runs from the start of the track to the thumb's centre, or to
// position when there is no thumb. With one, the inset is a rectangle relative to the thumb's
// corner or to position.
TRect SliderFill(const TSkin* page, const TSkinButton* button)
{
    TRect fill = button->track.rect;
    const bool thumb = button->hasThumb && !button->thumb.rect.isEmpty();
    const TRect base = thumb ? button->thumb.rect
                             : TRect{button->position.x(), button->position.y(), button->position.x(), button->position.y()};
    const TRect& inset = button->fillInset;
    if (inset.width() <= 0 || inset.height() <= 0) {
        if (!button->vertical)
            fill.right = thumb ? base.left + base.width() / 2 : button->position.x();
        else
            fill.bottom = thumb ? base.top + base.height() / 2 : button->position.y();
        return fill;
    }
    fill.left = base.left + inset.left;
    fill.right = base.left + inset.right;
    if (button->arrowIndex == 0 || button->arrowIndex == 2) {
        fill.top = base.top + inset.top;
        fill.bottom = base.top + inset.bottom;
    } else {
        // For these two indexes the inset's top counts upwards: base top 40 with an inset from 5
        // to 15 gives a fill from 35 to 45.
        fill.top = base.top - inset.top;
        fill.bottom = fill.top + (inset.bottom - inset.top);
    }
    (void)page;
    return fill;
}

void DrawThumb(TSkin* page, TSkinButton* button)
{
    if (!button->hasThumb || button->thumb.rect.isEmpty())
        return;
    int index = button->arrowIndex * 2 + (button->isActive() ? 0 : 1);
    // An inactive slider lacking its own picture borrows the active one, if it is to show a thumb
    // at all.
    if (!page->arrowBitmaps[index] && !button->isActive() && button->showThumbWhenInactive)
        index = button->arrowIndex * 2;
    const Bitmap24* picture = page->arrowBitmaps[index].get();
    if (!picture)
        return;
    const uint32_t key = page->arrowKeyColors[index];
    Bitmap24& work = *page->workBitmap;
    const TRect& t = button->thumb.rect;
    for (int y = 0; y < std::min(t.height(), picture->height()); ++y) {
        for (int x = 0; x < std::min(t.width(), picture->width()); ++x) {
            const int wx = t.left + x, wy = t.top + y;
            // The thumb may reach past the work bitmap; those pixels are skipped.
            if (!work.rect().contains(wx, wy))
                continue;
            const uint32_t c = picture->colourAt(x, y);
            // Pixels in the picture's key colour are left out, so the track and fill show through.
            if (c != key)
                work.setColourAt(wx, wy, c);
        }
    }
}

} // namespace

void skin_kinds::DrawSlider(TSkin* page, TSkinButton* button)
{
    Bitmap24& work = *page->workBitmap;
    const TRect& track = button->track.rect;
    // The order matters: the normal background wipes the previous thumb and fill, then the fill
    // comes from the down picture, and the thumb goes on top.
    CopyBitmapRect(work, ToQRect(track), *page->normalBitmap, track.left, track.top);
    if (!button->isActive() && !button->showThumbWhenInactive)
        return;
    const TRect fill = SliderFill(page, button);
    page->downBitmap.copyArea(work, ToQRect(fill), SliderDrawnArea(button));
    DrawThumb(page, button);
}

// Covers the thumb as well as the fill, since either can extend beyond the other. The null page is
// allowed because SliderFill() does not read it.
QRect SliderDrawnArea(const TSkinButton* button)
{
    return ToQRect(button->thumb.rect) | ToQRect(SliderFill(nullptr, button));
}
void MakeSlider(TSkin* page, const QString& name, const TSliderOptions& options)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    button->kind = KIND_SLIDER;
    const TRect& r = button->main.rect;
    // A square button counts as wide and so becomes a horizontal slider, in line with the vertical
    // test below.
    const bool wide = r.width() >= r.height();
    button->arrowIndex = wide ? (options.thumbSide == 0 ? 0 : 1) : (options.thumbSide == 0 ? 2 : 3);
    button->vertical = r.width() < r.height();
    const Bitmap24* picture = page->arrowBitmaps[button->arrowIndex * 2].get();
    // A thumb picture larger than the button in either direction is not used; the slider then
    // works as one without a thumb.
    button->hasThumb = options.hasThumb && picture && picture->width() <= r.width() && picture->height() <= r.height();
    button->track = TSkinPart{r};
    button->thumb = TSkinPart{};
    button->fillInset = options.fillInset;
    button->sliderReversed = options.reversed;
    button->showThumbWhenInactive = options.showThumbWhenInactive;
    button->sliderMin = options.minimum;
    button->sliderMax = options.maximum;
    // Comes last because placing the thumb needs the track, range, direction and thumb flag set
    // above.
    StoreSliderValue(page, button, options.value);
}

// Does nothing when no slider is found under the name; a value outside the range is clamped, and
// the button is redrawn even if the value stays the same.
void SetSliderValue(TSkin* page, const QString& name, int value)
{
    if (TSkinButton* button = FindKind(page, name, KIND_SLIDER)) {
        StoreSliderValue(page, button, value);
        Redraw(page, button);
    }
}
