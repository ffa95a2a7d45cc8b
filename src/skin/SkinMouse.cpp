// The mouse on a skin page: the state machine of parts and elements, clicks,
// window dragging, rubber-band selection, cursor, balloon hints and the
// mouse-leave timer.
#include "skin/BalloonHint.h"
#include "skin/Skin.h"
#include "skin/SkinImage.h"
#include "skin/SkinInternal.h"
#include "util/ProcessState.h"
#include "util/WindowMessages.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <climits>

namespace {

// A position stored on the page takes precedence over the live cursor. Both are screen
// coordinates, as dragOrigin is, so drag distances can be taken by plain subtraction.
QPoint CursorScreenPos(const TSkin* page)
{
    return page->eventScreenPos ? *page->eventScreenPos : QCursor::pos();
}

// Whether the point lies on the element or on one of its own parts.
bool PointOnElement(const TSkinButton* button, int x, int y)
{
    if (HitTest(button, button->main, x, y))
        return true;
    if (button->kind == KIND_SPIN)
        for (const TSkinPart* part : {&button->valueBox, &button->upPart, &button->downPart})
            if (HitTest(button, *part, x, y))
                return true;
    if (button->kind == KIND_SLIDER)
        return HitTest(button, button->thumb, x, y) || HitTest(button, button->track, x, y);
    return false;
}

// A partner (a label, an icon) linked to take clicks for an element hands
// the pointer on to that element.
TSkinButton* ElementOfPartner(const TSkin* page, TSkinButton* partner, int x, int y)
{
    // The link may be held as a pointer or only as a name. An element takes over only if it is
    // visible, active and under the same point itself; otherwise the partner keeps the pointer.
    for (const auto& b : page->buttons)
        if (b->linkedAreaClicks && (b->linked == partner || b->linkedName == partner->name) && b->visible &&
            b->isActive() && !b->passThrough && HitTest(b.get(), b->main, x, y))
            return b.get();
    return partner;
}

// The result is returned and also kept in button->changed, because MouseUpdate draws in a second
// pass and must still know then which elements changed.
bool UpdateButton(TSkin* page, TSkinButton* button, int x, int y, bool down, bool foreground)
{
    bool changed = UpdatePart(button, button->main, x, y, down, foreground, false);
    if (button->kind == KIND_SPIN || button->kind == KIND_SLIDER)
        changed |= UpdateKindParts(page, button, x, y, down, foreground);
    button->changed = changed;
    return changed;
}

void SetPageCursor(TSkin* page, bool hand)
{
    if (!page->image)
        return;
    const Qt::CursorShape shape = hand ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (page->image->cursor().shape() != shape)
        page->image->setCursor(shape);
}

void SetCursorFor(TSkin* page, const TSkinButton* button)
{
    SetPageCursor(page, button->visible && button->isActive() && (button->main.hover || button->main.pressed));
}

// Used after a pass over all elements, when any of them may have gained or lost a flag;
// SetCursorFor looks only at the element that holds the capture.
void SetCursorForNone(TSkin* page)
{
    bool hot = false;
    for (const auto& b : page->buttons)
        hot = hot || (b->visible && b->isActive() && b->main.anyFlag());
    SetPageCursor(page, hot);
}

// Only a plain hover earns a balloon; pressing or clicking the element cancels one that is
// showing. An element's own hint comes first, and a cut-off caption is shown in full only when
// hintOn is not set.
void DecideHint(TSkin* page, const TSkinButton* button)
{
    TBalloonHint& balloon = SkinBalloonHint();
    const TSkinPart& m = button->main;
    const bool wanted = m.hover && !m.pressed && !m.held && !m.clicked &&
        (button->hintOn || (button->fullTextHint && button->truncated));
    if (!wanted) {
        if (balloon.isShowing())
            balloon.cancel();
        return;
    }
    const QString text = button->hintOn ? (button->hintUsesCaption ? button->caption : button->hintText) : button->caption;
    if (text.isEmpty() || balloon.isShowing() || !page->form || !page->image)
        return;
    const TRect& r = button->elementRect;
    const QPoint imagePos = page->image->mapTo(page->form->window(), QPoint(0, 0));
    // The anchor is the middle of the element's top edge in window coordinates: with the image at
    // (10, 20) and an element at left 30, top 5, width 40, it is (60, 25).
    QPoint anchor(imagePos.x() + r.left + r.width() / 2, imagePos.y() + r.top);
    bool downward = false;
    const QWidget* window = page->form->window();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->size().height() : 0;
    // In the top eighth of the screen (above 135 on a height of 1080) the balloon is anchored at
    // the element's bottom edge and opens downward instead.
    if (window->geometry().top() + anchor.y() < screenHeight / 8) {
        anchor.setY(imagePos.y() + r.bottom);
        downward = true;
    }
    balloon.show(window->mapToGlobal(anchor), downward, text);
}

// Nothing here touches the page once onClick has run, since the event function may have destroyed
// it. Callers check that onClick is set beforehand and test lifeToken afterwards.
void CallEvent(TSkin* page, TSkinButton* button)
{
    NoteSkinHandler(true);
    page->onClick(page, button);
    NoteSkinHandler(false);
}

// ---- Rubber-band selection ----

QRect SelectionRect(TSkin* page)
{
    if (!page->image)
        return {};
    const QPoint a = page->image->mapFromGlobal(page->dragOrigin);
    const QPoint b = page->image->mapFromGlobal(CursorScreenPos(page));
    const int w = page->image->width(), h = page->image->height();
    // The upper bound is kept at 1 or more because std::clamp needs low <= high, even for an image
    // 0 or 1 pixel wide. A width of 200 allows 1 to 199.
    auto clampX = [&](int v) { return std::clamp(v, 1, std::max(1, w - 1)); };
    auto clampY = [&](int v) { return std::clamp(v, 1, std::max(1, h - 1)); };
    const int left = clampX(std::min(a.x(), b.x())), right = clampX(std::max(a.x(), b.x()));
    const int top = clampY(std::min(a.y(), b.y())), bottom = clampY(std::max(a.y(), b.y()));
    return QRect(QPoint(left, top), QPoint(right, bottom)); // inclusive corners
}

// The band must reach the element's middle from both sides, not enclose it: for an element from 10
// to 50 the half width is 20, so the band must start at 30 or less and end at 30 or more.
bool Covers(const QRect& selection, const TSkinButton* button)
{
    const TRect& r = button->elementRect;
    const int w = r.width(), h = r.height();
    return selection.left() <= r.left + w / 2 && selection.right() >= r.right - w / 2 &&
        selection.top() <= r.top + h / 2 && selection.bottom() >= r.bottom - h / 2;
}

bool ControlHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

// Only a preview: each element's on state is put back after drawing, and the real change waits for
// FinishSelection. Moving the band away therefore restores the earlier look.
void UpdateSelection(TSkin* page)
{
    if (!page->selectionEnabled)
        return;
    const QRect selection = SelectionRect(page);
    const bool control = ControlHeld();
    for (auto& b : page->buttons) {
        if (!b->isActive())
            continue;
        bool covered = Covers(selection, b.get());
        const uint8_t wasOn = b->on;
        // An element that is already on is previewed as off. With Control it also loses the hover
        // look, because releasing the button would switch it off; without Control it keeps hover,
        // because it would stay on.
        if (covered && b->on) {
            b->on = 0; // shown off while the band covers it
            if (control)
                covered = false;
        }
        // There is no real pointer on these elements: the element's own corner stands in for one
        // to give hover, and INT_MIN stands for a pointer elsewhere.
        const bool changed = covered ? UpdatePart(b.get(), b->main, b->elementRect.left, b->elementRect.top, false, true, false)
                                     : UpdatePart(b.get(), b->main, INT_MIN, INT_MIN, false, true, false);
        if (changed)
            DrawButton(page, b.get());
        b->on = wasOn;
    }
    FlushImage(page, true);
    if (page->image)
        page->image->showSelection(selection);
}

// Returns false when the page was destroyed by its event function.
bool FinishSelection(TSkin* page)
{
    if (!page->selectionEnabled)
        return true;
    const QRect selection = SelectionRect(page);
    const bool control = ControlHeld();
    for (auto& b : page->buttons) {
        if (!b->isActive())
            continue;
        // Passing foreground as false clears the hover left by the preview, along with any pressed
        // and held flags, before the final state is drawn.
        UpdatePart(b.get(), b->main, INT_MIN, INT_MIN, false, false, false);
        // With Control, covered elements flip and the rest keep their state; without it, covered
        // ones become on and all other active ones off.
        if (Covers(selection, b.get()))
            b->on = control ? !b->on : 1;
        else if (!control)
            b->on = 0;
        DrawButton(page, b.get());
    }
    FlushImage(page, true);
    if (page->onClick) {
        // The event function gets a null element, which marks a finished selection rather than a
        // click. The weak token is taken first, as the page itself cannot be asked afterwards
        // whether it still exists.
        const std::weak_ptr<int> alive = page->lifeToken;
        CallEvent(page, nullptr);
        return !alive.expired();
    }
    return true;
}

void MoveWindowWithCursor(TSkin* page)
{
    const QPoint now = CursorScreenPos(page);
    if (now == page->dragOrigin || !page->windowDrag || !page->form)
        return;
    QWidget* window = page->form->window();
    // The window moves by the step since the last report and the origin follows: from (100, 100)
    // to (107, 96) it shifts by 7 and -4. Keeping the old origin would add the same distance again
    // on each report.
    window->move(window->pos() + (now - page->dragOrigin));
    QCoreApplication::postEvent(window, new TWindowMessageEvent(WM_SKIN_MOVED, MESSAGE_TOKEN, MESSAGE_KEY));
    page->dragOrigin = now;
}

// Whether a click on this element is an event; switches toggles.
bool ClickIsEvent(TSkin* page, TSkinButton* button, bool down, bool foreground)
{
    switch (button->kind) {
    case KIND_TOGGLE:
        // A toggle without a group flips on each click. In a group, clicking the element that is
        // already on is no event, so a click cannot leave the group with none on.
        if (button->group < 0) {
            button->on = !button->on;
            return true;
        }
        if (button->on)
            return false;
        SwitchButtonOn(page, button, true);
        return true;
    case KIND_SPIN:
    case KIND_SLIDER:
        return KindClickIsEvent(page, button, down, foreground);
    case KIND_PROGRESS:
        return false;
    default:
        return true;
    }
}

// Runs the event function of each element a click landed on. False when one
// of them destroyed the page: the caller must not touch it any more.
bool HandleClicks(TSkin* page, bool down, bool foreground)
{
    // An index with the size read anew each round, because an event function may add elements and
    // so invalidate an iterator.
    for (size_t i = 0; i < page->buttons.size(); ++i) {
        TSkinButton* button = page->buttons[i].get();
        if (!button->main.clicked)
            continue;
        // Cleared before the event function runs: it may open a modal window, and a nested mouse
        // pass would otherwise deliver the same click again.
        button->main.clicked = 0;
        if (!button->isActive() || !ClickIsEvent(page, button, down, foreground))
            continue;
        DrawButton(page, button);
        // Shown before the event function runs: it may open a modal window.
        FlushImage(page, false);
        if (!page->onClick)
            continue;
        // A click normally completes with the button up, which sets the flag. MouseUpdate then
        // treats "down" reports as up until a report with the button up clears it.
        if (!foreground || !down)
            page->swallowNextDown = !down;
        // Such an element is disarmed and shown that way for as long as its event function runs,
        // and armed again only if the page survived.
        if (button->once) {
            button->armed = 0;
            DrawButton(page, button);
            FlushImage(page, false);
        }
        const std::weak_ptr<int> alive = page->lifeToken;
        CallEvent(page, button);
        if (alive.expired())
            return false;
        if (button->once) {
            button->armed = 1;
            DrawButton(page, button);
            FlushImage(page, false);
        }
    }
    FlushImage(page, false);
    return true;
}

} // namespace

// Pressing over a part sets pressed and held; releasing over it turns them into clicked, which
// HandleClicks consumes. Leaving with the button down drops pressed but keeps held, so coming back
// presses it again, while releasing outside clears held without a click.
bool UpdatePart(TSkinButton* button, TSkinPart& part, int x, int y, bool down, bool foreground, bool isSubPart)
{
    // While one sub-part holds the capture its siblings ignore the pointer; the main part is still
    // updated.
    if (button->capturedPart && &part != &button->main && &part != button->capturedPart)
        return false;
    bool changed = false;
    // An inactive element with a cut-off caption may still gain hover, so that its full text can
    // be shown, but the press branch below requires it to be active.
    if (foreground && button->visible && !button->passThrough && (button->isActive() || button->truncated) &&
        HitTest(button, part, x, y)) {
        if (!part.hover) {
            part.hover = 1;
            changed = true;
        }
        if (part.pressed) {
            if (!down && part.held) {
                part.held = part.pressed = 0;
                part.clicked = 1;
                changed = true;
            }
        } else if (down && button->isActive()) {
            part.pressed = part.held = 1;
            changed = true;
        }
    } else {
        if (part.pressed || part.hover) {
            part.pressed = part.hover = 0;
            changed = true;
        }
        if (!foreground || !down)
            part.held = 0;
    }
    if (isSubPart) {
        if (button->capturedPart == &part && !part.held)
            button->capturedPart = nullptr;
        if (!button->capturedPart && part.held)
            button->capturedPart = &part;
    }
    return changed;
}

// Searched from the back, so the later of two overlapping elements wins. An inactive element with
// a cut-off caption is only remembered as a fallback: an active element beneath it still gets the
// pointer.
TSkinButton* PointerOwner(const TSkin* page, int x, int y)
{
    if (!page)
        return nullptr;
    TSkinButton* hintOnly = nullptr;
    for (auto it = page->buttons.rbegin(); it != page->buttons.rend(); ++it) {
        TSkinButton* b = it->get();
        if (!b->visible || b->passThrough || !PointOnElement(b, x, y))
            continue;
        if (b->isActive())
            return ElementOfPartner(page, b, x, y);
        if (b->truncated && !hintOnly)
            hintOnly = b;
    }
    return hintOnly;
}

void MouseUpdate(TSkin* page, int x, int y, bool down, bool foreground)
{
    if (!page)
        return;
    if (!down)
        page->swallowNextDown = false;
    else if (page->swallowNextDown)
        down = false;
    page->mousePos = QPoint(x, y);
    bool anyChanged = false;

    if (page->dragging) {
        // Losing the foreground ends a drag just as releasing the button does. A false result from
        // FinishSelection means the page is gone, so the function must leave at once.
        if (!foreground || !down) {
            page->dragging = false;
            if (page->selectionMode && !FinishSelection(page))
                return;
        } else if (page->selectionMode) {
            UpdateSelection(page);
        } else {
            MoveWindowWithCursor(page);
        }
        anyChanged = true;
    } else {
        // The element that was pressed keeps the pointer to itself until its held flag drops, so
        // others do not light up while the button is dragged across them.
        if (TSkinButton* captured = page->capturedButton) {
            if (UpdateButton(page, captured, x, y, down, foreground)) {
                anyChanged = true;
                SetCursorFor(page, captured);
                DrawButton(page, captured);
                captured->changed = 0;
            }
            if (!captured->main.held)
                page->capturedButton = nullptr;
        } else {
            // Only the element the pointer belongs to sees it; the others
            // (under it, or under nothing) are left as by a pointer elsewhere.
            const TSkinButton* owner = PointerOwner(page, x, y);
            for (auto& b : page->buttons) {
                const bool mine = b.get() == owner;
                if (UpdateButton(page, b.get(), mine ? x : INT_MIN, mine ? y : INT_MIN, down, foreground)) {
                    anyChanged = true;
                    // Elements that lost the pointer are drawn first and the balloon is dismissed
                    // here, because DecideHint shows nothing while an old balloon is still up.
                    if (!b->main.hover) {
                        DrawButton(page, b.get());
                        b->changed = 0;
                        if (SkinBalloonHint().isShowing())
                            SkinBalloonHint().cancel();
                    }
                }
                if (!page->capturedButton && b->main.held)
                    page->capturedButton = b.get();
            }
            for (auto& b : page->buttons) {
                if (!b->changed)
                    continue;
                DrawButton(page, b.get());
                b->changed = 0;
                DecideHint(page, b.get());
            }
            SetCursorForNone(page);
            // A press that no element took starts a drag; selectionMode then decides whether the
            // following reports stretch the band or move the window.
            if (page->windowDrag && foreground && down && !page->capturedButton) {
                page->dragOrigin = CursorScreenPos(page);
                page->dragging = true;
            }
        }
        FlushImage(page, false);
        if (!HandleClicks(page, down, foreground))
            return;
    }
    if (anyChanged)
        page->leaveTimer.start();
}

void OnLeaveTimer(TSkin* page)
{
    if (!page->image || !page->form) {
        page->leaveTimer.stop();
        return;
    }
    // A held button may belong to a drag or a captured element, so the check waits for the next
    // tick.
    if (IsMouseButtonDown(Qt::LeftButton))
        return;
    const QPoint cursor = QCursor::pos();
    QWidget* under = QApplication::widgetAt(cursor);
    QWidget* window = page->form->window();
    // The first test also covers a null widget, as page->image is known to be set, so
    // under->window() is reached only with a valid pointer.
    if (under != page->image || !window->isActiveWindow() || under->window() != window) {
        // Ending a rubber band calls the event function, which may destroy the page.
        const std::weak_ptr<int> alive = page->lifeToken;
        // This call can start the timer again when something changed, so stopping it must come
        // afterwards.
        MouseUpdate(page, 0, 0, false, false);
        if (!alive.expired())
            page->leaveTimer.stop();
    }
}

// Reports a released button in the background, which clears hover, press and capture and ends a
// drag. Ending a rubber band runs the event function, so callers must allow for the page being
// gone afterwards.
void ResetMouse(TSkin* page)
{
    MouseUpdate(page, 0, 0, false, false);
}
