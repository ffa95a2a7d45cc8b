#pragma once
// Controls that device classes and dialogs ask the main window for: pop-up
// menus, edit boxes and timers from pools that each hold at most kPoolLimit
// controls for the window's life, and placing a control over a skin element.
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class QChar;
class QLineEdit;
class QMenu;
class QObject;
class QTimer;
class QWidget;
class TSkin;

class TControlPools {
public:
    static constexpr int kPoolLimit = 256;
    using EditCallback = std::function<void(QLineEdit*)>;
    using KeyCallback = std::function<void(QLineEdit*, QChar)>;
    using TimerCallback = std::function<void(QTimer*)>;

    // Controls without an owner of their own belong to `window`.
    explicit TControlPools(QWidget* window) : window_(window) {}

    // A creating service does nothing when the slot is taken or the pool is
    // full, and returns whether the slot holds a control.
    bool CreatePopupMenu(QMenu*& slot, QWidget* owner);
    bool CreateEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                    int maxLength);
    bool CreateCenterEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                          int maxLength);
    // A centred edit that takes digits and control characters only.
    bool CreateDigitEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                         int maxLength);
    bool CreateTimer(QTimer*& slot, int interval, QObject* owner, TimerCallback callback, bool enabled);

    // Colours are 0x00BBGGRR; kNoColour takes the element's own.
    static constexpr uint32_t kNoColour = 0x80000000;
    void PlaceControl(const QRect& rect, QWidget* control, bool focus, uint32_t textColour, uint32_t backColour);
    // Over the element's caption rectangle in the caption's font; the element is disabled underneath.
    bool PlaceControlOnElement(TSkin* skin, const QString& name, QWidget* control, bool focus, uint32_t textColour,
                               uint32_t backColour);
    // The same with the background taken from the page at (x, y) inside the element.
    bool PlaceControlOnElementAt(TSkin* skin, const QString& name, QWidget* control, int x, int y, bool focus);
    // Hides the edit boxes, lists and colour pickers shown over the window.
    void HideOverlayControls();

private:
    QWidget* OwnerOrWindow(QWidget* owner) const;
    QLineEdit* AddCenterEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                             int maxLength, bool digitsOnly);

    QWidget* window_;
    int popupMenuCount_ = 0;
    int editCount_ = 0;
    int centerEditCount_ = 0;
    int timerCount_ = 0;
};
