#include "skin/SkinChangedArea.h"

#include <algorithm>
#include <span>

namespace {

// Joined in halves: each region union then costs what the two halves hold,
// not what everything joined so far holds.
QRegion Union(std::span<const QRect> rects)
{
    if (rects.size() == 1)
        return QRegion(rects.front());
    const size_t half = rects.size() / 2;
    return Union(rects.first(half)).united(Union(rects.subspan(half)));
}

// Gathered rectangles beyond this are joined, so a page drawn often without
// being shown keeps a region, not an ever longer list.
constexpr size_t kGatheredLimit = 256;

} // namespace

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
        // In reading order, neighbours meet early and the halves stay small.
        std::sort(gathered_.begin(), gathered_.end(), [](const QRect& a, const QRect& b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        area = area.united(Union(gathered_));
        gathered_.clear();
    }
    return area;
}
