/*
 * Fills pointer slots held by callers with menus, edit boxes and timers, and lays such controls
 * over elements of a skin. Each creating method first looks at the slot and then at its pool's
 * count; the counts only go up, so destroying a control gives no place back. Edit boxes start
 * hidden and become visible through the placing methods, which all end in PlaceControl.
 * HideOverlayControls takes them off the window again without deleting them, so their slots stay
 * filled for the next placing.
 */
#include "app/ControlPools.h"
#include "dialogs/ColourField.h"
#include "skin/CenterEdit.h"
#include "skin/Skin.h"
#include "skin/SkinImage.h"
#include "skin/SkinKinds.h"
#include "skin/SkinMenu.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {
// The lowest byte is red and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue 255.
QColor FromWindowsColour(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Key events of a pooled edit box: the key callback sees each typed
// character; a digit edit swallows everything but digits and control characters.
class EditKeyFilter : public QObject {
public:
    // The edit is the filter's parent, so the filter is deleted with it and edit_ cannot outlive
    // its target.
    EditKeyFilter(QLineEdit* edit, TControlPools::KeyCallback key, bool digitsOnly)
        : QObject(edit), edit_(edit), key_(std::move(key)), digitsOnly_(digitsOnly)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            event->accept();
            return true;
        }
        // Returning false hands the event on to the edit box; returning true would swallow it.
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys that produce no text, such as the arrows, give a null character; they skip the
        // callback and are not swallowed.
        const QChar ch = text.isEmpty() ? QChar() : text.front();
        // The callback runs before the digit test, so it also sees characters that a digit edit
        // then refuses.
        if (key_ && !ch.isNull())
            key_(edit_, ch);
        // In a digit edit '7' passes, 'a' (0x61) is swallowed, and Backspace (0x08) passes because
        // it lies below 0x20.
        return digitsOnly_ && !ch.isNull() && !ch.isDigit() && ch.unicode() >= 0x20;
    }

private:
    QLineEdit* edit_;
    TControlPools::KeyCallback key_;
    bool digitsOnly_;
};

// Pooled controls start hidden and never show a context menu.
void PrepareEdit(QLineEdit* edit, bool readOnly, int maxLength)
{
    edit->setVisible(false);
    edit->setContextMenuPolicy(Qt::PreventContextMenu);
    edit->setAttribute(Qt::WA_OpaquePaintEvent, false);
    edit->setFrame(false);
    edit->setReadOnly(readOnly);
    // Zero or a negative length keeps QLineEdit's own limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
}

void ConnectEdit(QLineEdit* edit, TControlPools::EditCallback change, TControlPools::KeyCallback key,
                 bool digitsOnly)
{
    edit->installEventFilter(new EditKeyFilter(edit, std::move(key), digitsOnly));
    // textChanged also fires when the program sets the text, so the callback must cope with
    // changes the user did not type. With the edit as context object, the connection ends when the
    // edit is destroyed.
    if (change)
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, change] { change(edit); });
}
} // namespace

QWidget* TControlPools::OwnerOrWindow(QWidget* owner) const { return owner ? owner : window_; }

// --- pools ---

bool TControlPools::CreatePopupMenu(QMenu*& slot, QWidget* owner)
{
    // A taken slot returns true even when the pool is full; false means an empty slot that could
    // not be filled.
    if (slot || popupMenuCount_ >= kPoolLimit)
        return slot != nullptr;
    slot = new TSkinMenu(OwnerOrWindow(owner));
    ++popupMenuCount_;
    return true;
}

bool TControlPools::CreateEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                               int maxLength)
{
    if (slot || editCount_ >= kPoolLimit)
        return slot != nullptr;
    auto* edit = new QLineEdit(OwnerOrWindow(owner));
    PrepareEdit(edit, readOnly, maxLength);
    ConnectEdit(edit, std::move(change), std::move(key), false);
    slot = edit;
    ++editCount_;
    return true;
}

// Does the work for both centred and digit edits and checks neither the slot nor the limit, so a
// caller must have done that first. Both kinds raise the same count: 200 centred and 56 digit
// edits together reach the limit of 256.
QLineEdit* TControlPools::AddCenterEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change,
                                        KeyCallback key, int maxLength, bool digitsOnly)
{
    auto* edit = new TCenterEdit(OwnerOrWindow(owner));
    PrepareEdit(edit, readOnly, maxLength);
    ConnectEdit(edit, std::move(change), std::move(key), digitsOnly);
    slot = edit;
    ++centerEditCount_;
    return edit;
}

bool TControlPools::CreateCenterEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change,
                                     KeyCallback key, int maxLength)
{
    if (slot || centerEditCount_ >= kPoolLimit)
        return slot != nullptr;
    AddCenterEdit(slot, readOnly, owner, std::move(change), std::move(key), maxLength, false);
    return true;
}

bool TControlPools::CreateDigitEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change,
                                    KeyCallback key, int maxLength)
{
    if (slot || centerEditCount_ >= kPoolLimit)
        return slot != nullptr;
    AddCenterEdit(slot, readOnly, owner, std::move(change), std::move(key), maxLength, true);
    return true;
}

bool TControlPools::CreateTimer(QTimer*& slot, int interval, QObject* owner, TimerCallback callback, bool enabled)
{
    if (slot || timerCount_ >= kPoolLimit)
        return slot != nullptr;
    auto* timer = new QTimer(owner ? owner : window_);
    timer->setInterval(interval);
    if (callback)
        QObject::connect(timer, &QTimer::timeout, timer, [timer, callback] { callback(timer); });
    // Starting before the slot is filled does no harm: timeouts are delivered by the event loop,
    // even at interval 0, so the callback cannot run until this method has returned.
    if (enabled)
        timer->start();
    slot = timer;
    ++timerCount_;
    return true;
}

// --- placing controls ---

void TControlPools::PlaceControl(const QRect& rect, QWidget* control, bool focus, uint32_t textColour,
                                 uint32_t backColour)
{
    if (!control)
        return;
    control->setGeometry(rect);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, FromWindowsColour(textColour));
    palette.setColor(QPalette::WindowText, FromWindowsColour(textColour));
    // Only edit boxes and lists get the background colour; for other controls backColour has no
    // effect.
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control)) {
        palette.setColor(QPalette::Base, FromWindowsColour(backColour));
        palette.setColor(QPalette::Window, FromWindowsColour(backColour));
    }
    control->setPalette(palette);
    // Starts from the control's present font, so the one PlaceControlOnElement has just set
    // survives and only gains antialiasing.
    QFont font = control->font();
    font.setStyleStrategy(QFont::PreferAntialias);
    control->setFont(font);
    control->setVisible(true);
    // Raised so that overlapping sibling controls do not cover it.
    control->raise();
    if (focus)
        control->setFocus();
}

bool TControlPools::PlaceControlOnElement(TSkin* skin, const QString& name, QWidget* control, bool focus,
                                          uint32_t textColour, uint32_t backColour)
{
    TSkinButton* element = FindButton(skin, name);
    if (!control)
        return false;
    // A control whose element is not found is hidden, so that it does not stay where an earlier
    // placing put it.
    if (!element) {
        control->setVisible(false);
        return false;
    }
    // Element rectangles are offset by the position of the skin image, when there is one, to get
    // the control's geometry.
    const QPoint origin = skin->image ? skin->image->pos() : QPoint();
    const TRect& r = element->textRect;
    QRect rect(r.left + origin.x(), r.top + origin.y(), r.width(), r.height());
    const TCaptionLook& look = element->looks[LOOK_NORMAL];
    // Resolved here because PlaceControl does not know kNoColour: it would drop the top byte and
    // paint black.
    if (textColour == kNoColour)
        textColour = look.colour;
    if (backColour == kNoColour)
        backColour = element->backColour;
    SetButtonEnabled(skin, name, false);
    QFont font(window_->font().family());
    // A caption look without a positive size falls back to 8 points.
    font.setPointSize(look.size > 0 ? look.size : 8);
    font.setBold(look.style & STYLE_BOLD);
    font.setItalic(look.style & STYLE_ITALIC);
    font.setUnderline(look.style & STYLE_UNDERLINE);
    font.setStrikeOut(look.style & STYLE_STRIKEOUT);
    control->setFont(font);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The sample letters reach both above and below the line, so their box stands for a full
        // line of text. In a rectangle 30 high with text 17 high, margin is 6 and the edit becomes
        // 18 high, starting 6 lower. In one only 12 high, margin is 0 and the edit grows to 17,
        // past the rectangle, rather than cutting the text.
        const int textHeight = QFontMetrics(font).boundingRect(QStringLiteral("jqglih")).height();
        const int margin = std::max(0, (rect.height() - textHeight) / 2);
        edit->setTextMargins(0, 0, 0, 0);
        rect = QRect(rect.left(), rect.top() + margin, rect.width(), std::max(textHeight, rect.height() - 2 * margin));
    }
    PlaceControl(rect, control, focus, textColour, backColour);
    return true;
}

bool TControlPools::PlaceControlOnElementAt(TSkin* skin, const QString& name, QWidget* control, int x, int y,
                                            bool focus)
{
    const TSkinButton* element = FindButton(skin, name);
    // Stays at kNoColour when there is no element, no page bitmap or the point lies outside the
    // bitmap; PlaceControlOnElement then uses the element's own background.
    uint32_t back = kNoColour;
    if (element && skin->workBitmap) {
        // The offset counts from the element's main rectangle, although the control itself is
        // placed on the caption rectangle.
        const int px = element->main.rect.left + x;
        const int py = element->main.rect.top + y;
        if (px >= 0 && py >= 0 && px < skin->workBitmap->width() && py < skin->workBitmap->height())
            back = skin->workBitmap->colourAt(px, py);
    }
    return PlaceControlOnElement(skin, name, control, focus, kNoColour, back);
}

// Searches children at every depth, so controls whose owner is another widget inside the window
// are found too.
void TControlPools::HideOverlayControls()
{
    // Controls placed while the window was hidden count as shown.
    for (QWidget* control : window_->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window_))
            continue;
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control)
            || qobject_cast<TColourField*>(control) || qobject_cast<TColourHueBar*>(control))
            control->setVisible(false);
    }
}
