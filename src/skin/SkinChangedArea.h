#pragma once
// The part of a page's work bitmap drawn since it was last shown. A live
// picture draws dozens of elements between two showings; adding each one's
// rectangle to a region rebuilds the region every time, so rectangles are
// gathered and made into a region in one sweep when it is asked for.
#include <QRect>
#include <QRegion>
#include <vector>

// Builds the region covered by rectangles in one pass: rows of rectangles from
// top to bottom, each row's spans merged where they overlap or touch. Its
// buffers are kept between calls, as a live picture asks twenty times a second.
class TRegionSweep {
public:
    QRegion regionOf(const std::vector<QRect>& rects);

private:
    struct Span {
        int left, right; // right is one past the last column
        bool operator==(const Span&) const = default;
    };
    void spansOfActive();

    std::vector<QRect> byTop_, active_, out_;
    std::vector<int> edges_;
    std::vector<Span> spans_, previous_;
};

class TSkinChangedArea {
public:
    void add(const QRect& rect);
    bool isEmpty() const { return gathered_.empty() && joined_.isEmpty(); }
    // The whole area, which is left empty.
    QRegion take();

private:
    QRegion joined_;
    std::vector<QRect> gathered_;
    TRegionSweep sweep_;
};

// The region covered by rects, laid out as TRegionSweep lays it out.
QRegion RegionOfRects(const std::vector<QRect>& rects);
