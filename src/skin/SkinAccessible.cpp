// The skin pages for assistive tools: each page's image control is one
// accessible object with a child for every element (role, name, state,
// value, press action); a page that is one picture has no children.
#include "skin/SkinFocusInternal.h"
#include "skin/SkinImage.h"
#include "skin/SkinKinds.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Gives null for a missing page or an index outside the current element list, so callers need only
// one null check.
TSkinButton* ButtonAt(const TSkin* page, int index)
{
    return page && index >= 0 && size_t(index) < page->buttons.size() ? page->buttons[size_t(index)].get() : nullptr;
}

bool HasValue(const TSkinButton* b)
{
    return b->kind == KIND_SLIDER || b->kind == KIND_SPIN || b->kind == KIND_PROGRESS;
}

// Stands for one element of a page. It remembers the control, the page's life token and the
// element's index instead of an element pointer, so an interface that outlives its page answers as
// invalid rather than reading freed memory. It has no QObject behind it;
// TSkinPageAccessible::child registers it and Forget deletes it.
class TSkinElementAccessible : public QAccessibleInterface,
                               public QAccessibleActionInterface,
                               public QAccessibleValueInterface {
public:
    TSkinElementAccessible(TSkinImage* image, const TSkin* page, int index)
        : image_(image), life_(page->lifeToken), index_(index)
    {
    }

    // Returns the page only while the control exists, the original page is alive and the control
    // still shows it. If the control has moved from page A to page B, the tokens differ and the
    // result is null even though A may still exist.
    TSkin* page() const
    {
        if (!image_ || life_.expired() || !image_->page() || image_->page()->lifeToken != life_.lock())
            return nullptr;
        return image_->page();
    }
    TSkinButton* button() const { return ButtonAt(page(), index_); }

    bool isValid() const override { return button() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return image_ ? image_->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(image_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        const TSkinButton* b = button();
        if (!b)
            return {};
        switch (t) {
        case QAccessible::Name: return ElementAccessName(page(), b);
        case QAccessible::Description: return ElementAccessDescription(b);
        case QAccessible::Value: return HasValue(b) ? currentValue().toString() : QString();
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const TSkinButton* b = button();
        if (!b || !image_)
            return {};
        // elementRect is relative to the image control, while accessibility wants screen
        // coordinates: an element at (10, 20) in a control whose corner is at (100, 200) is
        // reported at (110, 220).
        const TRect& r = b->elementRect;
        return QRect(image_->mapToGlobal(QPoint(r.left, r.top)), QSize(r.width(), r.height()));
    }

    QAccessible::Role role() const override
    {
        const TSkinButton* b = button();
        return b ? QAccessible::Role(ElementAccessRole(b)) : QAccessible::NoRole;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const TSkinButton* b = button();
        if (!b)
            return s;
        // The last condition picks out labels: a disabled push button whose hit area follows its
        // caption. Labels count as not pressable, so they are not announced as disabled controls.
        const bool pressable = b->kind != KIND_PROGRESS && b->kind != KIND_PICTURE && b->kind != KIND_TINT &&
            !(b->kind == KIND_PUSH && !b->enabled && b->hitFollowsCaption);
        s.invisible = !b->visible || !image_->isVisible();
        // isActive is also false for a once element while its event runs, so it is reported as
        // disabled for that time.
        s.disabled = pressable && !b->isActive();
        s.focusable = pressable;
        s.focused = image_ && FocusedElement(image_->window()) == b;
        // A swatch is checkable only while it is on; a toggle is checkable in both states.
        s.checkable = b->kind == KIND_TOGGLE || (b->kind == KIND_SWATCH && b->on);
        s.checked = b->on && s.checkable;
        s.hasPopup = OpensMenu(b->name) || b->access.role == QAccessible::ButtonMenu;
        return s;
    }

    // With several base classes each interface sits at its own address, so the cast to the
    // requested base must come before the conversion to void*. The value interface is given only
    // to sliders, spins and progress bars, so callers of valueInterface() must expect null for
    // other kinds.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        const TSkinButton* b = button();
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        if (t == QAccessible::ValueInterface && b && HasValue(b))
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // --- actions ---
    QStringList actionNames() const override
    {
        const TSkinButton* b = button();
        if (!b || !b->visible || !b->isActive() || b->kind == KIND_PROGRESS || b->kind == KIND_PICTURE)
            return {};
        // Sliders and spins offer stepping in place of a press.
        if (b->kind == KIND_SLIDER || b->kind == KIND_SPIN)
            return {setFocusAction(), increaseAction(), decreaseAction()};
        return {pressAction(), setFocusAction()};
    }

    void doAction(const QString& name) override
    {
        // Run after the caller's request is answered: a press may open a modal window.
        QPointer<TSkinImage> image = image_;
        // The queued call takes copies and not this, because the interface may be deleted before
        // it runs. The page can also be destroyed or replaced in the meantime, so the lambda
        // repeats the checks of page() and looks the element up again by index.
        const std::weak_ptr<int> life = life_;
        const int index = index_;
        QMetaObject::invokeMethod(
            image_.data(),
            [image, life, index, name] {
                if (!image || life.expired() || !image->page() || image->page()->lifeToken != life.lock())
                    return;
                TSkin* page = image->page();
                TSkinButton* b = ButtonAt(page, index);
                if (!b)
                    return;
                if (name == pressAction())
                    PressElement(page, b);
                else if (name == setFocusAction())
                    FocusElement(page, b);
                else if (name == increaseAction() || name == decreaseAction())
                    StepBy(page, b, name == increaseAction() ? 1 : -1);
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {QStringLiteral("Space")};
        if (name == increaseAction())
            return {QStringLiteral("Right")};
        if (name == decreaseAction())
            return {QStringLiteral("Left")};
        return {};
    }

    // --- value ---
    QVariant currentValue() const override
    {
        const TSkinButton* b = button();
        if (!b)
            return {};
        switch (b->kind) {
        case KIND_SLIDER: return b->sliderValue;
        case KIND_SPIN: return b->spinValue;
        case KIND_PROGRESS: return b->progressValue;
        default: return {};
        }
    }
    void setCurrentValue(const QVariant& value) override
    {
        TSkinButton* b = button();
        // The new value is turned into a difference and reached by stepping: going from 3 to 7
        // gives a delta of 4, hence four steps. Progress bars are read-only here, so a request to
        // set one does nothing.
        if (b && (b->kind == KIND_SLIDER || b->kind == KIND_SPIN))
            StepBy(page(), b, value.toInt() - currentValue().toInt());
    }
    QVariant maximumValue() const override
    {
        const TSkinButton* b = button();
        if (!b)
            return {};
        // The last branch serves progress bars; kinds without a value do not reach it through
        // interface_cast, which withholds the value interface from them.
        return b->kind == KIND_SLIDER ? b->sliderMax : b->kind == KIND_SPIN ? b->spinMax : b->progressMax;
    }
    QVariant minimumValue() const override
    {
        const TSkinButton* b = button();
        if (!b)
            return {};
        return b->kind == KIND_SLIDER ? b->sliderMin : b->kind == KIND_SPIN ? b->spinMin : b->progressMin;
    }
    QVariant minimumStepSize() const override { return 1; }

private:
    // As the arrow keys step it, one value at a time.
    static void StepBy(TSkin* page, TSkinButton* b, int delta)
    {
        // A step may run an event function that destroys the page, and the element with it. The
        // token is therefore tested before each step, and the loop ends as soon as it has expired.
        const std::weak_ptr<int> alive = page->lifeToken;
        const bool reversed = b->kind == KIND_SLIDER && b->sliderReversed;
        // On a reversed slider the keys swap: a delta of 2 makes both sides of the comparison
        // true, so Left is sent twice. Without reversal the same delta sends Right twice.
        for (int i = 0; i < std::abs(delta) && !alive.expired(); ++i)
            StepElement(page, b, (delta > 0) != reversed ? Qt::Key_Right : Qt::Key_Left);
    }

    QPointer<TSkinImage> image_;
    // Weak on purpose: a shared copy would keep the token alive after its page is gone, and the
    // expiry checks would stop working.
    std::weak_ptr<int> life_;
    int index_;
};

// The accessible object of an image control. Children are made on first request and kept by id
// until the control shows another page, the number of elements changes or this object is
// destroyed.
class TSkinPageAccessible : public QAccessibleWidget {
public:
    explicit TSkinPageAccessible(TSkinImage* image) : QAccessibleWidget(image, QAccessible::Pane) {}
    ~TSkinPageAccessible() override { Forget(); }

    // The cast relies on SkinAccessibleFactory creating this class only for TSkinImage controls.
    TSkinImage* image() const { return static_cast<TSkinImage*>(widget()); }
    const TSkin* page() const { return image() ? image()->page() : nullptr; }

    QAccessible::Role role() const override
    {
        const TSkin* p = page();
        return p && p->access.graphic ? QAccessible::Graphic : QAccessible::Pane;
    }

    QString text(QAccessible::Text t) const override
    {
        const TSkin* p = page();
        // A name or description set for the page wins; an empty one falls through to what the
        // widget itself reports.
        if (p && t == QAccessible::Name && !p->access.name.isEmpty())
            return p->access.name;
        if (p && t == QAccessible::Description && !p->access.description.isEmpty())
            return p->access.description;
        return QAccessibleWidget::text(t);
    }

    int childCount() const override
    {
        const TSkin* p = page();
        // A page that is one picture reports zero, and the other child functions take their bounds
        // from here, so they find nothing on it either.
        return p && !p->access.graphic ? int(p->buttons.size()) : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        // Passing this check also proves there is a page, since childCount is 0 without one.
        // Refresh depends on that, as it reads the page's token without a test.
        if (index < 0 || index >= childCount())
            return nullptr;
        Refresh();
        // An id of 0 means that no interface has been made for this element yet.
        QAccessible::Id& id = ids_[size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new TSkinElementAccessible(image(), page(), index));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares only with interfaces already made and creates none. ids_ is empty until the
        // first child() call and may be shorter than the current page's list, hence the size test.
        for (int i = 0; i < childCount(); ++i)
            if (ids_.size() > size_t(i) && ids_[size_t(i)] && QAccessible::accessibleInterface(ids_[size_t(i)]) == child)
                return i;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Later elements lie on top of earlier ones, so the search runs backwards and the topmost
        // visible element at the screen point wins.
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* c = child(i);
            if (c && !c->state().invisible && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        TSkin* focusedPage = nullptr;
        const TSkinButton* b = image() ? FocusedElement(image()->window(), &focusedPage) : nullptr;
        // A window can hold several pages; when the focus is on another one, this page has no
        // focus child.
        if (!b || focusedPage != page())
            return nullptr;
        for (int i = 0; i < childCount(); ++i)
            if (page()->buttons[size_t(i)].get() == b)
                return child(i);
        return nullptr;
    }

    // The child of an element, for announcements.
    QAccessibleInterface* childFor(const TSkinButton* b) const
    {
        const TSkin* p = page();
        for (int i = 0; p && i < childCount(); ++i)
            if (p->buttons[size_t(i)].get() == b)
                return child(i);
        return nullptr;
    }

private:
    // The image control may show another page later: its elements are others.
    void Refresh() const
    {
        const TSkin* p = page();
        // Comparing tokens rather than page addresses also notices a new page allocated where the
        // old one was. An expired builtFor_ locks to null, which never equals a living page's
        // token.
        if (builtFor_.lock() == p->lifeToken && ids_.size() == p->buttons.size())
            return;
        Forget();
        builtFor_ = p->lifeToken;
        ids_.assign(p->buttons.size(), 0);
    }
    // Deletes the registered child interfaces, skipping elements that never got one. Clearing the
    // list keeps a later call from deleting the same ids again.
    void Forget() const
    {
        for (QAccessible::Id id : ids_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        ids_.clear();
    }

    // Mutable because the const query functions fill this cache as they are called. Entry i
    // belongs to element i of the page in builtFor_.
    mutable std::vector<QAccessible::Id> ids_;
    mutable std::weak_ptr<int> builtFor_;
};

// Qt offers a class name and an object; returning null lets other factories handle everything that
// is not a skin image. The name test is what makes the downcast valid.
QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TSkinImage") && object && object->isWidgetType())
        return new TSkinPageAccessible(static_cast<TSkinImage*>(object));
    return nullptr;
}

QAccessibleInterface* ChildOf(TSkin* page, TSkinButton* button)
{
    // Tested first, so that announcements create no interfaces while no assistive tool is
    // listening.
    if (!QAccessible::isActive() || !page || !page->image || !button)
        return nullptr;
    auto* pageInterface = dynamic_cast<TSkinPageAccessible*>(QAccessible::queryAccessibleInterface(page->image.data()));
    return pageInterface ? pageInterface->childFor(button) : nullptr;
}

} // namespace

void AnnounceFocus(TSkin* page, TSkinButton* button)
{
    if (QAccessibleInterface* child = ChildOf(page, button)) {
        // The event is built from the interface because an element has no QObject to name as its
        // source.
        QAccessibleEvent event(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void AnnounceValue(TSkin* page, TSkinButton* button)
{
    if (QAccessibleInterface* child = ChildOf(page, button)) {
        // For a kind without a value interface the event carries an empty QVariant.
        QAccessibleValueChangeEvent event(child, child->valueInterface() ? child->valueInterface()->currentValue() : QVariant());
        QAccessible::updateAccessibility(&event);
    }
}

void AnnounceState(TSkin* page, TSkinButton* button)
{
    if (QAccessibleInterface* child = ChildOf(page, button)) {
        QAccessible::State changed;
        // This marks which flag changed, not its new value, so it is true when the element goes
        // off as well. The listener reads the new value from state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(child, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Further calls do nothing, so the factory is not installed twice.
void InstallSkinAccessibility()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(SkinAccessibleFactory);
    installed = true;
}
