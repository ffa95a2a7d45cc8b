#include "skin/SkinImage.h"

#include "skin/Skin.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
void DrawBand(QPainter& painter, const QRect& band)
{
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(band);
}
} // namespace

TSkinImage::TSkinImage(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSkinImage::assignPicture(const Bitmap24& bitmap)
{
    source_ = &bitmap;
    ownCopy_ = QImage();
    band_ = QRect();
    const QSize size(bitmap.width(), bitmap.height());
    if (this->size() != size)
        resize(size);
    update();
}

void TSkinImage::showChanges(const Bitmap24& bitmap, const QRegion& area)
{
    // Another bitmap, or a band to clear: the whole picture changes.
    if (source_ != &bitmap || band_.isValid() || size() != QSize(bitmap.width(), bitmap.height())) {
        assignPicture(bitmap);
        return;
    }
    update(area.intersected(rect()));
}

void TSkinImage::releasePicture()
{
    if (!source_)
        return;
    ownCopy_ = source_->wrap().copy();
    source_ = nullptr;
}

void TSkinImage::showSelection(const QRect& band)
{
    band_ = band;
    update();
}

QImage TSkinImage::shownImage() const { return source_ ? source_->wrap() : ownCopy_; }

QImage TSkinImage::renderedPicture() const
{
    QImage picture = shownImage().copy();
    if (!picture.isNull() && band_.isValid()) {
        QPainter painter(&picture);
        DrawBand(painter, band_);
    }
    return picture;
}

void TSkinImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage picture = shownImage();
    if (!picture.isNull())
        for (const QRect& r : event->region())
            painter.drawImage(r, picture, r);
    if (band_.isValid())
        DrawBand(painter, band_);
}

void TSkinImage::routeMouse(QMouseEvent* event)
{
    if (!page_)
        return;
    // The logical left button as the window system reports it now.
    const bool down = event->buttons() & Qt::LeftButton;
    QWidget* window = page_->form ? page_->form->window() : this->window();
    // The window system may activate a window only after the press that
    // activates it has been delivered (click to focus). A button event this
    // control receives is a click on the window, so it counts as in front, as
    // it would once the activation has arrived; hovering still needs the focus.
    const bool buttonEvent = event->type() != QEvent::MouseMove || event->buttons() != Qt::NoButton;
    const bool foreground = window && (window->isActiveWindow() || buttonEvent);
    if (window && !window->isActiveWindow() && event->type() == QEvent::MouseButtonPress)
        window->activateWindow();
    const QPoint pos = event->position().toPoint();
    page_->eventScreenPos = event->globalPosition().toPoint();
    // A press this control receives follows a release, even one the page has
    // not seen as a mouse update: it is never the stale "down" the page
    // swallows after an event on release (a quick second click would be lost).
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        page_->swallowNextDown = false;
    MouseUpdate(page_, pos.x(), pos.y(), down, foreground);
    // The page may be gone once the event function returned; only touch it if
    // it is still attached.
    if (page_)
        page_->eventScreenPos.reset();
}

void TSkinImage::mousePressEvent(QMouseEvent* event) { routeMouse(event); }
void TSkinImage::mouseMoveEvent(QMouseEvent* event) { routeMouse(event); }
void TSkinImage::mouseReleaseEvent(QMouseEvent* event) { routeMouse(event); }
void TSkinImage::mouseDoubleClickEvent(QMouseEvent* event) { routeMouse(event); }
