#include "skin/SkinChangedArea.h"

#include <algorithm>

namespace {

// Gathered rectangles beyond this are joined, so a page drawn often without
// being shown keeps a region, not an ever longer list.
constexpr size_t kGatheredLimit = 512;

} // namespace

QRegion TRegionSweep::regionOf(const std::vector<QRect>& rects)
{
    byTop_.clear();
    edges_.clear();
    for (const QRect& r : rects) {
        if (r.isEmpty())
            continue;
        byTop_.push_back(r);
        edges_.push_back(r.top());
        edges_.push_back(r.bottom() + 1);
    }
    std::sort(byTop_.begin(), byTop_.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());

    active_.clear();
    out_.clear();
    previous_.clear();
    size_t next = 0; // the first rectangle of byTop_ not yet active
    int previousBottom = 0;
    size_t previousFirst = 0; // where the previous row's rectangles start in out_
    for (size_t i = 0; i + 1 < edges_.size(); ++i) {
        const int top = edges_[i], bottom = edges_[i + 1];
        // No edge lies inside a row: the active rectangles cover all of it.
        std::erase_if(active_, [top](const QRect& r) { return r.bottom() < top; });
        for (; next < byTop_.size() && byTop_[next].top() <= top; ++next)
            active_.push_back(byTop_[next]);
        spansOfActive();
        if (spans_.empty())
            continue;
        // A row just below one with the same spans only makes that one taller.
        if (!out_.empty() && previousBottom == top && spans_ == previous_) {
            for (size_t k = previousFirst; k < out_.size(); ++k)
                out_[k].setBottom(bottom - 1);
        } else {
            previousFirst = out_.size();
            for (const Span& s : spans_)
                out_.push_back(QRect(QPoint(s.left, top), QPoint(s.right - 1, bottom - 1)));
            previous_.swap(spans_);
        }
        previousBottom = bottom;
    }
    QRegion region;
    if (!out_.empty())
        region.setRects(out_.data(), int(out_.size()));
    return region;
}

void TRegionSweep::spansOfActive()
{
    spans_.clear();
    for (const QRect& r : active_)
        spans_.push_back({r.left(), r.right() + 1});
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    size_t merged = 0;
    for (const Span& s : spans_) {
        if (merged > 0 && s.left <= spans_[merged - 1].right)
            spans_[merged - 1].right = std::max(spans_[merged - 1].right, s.right);
        else
            spans_[merged++] = s;
    }
    spans_.resize(merged);
}

QRegion RegionOfRects(const std::vector<QRect>& rects)
{
    return TRegionSweep().regionOf(rects);
}

void TSkinChangedArea::add(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    gathered_.push_back(rect);
    if (gathered_.size() >= kGatheredLimit)
        joined_ = take();
}

QRegion TSkinChangedArea::take()
{
    QRegion area = std::move(joined_);
    joined_ = QRegion();
    if (!gathered_.empty()) {
        const QRegion swept = sweep_.regionOf(gathered_);
        area = area.isEmpty() ? swept : area.united(swept);
        gathered_.clear();
    }
    return area;
}
