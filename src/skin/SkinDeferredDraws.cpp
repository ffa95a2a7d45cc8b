/*
 * Holds back element draws on pages made between a begin and an end call, then draws each such
 * page in one go. NoteNewPage lists a page while deferring, DeferDraw makes the drawing code skip
 * its elements, and EndDeferredDraws empties the list and refreshes the pages. An event filter on
 * the application also ends the deferral at a Show event. Listed pages are not owned, so
 * ForgetPage has to run before one is deleted.
 */
#include "skin/SkinDeferredDraws.h"

#include "skin/SkinInternal.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <vector>

namespace {

struct DeferredPage {
    TSkin* page;
    std::vector<TSkinButton*> hidden; // drawn hidden while deferred
};

// A window shown before the deferral ends would show undrawn pages.
class EndBeforeShowing : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            EndDeferredDraws();
        // False lets the event go on to its window.
        return false;
    }
};

EndBeforeShowing showWatch; // watching while deferring
bool deferring = false;
std::vector<DeferredPage> deferred;

DeferredPage* Find(const TSkin* page)
{
    const auto it = std::find_if(deferred.begin(), deferred.end(), [page](const DeferredPage& d) { return d.page == page; });
    return it == deferred.end() ? nullptr : &*it;
}

bool StillOnPage(const TSkin* page, const TSkinButton* button)
{
    return std::any_of(page->buttons.begin(), page->buttons.end(), [button](const auto& b) { return b.get() == button; });
}

} // namespace

void BeginDeferredDraws()
{
    if (!deferring && qApp)
        qApp->installEventFilter(&showWatch);
    deferring = true;
}

void EndDeferredDraws()
{
    if (deferring && qApp)
        qApp->removeEventFilter(&showWatch);
    deferring = false;
    // Taken out first: the draws below must not find their pages deferred.
    const std::vector<DeferredPage> pages = std::move(deferred);
    deferred.clear();
    for (const DeferredPage& d : pages) {
        // A noted element may have been removed or shown again since, so its pointer is looked up
        // on the page before it is read.
        for (TSkinButton* button : d.hidden)
            if (StillOnPage(d.page, button) && !button->visible)
                DrawHiddenButton(d.page, button);
        RefreshButtons(d.page, QString(), false);
    }
}

void NoteNewPage(TSkin* page)
{
    if (deferring)
        deferred.push_back({page, {}});
}

void ForgetPage(const TSkin* page)
{
    std::erase_if(deferred, [page](const DeferredPage& d) { return d.page == page; });
}

bool DeferDraw(TSkin* page, TSkinButton* button, bool hidden)
{
    // Pages made before the deferral are not listed, so their elements are drawn at once.
    DeferredPage* d = Find(page);
    if (!d)
        return false;
    if (hidden && std::find(d->hidden.begin(), d->hidden.end(), button) == d->hidden.end())
        d->hidden.push_back(button);
    return true;
}
