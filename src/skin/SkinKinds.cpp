#include "skin/SkinKinds.h"

#include "skin/SkinInternal.h"
#include "image/PixelBlend.h"

#include <QFontMetrics>
#include <QPainter>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSpinArrowWidth = 16;
// A tint recolours pixels this dark in the colour mask, or in the picture itself without one.
constexpr int kMaskTintThreshold = 10;
constexpr int kOwnTintThreshold = 50;

void Redraw(TSkin* page, TSkinButton* button)
{
    DrawButton(page, button);
    FlushImage(page, false);
}

TSkinButton* FindKind(TSkin* page, const QString& name, uint8_t kind)
{
    TSkinButton* button = FindButton(page, name);
    return button && button->kind == kind ? button : nullptr;
}

int ClampTo(int value, int lo, int hi)
{
    return lo <= hi ? std::clamp(value, lo, hi) : lo;
}

// One centred line with an ellipsis, clipped to clip.
void DrawCentredLine(QPainter& painter, const TSkin* page, const QString& text, const TCaptionLook& look,
                     uint32_t colour, const QRect& rect, const QRect& clip)
{
    const QFont font = LookFont(page, look);
    painter.setFont(font);
    painter.setPen(QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour)));
    painter.setClipRect(clip);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// ---- Spin box ----

void StoreSpinValue(TSkinButton* button, int value, const QString& prefix)
{
    button->spinValue = ClampTo(value, button->spinMin, button->spinMax);
    button->caption = button->showNumber ? prefix + QString::number(button->spinValue) : prefix;
}

void DrawSpin(TSkin* page, TSkinButton* button)
{
    Bitmap24& work = *page->workBitmap;
    const TRect& box = button->valueBox.rect;
    CopyBitmapRect(work, ToQRect(box), *page->normalBitmap, box.left, box.top);
    for (const TSkinPart* part : {&button->upPart, &button->downPart}) {
        LookBitmap(page, button, *part)->copyArea(work, ToQRect(part->rect), ToQRect(part->rect));
    }
    if (button->caption.isEmpty())
        return;
    QImage canvas = work.wrap();
    QPainter painter(&canvas);
    const TCaptionLook& look = button->looks[CaptionLookIndex(button)];
    DrawCentredLine(painter, page, button->caption, look, look.colour, ToQRect(button->textRect),
                    ToQRect(button->textRect));
}

bool SpinClickIsEvent(TSkinButton* button)
{
    const bool box = button->valueBox.clicked, up = button->upPart.clicked, down = button->downPart.clicked;
    button->valueBox.clicked = button->upPart.clicked = button->downPart.clicked = 0;
    if (box)
        return true;
    int step = 0;
    if (up && int64_t(button->spinValue) + 1 <= button->spinMax)
        step = 1;
    else if (!up && down && int64_t(button->spinValue) - 1 >= button->spinMin)
        step = -1;
    if (step == 0)
        return false;
    StoreSpinValue(button, button->spinValue + step, QString()); // the prefix goes once the value steps
    button->caption = QString::number(button->spinValue);
    return true;
}

// ---- Slider ----

const Bitmap24* ThumbPicture(const TSkin* page, const TSkinButton* button)
{
    return page->arrowBitmaps[button->arrowIndex * 2].get();
}

QSize ThumbSize(const TSkin* page, const TSkinButton* button)
{
    const Bitmap24* picture = ThumbPicture(page, button);
    return button->hasThumb && picture ? QSize(picture->width(), picture->height()) : QSize(0, 0);
}

bool ThumbDragged(const TSkinButton* button)
{
    return button->capturedPart == &button->thumb && button->thumb.held;
}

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
    const int halfThumb = button->hasThumb ? (button->vertical ? thumb.height() : thumb.width()) / 2 : 0;
    const int start = (button->vertical ? track.top : track.left) + halfThumb;
    const int end = std::max(start, (button->vertical ? track.bottom : track.right) - halfThumb);
    const int pos = std::clamp(button->vertical ? p.y() : p.x(), start, end);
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
            t.left = std::clamp(x - thumb.width() / 2, track.left, std::max(track.left, track.right - thumb.width()));
            t.right = t.left + thumb.width();
        } else {
            t.top = std::clamp(y - thumb.height() / 2, track.top, std::max(track.top, track.bottom - thumb.height()));
            t.bottom = t.top + thumb.height();
        }
    } else {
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

bool UpdateSlider(TSkin* page, TSkinButton* button, int x, int y, bool down, bool foreground)
{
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
    button->thumb.clicked = button->track.clicked = 0;
    if (!thumbClicked && !trackClicked)
        return false;
    const auto value = SliderValueAt(page, button, page->mousePos);
    const bool event = value && *value != button->sliderValue;
    if (event)
        button->sliderValue = ClampTo(*value, button->sliderMin, button->sliderMax);
    if (trackClicked || !down || !foreground)
        LayOutThumb(page, button);
    return event;
}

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
            if (!work.rect().contains(wx, wy))
                continue;
            const uint32_t c = picture->colourAt(x, y);
            if (c != key)
                work.setColourAt(wx, wy, c);
        }
    }
}

void DrawSlider(TSkin* page, TSkinButton* button)
{
    Bitmap24& work = *page->workBitmap;
    const TRect& track = button->track.rect;
    CopyBitmapRect(work, ToQRect(track), *page->normalBitmap, track.left, track.top);
    if (!button->isActive() && !button->showThumbWhenInactive)
        return;
    const TRect fill = SliderFill(page, button);
    page->downBitmap.copyArea(work, ToQRect(fill), SliderDrawnArea(button));
    DrawThumb(page, button);
}

// ---- Progress bar ----

int64_t ProgressRange(const TSkinButton* b)
{
    return std::max<int64_t>(1, int64_t(b->progressMax) - b->progressMin);
}

void StoreProgressValue(TSkinButton* button, int value, bool force)
{
    if (!force && value == button->progressValue)
        return;
    button->progressValue = value;
    if (!button->showPercent) {
        button->caption.clear();
    } else if (value < 0) {
        button->caption = QStringLiteral("?");
    } else {
        const int clamped = ClampTo(value, button->progressMin, button->progressMax);
        const int64_t percent = std::clamp<int64_t>((int64_t(clamped) - button->progressMin) * 100 / ProgressRange(button), 0, 100);
        button->caption = QString::number(percent) + u'%';
    }
}

void DrawProgress(TSkin* page, TSkinButton* button)
{
    Bitmap24& work = *page->workBitmap;
    const int64_t range = ProgressRange(button);
    const int clamped = ClampTo(button->progressValue, button->progressMin, button->progressMax);
    const int f = int(std::clamp<int64_t>(((int64_t(clamped) - button->progressMin) * 100 + range - 1) / range, 0, 100));
    TRect fill = button->main.rect;
    const bool vertical = fill.width() < fill.height();
    const int r = (100 - f) * (vertical ? fill.height() : fill.width()) / 100;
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
    CopyBitmapRect(work, ToQRect(button->elementRect), *page->normalBitmap, button->elementRect.left, button->elementRect.top);
    const TSkinLook& fillLook = button->threshold < f ? page->overBitmap : page->downBitmap;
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
    DrawCentredLine(painter, page, button->caption, look, look.colour, area, area);
}

// ---- Swatch and tint ----

void DrawRainbow(Bitmap24& work, const TRect& area)
{
    const TRect r = area.intersected(TRect{0, 0, work.width(), work.height()});
    if (r.isEmpty())
        return;
    const double step = 768.0 / area.width();
    double running = 0;
    int segment = 0;
    for (int x = area.left; x < area.right; ++x) {
        const int e = std::clamp(int(std::lround(running)), 0, 255);
        uint32_t colour;
        switch (segment) {
        case 1: colour = MakeColour(0, e, 255 - e); break;
        case 2: colour = MakeColour(e, 255 - e, 0); break;
        default: colour = MakeColour(255 - e, 0, e); break;
        }
        if (x >= r.left && x < r.right)
            work.setColourAt(x, r.top, colour);
        running += step;
        if (running > 255) {
            running -= 255;
            ++segment;
        }
    }
    for (int y = r.top + 1; y < r.bottom; ++y)
        CopyBitmapRect(work, QRect(r.left, y, r.width(), 1), work, r.left, r.top);
}

void DrawSwatch(TSkin* page, TSkinButton* button)
{
    Bitmap24& work = *page->workBitmap;
    const TRect r = button->textRect.intersected(TRect{0, 0, work.width(), work.height()});
    if (button->rainbow) {
        DrawRainbow(work, button->textRect);
        return;
    }
    if (button->recolourWhite) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t* p = work.pixel(x, y);
                if (p[0] >= 230 && p[1] >= 230 && p[2] >= 230)
                    work.setColourAt(x, y, button->colour);
            }
        return;
    }
    if (button->colour == NO_COLOUR)
        return;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            work.setColourAt(x, y, button->colour);
}

} // namespace

QRect SliderDrawnArea(const TSkinButton* button)
{
    return ToQRect(button->thumb.rect) | ToQRect(SliderFill(nullptr, button));
}

namespace {

bool IsTintReference(const uint8_t* pixel, int threshold)
{
    return pixel[0] <= threshold && pixel[1] <= threshold && pixel[2] <= threshold;
}

// Runs of pixels in r whose colour-mask pixel lets the tint through.
const std::vector<TSkin::TintRun>& MaskedTintRuns(TSkin* page, const Bitmap24& mask, const TRect& r)
{
    auto [entry, added] = page->tintRuns.try_emplace({r.left, r.top, r.right, r.bottom});
    std::vector<TSkin::TintRun>& runs = entry->second;
    if (!added)
        return runs;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right;) {
            while (x < r.right && !IsTintReference(mask.pixel(x, y), kMaskTintThreshold))
                ++x;
            const int start = x;
            while (x < r.right && IsTintReference(mask.pixel(x, y), kMaskTintThreshold))
                ++x;
            if (x > start)
                runs.push_back({y, start, x});
        }
    }
    return runs;
}

} // namespace

namespace {

TintBlend BlendOf(const TSkinButton* button)
{
    const int a = button->tintAlpha >= 0 && button->tintAlpha <= 255 ? button->tintAlpha : 100;
    const int add[3] = {a * ColourBlue(button->colour), a * ColourGreen(button->colour), a * ColourRed(button->colour)};
    return TintBlend(add, 255 - a);
}

// The page's colour mask when it covers the work bitmap.
const Bitmap24* UsableMask(TSkin* page)
{
    const Bitmap24* mask = page->colorMaskBitmap.get();
    const Bitmap24& work = *page->workBitmap;
    return mask && mask->width() >= work.width() && mask->height() >= work.height() ? mask : nullptr;
}

TRect OnWork(const TSkin* page, const TRect& area)
{
    return area.intersected(TRect{0, 0, page->workBitmap->width(), page->workBitmap->height()});
}

} // namespace

void TintRect(TSkin* page, TSkinButton* button, const TRect& area)
{
    if (button->colour == NO_COLOUR)
        return;
    Bitmap24& work = *page->workBitmap;
    const TintBlend tint = BlendOf(button);
    const TRect r = OnWork(page, area);
    if (const Bitmap24* mask = UsableMask(page)) {
        for (const TSkin::TintRun& run : MaskedTintRuns(page, *mask, r)) {
            uint8_t* pixels = work.pixel(run.x0, run.y);
            tint.apply(pixels, pixels, run.x1 - run.x0, HasSlackAfter(work, work.pixel(run.x1, run.y)));
        }
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = work.pixel(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += 3)
            if (IsTintReference(p, kOwnTintThreshold))
                tint.apply(p, p, 1, false);
    }
}

namespace {

bool PlanFits(const TRetintPlan* plan, const TSkinLook& look, const TRect& area, const Bitmap24& work)
{
    return plan && plan->look == &look && plan->lookVersion == look.version() && plan->area == area &&
        plan->workStride == work.stride() && plan->workHeight == work.height();
}

std::unique_ptr<const TRetintPlan> NewRetintPlan(TSkin* page, TSkinButton* button, const TSkinLook& look,
                                                 const Bitmap24& mask, const TRect& area)
{
    const Bitmap24& work = *page->workBitmap;
    QPoint origin;
    const Bitmap24* from = look.areaSource(ToQRect(area), ToQRect(button->elementRect), origin);
    if (!from || !QRect(origin, QSize(from->width(), from->height())).contains(ToQRect(area)))
        return nullptr;
    auto plan = std::make_unique<TRetintPlan>();
    plan->look = &look;
    plan->lookVersion = look.version();
    plan->area = area;
    plan->workStride = work.stride();
    plan->workHeight = work.height();
    const std::vector<TSkin::TintRun>& runs = MaskedTintRuns(page, mask, area);
    plan->spans.reserve(runs.size());
    for (const TSkin::TintRun& run : runs) {
        const int count = run.x1 - run.x0;
        const uint8_t* pixels = work.pixel(run.x0, run.y);
        plan->spans.push_back({uint32_t(pixels - work.bits()), uint16_t(count), HasSlackAfter(work, pixels + 3 * count)});
        const uint8_t* source = from->pixel(run.x0 - origin.x(), run.y - origin.y());
        plan->lookPixels.insert(plan->lookPixels.end(), source, source + 3 * count);
    }
    plan->lookPixels.resize(plan->lookPixels.size() + 15);
    return plan;
}

} // namespace

bool RetintFromLook(TSkin* page, TSkinButton* button, const TSkinLook& look)
{
    const Bitmap24* mask = UsableMask(page);
    if (!mask)
        return false;
    Bitmap24& work = *page->workBitmap;
    const TRect area = OnWork(page, button->main.rect);
    if (!PlanFits(button->retintPlan.get(), look, area, work))
        button->retintPlan = NewRetintPlan(page, button, look, *mask, area);
    const TRetintPlan* plan = button->retintPlan.get();
    if (!plan)
        return false;
    // The key's rows lie far apart in the work bitmap: all of them are asked
    // for at once rather than each waited for in turn.
    uintptr_t asked = 0; // the last line asked for: a row's spans mostly share theirs
    for (const TRetintPlan::Span& span : plan->spans) {
        const uint8_t* first = work.bits() + span.offset;
        const uint8_t* last = first + size_t(span.pixels) * 3 + 15;
        for (const uint8_t* at : {first, last})
            if (const uintptr_t line = reinterpret_cast<uintptr_t>(at) >> 6; line != asked) {
                __builtin_prefetch(at, 1);
                asked = line;
            }
    }
    const uint8_t* source = plan->lookPixels.data();
    const TintBlend tint = BlendOf(button);
    for (const TRetintPlan::Span& span : plan->spans) {
        uint8_t* pixels = work.bits() + span.offset;
        if (button->colour == NO_COLOUR)
            std::memcpy(pixels, source, size_t(span.pixels) * 3);
        else
            tint.apply(pixels, source, span.pixels, span.slack); // the packed pixels always have slack
        source += size_t(span.pixels) * 3;
    }
    return true;
}

bool UpdateKindParts(TSkin* page, TSkinButton* button, int x, int y, bool down, bool foreground)
{
    if (button->kind == KIND_SLIDER)
        return UpdateSlider(page, button, x, y, down, foreground);
    bool changed = false;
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
    return false;
}

void MakeColourSwatch(TSkin* page, const QString& name, bool recolourWhite)
{
    if (TSkinButton* button = FindButton(page, name)) {
        button->kind = KIND_SWATCH;
        button->recolourWhite = recolourWhite;
    }
}

// Alpha keeps its low byte; a negative alpha stays "not given" (weight 100).
static int StoredAlpha(int alpha)
{
    return alpha >= 0 ? (alpha & 0xFF) : -1;
}

void SetButtonColour(TSkin* page, const QString& name, uint32_t colour, int tintAlpha, bool flush)
{
    SetButtonColour(page, FindButton(page, name), colour, tintAlpha, flush);
}

void SetButtonColour(TSkin* page, TSkinButton* button, uint32_t colour, int tintAlpha, bool flush)
{
    if (!button)
        return;
    const int alpha = StoredAlpha(tintAlpha);
    const bool differs = button->colour != colour || button->tintAlpha != alpha || button->rainbow;
    button->colour = colour;
    button->rainbow = 0;
    button->tintAlpha = alpha;
    if (button->kind != KIND_TINT || differs)
        DrawButton(page, button);
    if (flush)
        FlushImage(page, false);
}

void SetButtonRainbow(TSkin* page, const QString& name, bool rainbow)
{
    TSkinButton* button = FindButton(page, name);
    if (!button || bool(button->rainbow) == rainbow)
        return;
    button->rainbow = rainbow;
    Redraw(page, button);
}

void MakeTint(TSkin* page, const QString& name, int tintAlpha)
{
    if (TSkinButton* button = FindButton(page, name)) {
        button->kind = KIND_TINT;
        button->tintAlpha = StoredAlpha(tintAlpha);
    }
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
    button->valueBox = button->upPart = button->downPart = TSkinPart{button->main.rect};
    TRect& box = button->valueBox.rect;
    if (button->textRect.width() == button->elementRect.width()) {
        box.right -= kSpinArrowWidth;
        button->textRect = box;
    } else {
        box.right = button->textRect.right;
    }
    button->upPart.rect.left = button->downPart.rect.left = box.right;
    button->upPart.rect.bottom -= button->upPart.rect.height() / 2;
    button->downPart.rect.top = button->upPart.rect.bottom;
    button->align = 0;
    StoreSpinValue(button, value, prefix);
}

void SetSpinValue(TSkin* page, const QString& name, int value, const QString& prefix)
{
    if (TSkinButton* button = FindKind(page, name, KIND_SPIN)) {
        StoreSpinValue(button, value, prefix);
        Redraw(page, button);
    }
}

void MakeSlider(TSkin* page, const QString& name, const TSliderOptions& options)
{
    TSkinButton* button = FindButton(page, name);
    if (!button)
        return;
    button->kind = KIND_SLIDER;
    const TRect& r = button->main.rect;
    const bool wide = r.width() >= r.height();
    button->arrowIndex = wide ? (options.thumbSide == 0 ? 0 : 1) : (options.thumbSide == 0 ? 2 : 3);
    button->vertical = r.width() < r.height();
    const Bitmap24* picture = page->arrowBitmaps[button->arrowIndex * 2].get();
    button->hasThumb = options.hasThumb && picture && picture->width() <= r.width() && picture->height() <= r.height();
    button->track = TSkinPart{r};
    button->thumb = TSkinPart{};
    button->fillInset = options.fillInset;
    button->sliderReversed = options.reversed;
    button->showThumbWhenInactive = options.showThumbWhenInactive;
    button->sliderMin = options.minimum;
    button->sliderMax = options.maximum;
    StoreSliderValue(page, button, options.value);
}

void SetSliderValue(TSkin* page, const QString& name, int value)
{
    if (TSkinButton* button = FindKind(page, name, KIND_SLIDER)) {
        StoreSliderValue(page, button, value);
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
    StoreProgressValue(button, options.value, true);
}

void SetProgressRange(TSkin* page, const QString& name, int minimum, int maximum, int value)
{
    if (TSkinButton* button = FindKind(page, name, KIND_PROGRESS)) {
        button->progressMin = minimum;
        button->progressMax = maximum;
        StoreProgressValue(button, value, true);
        Redraw(page, button);
    }
}

void SetProgressValue(TSkin* page, const QString& name, int value)
{
    TSkinButton* button = FindKind(page, name, KIND_PROGRESS);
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
    button->picturePath = path;
    if (!picture) {
        CopyBitmapRect(*page->workBitmap, ToQRect(dest), *page->normalBitmap, dest.left, dest.top);
        FlushImage(page, true);
        return;
    }
    TRect source = button->sourceRect;
    if (source.isEmpty() || source.left >= dest.width() || source.top >= dest.height())
        source = {0, 0, dest.width(), dest.height()};
    if (picture->width() < dest.width())
        dest.right = dest.left + picture->width();
    if (picture->height() < dest.height())
        dest.bottom = dest.top + picture->height();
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
