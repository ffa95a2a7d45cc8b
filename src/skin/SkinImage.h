#pragma once
// The image control of a skin page: shows the page's work bitmap itself (no
// copy: pages are large and many) at its own size, with the rubber band drawn
// over it, and hands mouse down, move and up to the page. Only the parts of
// the bitmap that changed are painted again, so only they are converted to
// the screen's pixel format.
#include "image/Bitmap24.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

class TSkin;

class TSkinImage : public QWidget {
    Q_OBJECT
public:
    explicit TSkinImage(QWidget* parent = nullptr);

    // Shows the bitmap, which must outlive the picture or be released first;
    // resizes to it, clears the selection band and repaints.
    void assignPicture(const Bitmap24& bitmap);
    // The shown bitmap changed inside area only: repaints just that, at the
    // next paint or now.
    void showChanges(const Bitmap24& bitmap, const QRegion& area, bool now = false);
    // The bitmap is going away: keep showing a private copy of it.
    void releasePicture();
    // The rubber band drawn over the picture; an empty rectangle removes it.
    void showSelection(const QRect& band);
    // What the control shows, band included.
    QImage renderedPicture() const;
    void repaintPicture() { update(); }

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

    const Bitmap24* source_ = nullptr;
    QImage ownCopy_; // after releasePicture
    QRect band_;
    TSkin* page_ = nullptr;
};
