#pragma once
// The part of a page's work bitmap drawn since it was last shown. A live
// picture draws dozens of elements between two showings; adding each one's
// rectangle to a region rebuilds the region every time, so rectangles are
// gathered and made into a region in one sweep when it is asked for.
#include <QRect>
#include <QRegion>
#include <vector>

class TSkinChangedArea {
public:
    void add(const QRect& rect);
    bool isEmpty() const { return gathered_.empty() && joined_.isEmpty(); }
    // The whole area, which is left empty.
    QRegion take();

private:
    QRegion joined_;
    std::vector<QRect> gathered_;
};

// The region covered by rects, built in one pass: rows of rectangles from top
// to bottom, each row's spans merged where they overlap or touch.
QRegion RegionOfRects(const std::vector<QRect>& rects);
