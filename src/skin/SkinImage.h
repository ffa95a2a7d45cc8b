#pragma once
// The image control of a skin page: shows a copy of the page's work bitmap at
// its own size and hands mouse down, move and up to the page.
#include "util/Bitmap24.h"

#include <QImage>
#include <QWidget>

class TSkin;

class TSkinImage : public QWidget {
    Q_OBJECT
public:
    explicit TSkinImage(QWidget* parent = nullptr);

    // Copies the bitmap into the picture, resizes to it and repaints.
    void assignPicture(const Bitmap24& bitmap);
    QImage& picture() { return picture_; }
    void repaintPicture() { update(); }

    // The page that receives the mouse; null when detached.
    void attachPage(TSkin* page) { page_ = page; }
    TSkin* page() const { return page_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void routeMouse(QMouseEvent* event);

    QImage picture_;
    TSkin* page_ = nullptr;
};
