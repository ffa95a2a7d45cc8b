#pragma once
// The part of a page's work bitmap drawn since it was last shown. A live
// picture draws dozens of elements between two showings; adding each one's
// rectangle to a region would rebuild the region every time, so rectangles are
// gathered and joined into a region only when it is asked for.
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
