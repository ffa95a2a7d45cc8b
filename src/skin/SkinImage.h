#pragma once
// The image control of a skin page: shows the page's work bitmap itself (no
// copy: pages are large and many) at its own size, with the rubber band drawn
// over it, and hands mouse down, move and up to the page. Only the parts of
// the bitmap that changed are painted again, so only they are converted to
// the screen's pixel format.
#include "image/Bitmap24.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <vector>

class TSkin;

class TSkinImage : public QWidget {
    Q_OBJECT
public:
    explicit TSkinImage(QWidget* parent = nullptr);

    // Shows the bitmap, which must outlive the picture or be released first;
    // resizes to it, clears the selection band and repaints.
    void assignPicture(const Bitmap24& bitmap);
    // The shown bitmap changed inside area only: repaints just that, at the
    // next paint or now (straight into the window when nothing else is drawn there).
    void showChanges(const Bitmap24& bitmap, const QRegion& area, bool now = false);
    // The bitmap is going away: keep showing a private copy of it.
    void releasePicture();
    // The rubber band drawn over the picture; an empty rectangle removes it.
    void showSelection(const QRect& band);
    // The keyboard focus mark, drawn over the picture and never into it; an
    // empty rectangle removes it.
    void showFocusRing(const QRect& ring, const QColor& colour);
    QRect focusRing() const { return ring_; }
    // What the control shows, band and focus mark included.
    QImage renderedPicture() const;
    void repaintPicture() { update(); }
    // How often pixels of the picture were put on the screen: paint events and
    // changes shown straight.
    int timesShown() const { return timesShown_; }

    // The page that receives the mouse; null when detached.
    void attachPage(TSkin* page) { page_ = page; }
    TSkin* page() const { return page_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A second press in quick succession arrives as a double click: it is a press like any other.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void routeMouse(QMouseEvent* event);
    QImage shownImage() const;
    // Converts area straight into the window's backing store and shows it,
    // without a paint event (its machinery costs as much as converting a
    // frame of the live picture); false, showing nothing, when a paint event
    // would draw anything else there.
    bool showStraight(const QRegion& area);

    const Bitmap24* source_ = nullptr;
    QImage ownCopy_; // after releasePicture
    QRect band_;
    QRect ring_;
    QColor ringColour_;
    TSkin* page_ = nullptr;
    int timesShown_ = 0;
    QElapsedTimer lastStraight_; // when changes were last shown without a paint event
    // Whether a mask of the control or of a widget it lies in (its window's
    // included) cuts into the control, as a paint would be clipped to it;
    // worked out again only when a mask or the control's place changes.
    class MaskCheck {
    public:
        bool cutInto(const QWidget* control);

    private:
        struct Level {
            QRegion mask;
            QRect control; // in the masked widget
        };
        std::vector<Level> levels_, gathered_;
        bool cuts_ = false;
    } masks_;
};
