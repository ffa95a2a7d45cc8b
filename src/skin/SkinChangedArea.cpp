#include "skin/SkinChangedArea.h"

#include <algorithm>

namespace {

// Gathered rectangles beyond this are joined, so a page drawn often without
// being shown keeps a region, not an ever longer list.
constexpr size_t kGatheredLimit = 512;

struct Span {
    int left, right; // right is one past the last column
    bool operator==(const Span&) const = default;
};

// The merged spans of the rectangles that cover the row band [top, bottom).
void SpansOfBand(const std::vector<QRect>& rects, int top, int bottom, std::vector<Span>& spans)
{
    spans.clear();
    for (const QRect& r : rects)
        if (r.top() <= top && r.bottom() + 1 >= bottom)
            spans.push_back({r.left(), r.right() + 1});
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    size_t merged = 0;
    for (const Span& s : spans) {
        if (merged > 0 && s.left <= spans[merged - 1].right)
            spans[merged - 1].right = std::max(spans[merged - 1].right, s.right);
        else
            spans[merged++] = s;
    }
    spans.resize(merged);
}

} // namespace

QRegion RegionOfRects(const std::vector<QRect>& rects)
{
    std::vector<int> edges;
    edges.reserve(rects.size() * 2);
    for (const QRect& r : rects) {
        if (r.isEmpty())
            continue;
        edges.push_back(r.top());
        edges.push_back(r.bottom() + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<QRect> out;
    std::vector<Span> spans, previous;
    int previousBottom = 0;
    size_t previousFirst = 0; // where the previous row's rectangles start in out
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int top = edges[i], bottom = edges[i + 1];
        SpansOfBand(rects, top, bottom, spans);
        if (spans.empty())
            continue;
        // A row just below one with the same spans only makes that one taller.
        if (!out.empty() && previousBottom == top && spans == previous) {
            for (size_t k = previousFirst; k < out.size(); ++k)
                out[k].setBottom(bottom - 1);
        } else {
            previousFirst = out.size();
            for (const Span& s : spans)
                out.push_back(QRect(QPoint(s.left, top), QPoint(s.right - 1, bottom - 1)));
            previous.swap(spans);
        }
        previousBottom = bottom;
    }
    QRegion region;
    if (!out.empty())
        region.setRects(out.data(), int(out.size()));
    return region;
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
        area = area.isEmpty() ? RegionOfRects(gathered_) : area.united(RegionOfRects(gathered_));
        gathered_.clear();
    }
    return area;
}
