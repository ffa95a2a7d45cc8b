// The colour kinds: swatch (a plain, rainbow or recoloured fill) and tint
// (the page's own pixels blended towards a colour through its colour mask).
#include "skin/SkinKinds.h"

#include "image/PixelBlend.h"
#include "skin/SkinKindsInternal.h"

#include <cmath>
#include <cstring>

using namespace skin_kinds;

namespace {

// A tint recolours pixels this dark in the colour mask, or in the picture itself without one.
constexpr int kMaskTintThreshold = 10;
constexpr int kOwnTintThreshold = 50;

// Sweeps red to blue, blue to green and green to red over the width of the unclipped area. Columns
// cut off by the bitmap's edge are still counted, so clipping does not shift the visible colours.
void DrawRainbow(Bitmap24& work, const TRect& area)
{
    const TRect r = area.intersected(TRect{0, 0, work.width(), work.height()});
    if (r.isEmpty())
        return;
    // At width 100 the step is 7.68: column 33 stands at 253.44 in the first segment, then column
    // 34 passes 255 and begins the second at 6.12.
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
    // The top visible row must be finished by now, because the rows below are copies of it.
    for (int y = r.top + 1; y < r.bottom; ++y)
        CopyBitmapRect(work, QRect(r.left, y, r.width(), 1), work, r.left, r.top);
}

} // namespace

// Rainbow wins over recolourWhite, which wins over the plain fill. A plain swatch with NO_COLOUR
// leaves the work bitmap as it is.
void skin_kinds::DrawSwatch(TSkin* page, TSkinButton* button)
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
                // One channel below 230 is enough to keep a pixel: 240, 240, 229 stays, 230, 230,
                // 230 is recoloured.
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


namespace {

// The limit itself still counts as dark. With threshold 10, a pixel of 10, 10, 10 passes and one
// of 11, 0, 0 does not.
bool IsTintReference(const uint8_t* pixel, int threshold)
{
    return pixel[0] <= threshold && pixel[1] <= threshold && pixel[2] <= threshold;
}

// Runs of pixels in r whose colour-mask pixel lets the tint through.
const std::vector<TSkin::TintRun>& MaskedTintRuns(TSkin* page, const Bitmap24& mask, const TRect& r)
{
    // The key is the rectangle alone, so one seen before gets its stored runs without another look
    // at the mask, even if that list is empty.
    auto [entry, added] = page->tintRuns.try_emplace({r.left, r.top, r.right, r.bottom});
    std::vector<TSkin::TintRun>& runs = entry->second;
    if (!added)
        return runs;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right;) {
            while (x < r.right && !IsTintReference(mask.pixel(x, y), kMaskTintThreshold))
                ++x;
            // A run is half open: dark mask columns 4 to 6 give start 4 and end 7. A row that ends
            // in light pixels leaves start equal to x, which adds nothing.
            const int start = x;
            while (x < r.right && IsTintReference(mask.pixel(x, y), kMaskTintThreshold))
                ++x;
            if (x > start)
                runs.push_back({y, start, x});
        }
    }
    return runs;
}

// Splits a weight of 255 between the colour and the pixel beneath. Alpha 100 with a blue part of
// 200 adds 20000 and leaves the pixel a weight of 155; an alpha outside 0 to 255 counts as 100.
TintBlend BlendOf(const TSkinButton* button)
{
    const int a = button->tintAlpha >= 0 && button->tintAlpha <= 255 ? button->tintAlpha : 100;
    const int add[3] = {a * ColourBlue(button->colour), a * ColourGreen(button->colour), a * ColourRed(button->colour)};
    return TintBlend(add, 255 - a);
}

// The page's colour mask when it covers the work bitmap.
const Bitmap24* UsableMask(TSkin* page)
{
    // The mask is read at work bitmap coordinates, so one that is narrower or lower would be read
    // past its edge. It is then treated like no mask at all.
    const Bitmap24* mask = page->colorMaskBitmap.get();
    const Bitmap24& work = *page->workBitmap;
    return mask && mask->width() >= work.width() && mask->height() >= work.height() ? mask : nullptr;
}

TRect OnWork(const TSkin* page, const TRect& area)
{
    return area.intersected(TRect{0, 0, page->workBitmap->width(), page->workBitmap->height()});
}

} // namespace

// Blends the work pixels in place, so the page's own pixels must be back in the area before a
// masked tint is applied again, or the colours add up.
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
    // Without a mask each pixel is tested just before it is overwritten, so its own untinted value
    // decides.
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = work.pixel(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += 3)
            if (IsTintReference(p, kOwnTintThreshold))
                tint.apply(p, p, 1, false);
    }
}

namespace {

// A plan stores byte offsets into the work bitmap and copies of look pixels. Another stride or
// height makes the offsets wrong; another look or version makes the copies stale.
bool PlanFits(const TRetintPlan* plan, const TSkinLook& look, const TRect& area, const Bitmap24& work)
{
    return plan && plan->look == &look && plan->lookVersion == look.version() && plan->area == area &&
        plan->workStride == work.stride() && plan->workHeight == work.height();
}

// Packs the look's pixels for the masked runs back to back, in run order. Runs of 4 and 6 pixels
// take bytes 0 to 11 and 12 to 29.
std::unique_ptr<const TRetintPlan> NewRetintPlan(TSkin* page, TSkinButton* button, const TSkinLook& look,
                                                 const Bitmap24& mask, const TRect& area)
{
    const Bitmap24& work = *page->workBitmap;
    QPoint origin;
    const Bitmap24* from = look.areaSource(ToQRect(area), ToQRect(button->elementRect), origin);
    // The copying below does not clip, so the source bitmap, placed at its origin, must hold the
    // whole area.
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
        // An offset from the start of the bits, not a pointer, is kept, so the plan does not
        // depend on the buffer's address.
        plan->spans.push_back({uint32_t(pixels - work.bits()), uint16_t(count), HasSlackAfter(work, pixels + 3 * count)});
        const uint8_t* source = from->pixel(run.x0 - origin.x(), run.y - origin.y());
        plan->lookPixels.insert(plan->lookPixels.end(), source, source + 3 * count);
    }
    // Spare bytes behind the last span give it the same slack that earlier spans get from the
    // pixels packed after them.
    plan->lookPixels.resize(plan->lookPixels.size() + 15);
    return plan;
}

} // namespace

// Blends from stored look pixels instead of the work bitmap, so repeated calls do not add up as
// they would in TintRect. False means nothing was drawn and the caller has to draw the button
// another way.
bool RetintFromLook(TSkin* page, TSkinButton* button, const TSkinLook& look)
{
    const Bitmap24* mask = UsableMask(page);
    if (!mask)
        return false;
    Bitmap24& work = *page->workBitmap;
    const TRect area = OnWork(page, button->main.rect);
    // A failed build stores null here, so the next call tries again.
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
    // Spans must be visited in the order they were packed, as source just moves on by each span's
    // length.
    for (const TRetintPlan::Span& span : plan->spans) {
        uint8_t* pixels = work.bits() + span.offset;
        // With no colour the bare look pixels go back, which takes an earlier tint off.
        if (button->colour == NO_COLOUR)
            std::memcpy(pixels, source, size_t(span.pixels) * 3);
        else
            tint.apply(pixels, source, span.pixels, span.slack); // the packed pixels always have slack
        source += size_t(span.pixels) * 3;
    }
    return true;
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
    // 300 is stored as 44 and -5 as -1, which BlendOf later reads as 100.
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
    // Compared before the fields are overwritten, and with the stored form of alpha, so 300
    // matches an earlier 44. A rainbow counts as a difference because a set colour ends it.
    const bool differs = button->colour != colour || button->tintAlpha != alpha || button->rainbow;
    button->colour = colour;
    button->rainbow = 0;
    button->tintAlpha = alpha;
    // An unchanged tint is not drawn again; other kinds are drawn on each call.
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

// Sets kind and weight without drawing; the new look appears at the next draw.
void MakeTint(TSkin* page, const QString& name, int tintAlpha)
{
    if (TSkinButton* button = FindButton(page, name)) {
        button->kind = KIND_TINT;
        button->tintAlpha = StoredAlpha(tintAlpha);
    }
}
