/*
 * Turns key presses into focus moves, presses and value changes on skin elements, through one
 * event filter on the whole application. The focus of a window lives in a child object of that
 * window, which holds the image, a weak life token of the page and a bare element pointer;
 * FocusedElement hands the element out only after checking that the page lives and still owns it.
 * Presses and steps run the page's own click path, which may destroy the page, so a weak token is
 * taken before and tested after. The ring is then drawn afresh, as the click may have hidden or
 * disabled the element.
 */
#include "skin/SkinKeyboard.h"

#include "skin/SkinFocusInternal.h"
#include "skin/SkinImage.h"
#include "skin/SkinKinds.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <climits>

namespace {

// The keyboard focus of one window, kept as a child object of the window.
class TWindowFocus : public QObject {
public:
    explicit TWindowFocus(QWidget* window) : QObject(window) { setObjectName(kName); }
    static constexpr const char* kName = "skinKeyboardFocus";

    // The class has no Q_OBJECT, so it is looked up as a plain QObject by name and then cast: no
    // other direct child of the window may bear this name. The window owns the new object. With
    // create false the result may be null.
    static TWindowFocus* Of(const QWidget* window, bool create)
    {
        if (!window)
            return nullptr;
        auto* found = static_cast<TWindowFocus*>(
            window->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
        return found || !create ? found : new TWindowFocus(const_cast<QWidget*>(window));
    }

    // The focused element while its page lives.
    TSkinButton* element(TSkin** pageOut) const
    {
        // The image may have been given another page since, so the token must be that of the page
        // it has now, not merely a live one.
        if (!image || life.expired() || !image->page() || image->page()->lifeToken != life.lock())
            return nullptr;
        TSkin* page = image->page();
        // The stored pointer is only compared, not followed, until it is found here, so an element
        // removed from a living page gives null.
        for (const auto& b : page->buttons)
            if (b.get() == button) {
                if (pageOut)
                    *pageOut = page;
                return button;
            }
        return nullptr;
    }

    QPointer<TSkinImage> image;
    std::weak_ptr<int> life;
    TSkinButton* button = nullptr;
    // Belongs to the window rather than the focused element, so ClearSkinFocus leaves it in place.
    TWindowKeys keys;
};

QWidget* WindowOf(const TSkin* page)
{
    return page && page->image ? page->image->window() : nullptr;
}

// Two pixels outside the element on every side: a 100 by 30 rectangle at (10, 20) gives a ring of
// 104 by 34 at (8, 18).
QRect RingRect(const TSkinButton* b)
{
    const TRect& r = b->hitFollowsCaption ? b->main.rect : b->elementRect;
    return QRect(r.left, r.top, r.width(), r.height()).adjusted(-2, -2, 2, 2);
}

// Red is in the lowest byte: 0x2A1EDE gives red 222, green 30, blue 42.
QColor RingColour()
{
    return QColor(int(kFocusRingColour & 0xFF), int((kFocusRingColour >> 8) & 0xFF), int((kFocusRingColour >> 16) & 0xFF));
}

void HideRing(TWindowFocus* focus)
{
    if (focus && focus->image)
        focus->image->showFocusRing(QRect(), QColor());
}

// The ring follows the element: gone while it cannot be pressed.
void ShowRing(TWindowFocus* focus)
{
    TSkin* page = nullptr;
    TSkinButton* b = focus ? focus->element(&page) : nullptr;
    if (!b) {
        HideRing(focus);
        return;
    }
    // Only the mark goes; the focus stays with the element, so the ring returns at the next call
    // once the element can be pressed again.
    const bool shown = b->visible && b->isActive();
    focus->image->showFocusRing(shown ? RingRect(b) : QRect(), RingColour());
}

bool IsSkinWindow(const QWidget* window)
{
    // The search also goes into child windows such as dialogs, whose images report a different
    // window and must not count here.
    for (const TSkinImage* image : window->findChildren<TSkinImage*>())
        if (image->page() && image->window() == window)
            return true;
    return false;
}

int CurrentStop(const std::vector<TFocusStop>& order, QWidget* window)
{
    const TSkinButton* element = FocusedElement(window);
    const QWidget* widget = QApplication::focusWidget();
    for (size_t i = 0; i < order.size(); ++i) {
        // A focused element outranks the Qt focus, which then rests on its image. Without one, a
        // stop also matches when the focus is in a widget inside it.
        if (element ? order[i].button == element : (order[i].widget && widget &&
                                                      (order[i].widget == widget || order[i].widget->isAncestorOf(widget))))
            return int(i);
    }
    return -1;
}

void GoTo(QWidget* window, const TFocusStop& stop)
{
    if (stop.button) {
        FocusElement(stop.image->page(), stop.button);
        return;
    }
    // Without this CurrentStop would go on finding the old element, and the next Tab would start
    // from there.
    ClearSkinFocus(window);
    stop.widget->setFocus(Qt::TabFocusReason);
}

bool MoveFocus(QWidget* window, bool forward)
{
    const std::vector<TFocusStop> order = FocusOrder(window);
    if (order.empty())
        return false;
    const int n = int(order.size());
    const int at = CurrentStop(order, window);
    // Adding n - 1 steps back without going negative: with 4 stops, back from 0 is (0 + 3) % 4 =
    // 3. With no current stop, Tab enters at the first and Shift+Tab at the last.
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    GoTo(window, order[size_t(next)]);
    return true;
}

// A slider's value one step towards its right (or top) end as drawn.
int SliderStep(const TSkinButton* b, int steps)
{
    return b->sliderReversed ? -steps : steps;
}

// A fifth of the range, but at least 1 so that short ranges still move: 0 to 100 gives 20, 0 to 3
// gives 1.
int LargeStep(int minimum, int maximum)
{
    return std::max(1, (maximum - minimum) / 5);
}

// The value a key moves a slider or spin box to; nothing for other keys.
std::optional<int> SteppedValue(const TSkinButton* b, int key)
{
    const bool slider = b->kind == KIND_SLIDER;
    const int minimum = slider ? b->sliderMin : b->spinMin, maximum = slider ? b->sliderMax : b->spinMax;
    const int value = slider ? b->sliderValue : b->spinValue;
    // An empty range leaves the key unused; it also ensures that the clamp below gets ordered
    // limits.
    if (minimum >= maximum)
        return std::nullopt;
    const int large = LargeStep(minimum, maximum);
    int target;
    // Keys follow the slider as drawn: on a reversed one at 4, Right gives 3, and Home goes to the
    // maximum.
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up: target = value + (slider ? SliderStep(b, 1) : 1); break;
    case Qt::Key_Left:
    case Qt::Key_Down: target = value - (slider ? SliderStep(b, 1) : 1); break;
    case Qt::Key_PageUp: target = value + (slider ? SliderStep(b, large) : large); break;
    case Qt::Key_PageDown: target = value - (slider ? SliderStep(b, large) : large); break;
    case Qt::Key_Home: target = slider && b->sliderReversed ? maximum : minimum; break;
    case Qt::Key_End: target = slider && b->sliderReversed ? minimum : maximum; break;
    default: return std::nullopt;
    }
    // Large steps stop at the end: 95 plus 20 in 0 to 100 gives 100.
    return std::clamp(target, minimum, maximum);
}

} // namespace

// A value the keys set is a click's value: the page's event function sees it as it would after a click.
bool StepElement(TSkin* page, TSkinButton* b, int key)
{
    const std::optional<int> target = SteppedValue(b, key);
    if (!target)
        return false;
    const int now = b->kind == KIND_SLIDER ? b->sliderValue : b->spinValue;
    // At the end of the range the key is used up, but no click is raised for a value that did not
    // change.
    if (*target == now)
        return true;
    if (b->kind == KIND_SLIDER)
        SetSliderValue(page, b->name, *target);
    else
        SetSpinValue(page, b->name, *target, QString());
    AnnounceValue(page, b);
    // The click may destroy the page, and b with it; neither is touched afterwards unless the
    // token still lives.
    const std::weak_ptr<int> alive = page->lifeToken;
    ClickButton(page, b->name);
    if (!alive.expired())
        ShowRing(TWindowFocus::Of(WindowOf(page), false));
    return true;
}

namespace {

// Arrows in a toggle group move to the next member in Tab order and switch it on.
bool StepGroup(TSkin* page, TSkinButton* b, int key)
{
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    if (!forward && key != Qt::Key_Left && key != Qt::Key_Up)
        return false;
    std::vector<TSkinButton*> members;
    for (const TFocusStop& stop : FocusOrder(WindowOf(page)))
        if (stop.button && stop.image->page() == page && stop.button->kind == KIND_TOGGLE && stop.button->group == b->group)
            members.push_back(stop.button);
    const auto at = std::find(members.begin(), members.end(), b);
    // The arrow counts as used even when there is no other member to go to.
    if (at == members.end() || members.size() < 2)
        return true;
    const long n = long(members.size()), i = long(at - members.begin());
    // Wraps at both ends: with 3 members, Left from the first is (0 + 2) % 3 = 2, the last.
    TSkinButton* next = members[size_t((i + (forward ? 1 : n - 1)) % n)];
    // The focus moves before the press, because the press may destroy the page and both pointers
    // with it.
    FocusElement(page, next);
    PressElement(page, next);
    return true;
}

bool IsPressKey(const QKeyEvent& key)
{
    // Enter on the number pad carries the keypad modifier, which must not make it a different key.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier &&
        (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

TSkinButton* CancelElement(QWidget* window, TSkin** pageOut)
{
    QStringList names;
    for (const TSkinImage* image : window->findChildren<TSkinImage*>())
        if (image->page() && image->isVisibleTo(window) && !image->page()->access.cancelElement.isEmpty())
            names << image->page()->access.cancelElement;
    names << QStringLiteral("Cancel") << QStringLiteral("Exit");
    // Names are the outer loop, so a page's own choice beats "Cancel", and "Cancel" beats "Exit",
    // wherever they stand in the Tab order. Elements outside that order are not found.
    for (const QString& name : names)
        for (const TFocusStop& stop : FocusOrder(window))
            if (stop.button && stop.button->name == name) {
                *pageOut = stop.image->page();
                return stop.button;
            }
    return nullptr;
}

// Keys for the focused element, or for the window when none is focused.
bool HandleElementKey(QWidget* window, const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier && qobject_cast<QDialog*>(window)) {
        TSkin* page = nullptr;
        if (TSkinButton* cancel = CancelElement(window, &page)) {
            PressElement(page, cancel);
            return true;
        }
        // Without a cancel element the key goes on to the dialog, which handles Escape itself.
        return false;
    }
    TSkin* page = nullptr;
    TSkinButton* b = FocusedElement(window, &page);
    if (!b || !b->visible || !b->isActive())
        return false;
    if (IsPressKey(key)) {
        PressElement(page, b);
        return true;
    }
    // Arrows with Shift, Ctrl or Alt are left to others; those of the number pad still count.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (b->kind == KIND_SLIDER || b->kind == KIND_SPIN)
        return StepElement(page, b, key.key());
    if (b->kind == KIND_TOGGLE && b->group >= 0)
        return StepGroup(page, b, key.key());
    return false;
}

class TSkinKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The press itself goes on to the image; only the keyboard focus is dropped.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (auto* image = qobject_cast<TSkinImage*>(watched))
                ClearSkinFocus(image->window());
            return false;
        }
        // The filter sees events of objects that are not widgets too, so this check must come
        // before the cast below.
        if (type != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* window = widget->window();
        if (!IsSkinWindow(window))
            return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        // The window's own keys and Tab act wherever the focus is; the rest
        // only once the focused widget has let the key pass.
        const bool first = widget == QApplication::focusWidget() || !QApplication::focusWidget();
        // A key that a widget ignores is sent again to its parent, and the filter sees each
        // delivery; without this test one Tab could move several stops.
        if (first) {
            const TWindowFocus* focus = TWindowFocus::Of(window, false);
            if (focus && focus->keys && focus->keys(key))
                return true;
            const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::ShiftModifier;
            // Shift+Tab may arrive as Backtab or as Tab with Shift, and both go backwards. With no
            // stops the key is left to Qt.
            if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && mods == Qt::NoModifier)
                return MoveFocus(window, key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
        }
        // Typing in an edit box passes untouched; what it ignores is handled once it climbs to an
        // image or the window.
        if (widget != window && !qobject_cast<TSkinImage*>(widget))
            return false;
        return HandleElementKey(window, key);
    }
};

} // namespace

void InstallSkinKeyboard()
{
    // The application owns the filter, so this pointer turns null with it and a later application
    // object gets a new filter.
    static QPointer<QObject> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (filter || !app)
        return;
    filter = new TSkinKeyFilter(app);
    app->installEventFilter(filter);
    InstallSkinAccessibility();
}

TSkinButton* FocusedElement(const QWidget* window, TSkin** page)
{
    const TWindowFocus* focus = TWindowFocus::Of(window, false);
    return focus ? focus->element(page) : nullptr;
}

void FocusElement(TSkin* page, TSkinButton* button)
{
    QWidget* window = WindowOf(page);
    if (!window || !button)
        return;
    TWindowFocus* focus = TWindowFocus::Of(window, true);
    // ShowRing draws on the new image only, so the ring on the previous one must be taken away
    // first, while focus still points to it.
    if (focus->image != page->image)
        HideRing(focus);
    focus->image = page->image;
    focus->life = page->lifeToken;
    focus->button = button;
    page->image->setFocus(Qt::TabFocusReason);
    ShowRing(focus);
    AnnounceFocus(page, button);
}

void ClearSkinFocus(QWidget* window)
{
    TWindowFocus* focus = TWindowFocus::Of(window, false);
    if (!focus)
        return;
    HideRing(focus);
    focus->image = nullptr;
    focus->life.reset();
    focus->button = nullptr;
}

void PressElement(TSkin* page, TSkinButton* button)
{
    // Nothing happens while the mouse holds an element or drags, so a key cannot cut into a mouse
    // action under way.
    if (!page || !button || !button->visible || !button->isActive() || page->capturedButton || page->dragging)
        return;
    const uint8_t wasOn = button->on;
    // Taken now, because the page can no longer be asked for its window if the click destroys it.
    QWidget* window = WindowOf(page);
    const std::weak_ptr<int> alive = page->lifeToken;
    // A completed click the page has not handled yet, handled where no
    // element is under the pointer: the page's own click path runs it.
    button->main.clicked = 1;
    // A spin box has a separate value part, which must be marked as clicked too.
    if (button->kind == KIND_SPIN)
        button->valueBox.clicked = 1;
    MouseUpdate(page, INT_MIN, INT_MIN, false, true);
    if (alive.expired())
        return;
    if (button->on != wasOn)
        AnnounceState(page, button);
    ShowRing(TWindowFocus::Of(window, false));
}

void SetWindowKeys(QWidget* window, TWindowKeys keys)
{
    // Creates the window's record if need be, so keys can be set before anything has the focus. An
    // empty function switches them off.
    if (window)
        TWindowFocus::Of(window, true)->keys = std::move(keys);
}

void SetTabOrder(TSkin* page, const QStringList& elements)
{
    if (page)
        page->access.tabOrder = elements;
}

void SetCancelElement(TSkin* page, const QString& element)
{
    // An empty name takes the choice back, leaving "Cancel" and "Exit".
    if (page)
        page->access.cancelElement = element;
}

void SetElementName(TSkin* page, const QString& element, const QString& name, const QString& description)
{
    // A name the page does not have is passed over silently.
    if (TSkinButton* b = FindButton(page, element)) {
        b->access.name = name;
        b->access.description = description;
    }
}

void SetElementRole(TSkin* page, const QStringList& elements, int accessibleRole)
{
    for (const QString& element : elements)
        if (TSkinButton* b = FindButton(page, element))
            b->access.role = accessibleRole;
}

void MakePageGraphic(TSkin* page, const QString& name, const QString& description)
{
    if (!page)
        return;
    page->access.graphic = true;
    page->access.name = name;
    page->access.description = description;
}
