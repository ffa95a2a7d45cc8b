// The Tab order of a skinned window: every element a click could press, on
// every page shown in the window, and the window's own edit boxes and lists.
// An edit box or list laid over an element takes that element's place.
#include "skin/SkinFocusInternal.h"
#include "skin/SkinImage.h"

#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <numeric>

namespace {

// Holds either an element with its image or a widget, never both. The name is what a page's
// tabOrder is matched against, so a widget laid over an element is placed by that element's name.
struct Stop {
    TFocusStop stop;
    const TSkin* page = nullptr; // whose order places it; null: the window's reading order
    QString name;                // the element whose place it takes
    QRect rect;                  // in the window
};

bool CanTakeFocus(const TSkinButton* b)
{
    return b->visible && b->isActive() && b->kind != KIND_PROGRESS && b->kind != KIND_PICTURE &&
        !b->main.rect.isEmpty();
}

QRect InWindow(const TSkinImage* image, const QWidget* window, const TRect& r)
{
    // TRect has exclusive right and bottom edges, QRect inclusive ones; going through the size
    // avoids an error of one. Left 10 and right 30 give a width of 20 and a QRect whose right() is
    // 29.
    return QRect(image->mapTo(window, QPoint(r.left, r.top)), QSize(r.width(), r.height()));
}

bool IsOwnWidget(const QWidget* w, const QWidget* window)
{
    // Skin images are left out because their elements become stops one by one, and a widget with a
    // focus proxy because it hands the focus on to another widget.
    return w->window() == window && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy() && !qobject_cast<const QScrollBar*>(w) && !qobject_cast<const TSkinImage*>(w);
}

bool Inside(const QWidget* w, const QWidget* ancestor)
{
    // A widget counts as inside itself, so the caller has to rule out that case.
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// Rows of rectangles that share their middle, top to bottom; left to right in a row.
std::vector<size_t> ReadingOrder(const std::vector<QRect>& rects)
{
    // Sorts indices rather than rectangles, so the result can be used to look up whatever the
    // caller keeps in parallel.
    std::vector<size_t> byTop(rects.size());
    std::iota(byTop.begin(), byTop.end(), size_t(0));
    std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) {
        return rects[a].top() != rects[b].top() ? rects[a].top() < rects[b].top() : rects[a].left() < rects[b].left();
    });
    // Both middles must lie within the other rectangle. A list at 0..199 and a button at 0..19
    // share no row: the list's middle, 99, is outside the button.
    const auto sameRow = [&](const QRect& a, const QRect& b) {
        const int ca = a.center().y(), cb = b.center().y();
        return ca >= b.top() && ca <= b.bottom() && cb >= a.top() && cb <= a.bottom();
    };
    std::vector<size_t> order;
    for (size_t i = 0; i < byTop.size();) {
        size_t end = i + 1;
        // Compares with the first rectangle of the row, not the previous one, so a staircase of
        // slightly lower rectangles cannot chain into a single row.
        while (end < byTop.size() && sameRow(rects[byTop[i]], rects[byTop[end]]))
            ++end;
        std::stable_sort(byTop.begin() + long(i), byTop.begin() + long(end),
                         [&](size_t a, size_t b) { return rects[a].left() < rects[b].left(); });
        order.insert(order.end(), byTop.begin() + long(i), byTop.begin() + long(end));
        i = end;
    }
    return order;
}

// The smallest element under a window point, on any of the pages.
std::pair<TSkinImage*, TSkinButton*> ElementAt(const std::vector<TSkinImage*>& images, const QWidget* window, QPoint p)
{
    std::pair<TSkinImage*, TSkinButton*> best{nullptr, nullptr};
    qint64 bestArea = 0;
    // Relies on each image having a page, which CollectStops checks before it fills the list.
    for (TSkinImage* image : images)
        for (const auto& b : image->page()->buttons) {
            const QRect r = InWindow(image, window, b->elementRect);
            const qint64 area = qint64(r.width()) * r.height();
            if (r.contains(p) && (!best.second || area < bestArea)) {
                best = {image, b.get()};
                bestArea = area;
            }
        }
    return best;
}

std::vector<Stop> CollectStops(QWidget* window)
{
    std::vector<TSkinImage*> images;
    // findChildren also descends into child windows such as dialogs; the window() test keeps their
    // pages out.
    for (TSkinImage* image : window->findChildren<TSkinImage*>())
        if (image->page() && image->window() == window && image->isVisibleTo(window) && !image->page()->access.graphic)
            images.push_back(image);
    std::vector<QWidget*> widgets;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (IsOwnWidget(w, window))
            widgets.push_back(w);

    std::vector<Stop> stops;
    for (TSkinImage* image : images)
        for (const auto& b : image->page()->buttons) {
            if (!CanTakeFocus(b.get()))
                continue;
            // Only the centre is probed below: a partly covered element remains a stop while its
            // centre is free.
            const QRect r = InWindow(image, window, b->main.rect);
            // Only what a click there would reach: not under another page or a widget.
            if (window->childAt(r.center()) != image)
                continue;
            stops.push_back({{image, b.get(), nullptr}, image->page(), b->name, r});
        }
    for (QWidget* w : widgets) {
        if (std::any_of(widgets.begin(), widgets.end(), [w](QWidget* o) { return o != w && Inside(w, o); }))
            continue; // a part of another stop
        const QRect r(w->mapTo(window, QPoint()), w->size());
        // With an element beneath, the widget takes over its page, name and rectangle and so
        // follows that page's order. Without one it has no page and is placed by its own
        // rectangle.
        const auto [image, under] = ElementAt(images, window, r.center());
        if (under)
            stops.push_back({{nullptr, nullptr, w}, image->page(), under->name, InWindow(image, window, under->elementRect)});
        else
            stops.push_back({{nullptr, nullptr, w}, nullptr, QString(), r});
    }
    return stops;
}

} // namespace

std::vector<TFocusStop> FocusOrder(QWidget* window)
{
    if (!window)
        return {};
    const std::vector<Stop> stops = CollectStops(window);
    // A page that gives its order is one block, placed where its stops lie together.
    struct Item {
        QRect rect;
        const TSkin* block = nullptr;
        // Index into stops, read only for an item that is no block; a block gathers its members
        // again from its page.
        size_t stop = 0;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < stops.size(); ++i) {
        const TSkin* page = stops[i].page;
        if (!page || page->access.tabOrder.isEmpty()) {
            items.push_back({stops[i].rect, nullptr, i});
            continue;
        }
        // One item per page with its own order: the first stop creates it, later ones widen its
        // rectangle.
        auto block = std::find_if(items.begin(), items.end(), [page](const Item& it) { return it.block == page; });
        if (block == items.end())
            items.push_back({stops[i].rect, page, i});
        else
            block->rect |= stops[i].rect;
    }
    std::vector<QRect> rects;
    for (const Item& it : items)
        rects.push_back(it.rect);

    std::vector<TFocusStop> order;
    // The indices refer to items, as rects was filled in the same order. A block is written out
    // whole, so no other stop comes between its members, even one lying inside its rectangle.
    for (size_t at : ReadingOrder(rects)) {
        const Item& item = items[at];
        if (!item.block) {
            order.push_back(stops[item.stop].stop);
            continue;
        }
        std::vector<size_t> members;
        std::vector<QRect> memberRects;
        for (size_t i = 0; i < stops.size(); ++i)
            if (stops[i].page == item.block) {
                members.push_back(i);
                memberRects.push_back(stops[i].rect);
            }
        const std::vector<size_t> reading = ReadingOrder(memberRects);
        // The inverse of reading: a reading order of 2, 0, 1 gives member 0 rank 1, member 1 rank
        // 2 and member 2 rank 0.
        std::vector<size_t> rank(members.size());
        for (size_t r = 0; r < reading.size(); ++r)
            rank[reading[r]] = r;
        const QStringList& given = item.block->access.tabOrder;
        std::vector<size_t> sorted(members.size());
        std::iota(sorted.begin(), sorted.end(), size_t(0));
        std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
            auto place = [&](size_t m) {
                // Names missing from the list share the place after the last one and fall back to
                // reading order. With "OK", "Exit" given, "Exit" gets place 1 and an unlisted
                // element place 2. Stops with the same name are also told apart by rank.
                const qsizetype named = given.indexOf(stops[members[m]].name);
                return std::pair<qsizetype, size_t>(named < 0 ? given.size() : named, rank[m]);
            };
            return place(a) < place(b);
        });
        for (size_t m : sorted)
            order.push_back(stops[members[m]].stop);
    }
    return order;
}
