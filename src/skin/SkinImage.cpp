#include "skin/SkinImage.h"

#include "skin/Skin.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

TSkinImage::TSkinImage(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSkinImage::assignPicture(const Bitmap24& bitmap)
{
    if (picture_.width() != bitmap.width() || picture_.height() != bitmap.height())
        picture_ = QImage(bitmap.width(), bitmap.height(), QImage::Format_BGR888);
    if (picture_.bytesPerLine() == bitmap.stride()) {
        std::memcpy(picture_.bits(), bitmap.bits(), size_t(bitmap.stride()) * bitmap.height());
    } else {
        for (int y = 0; y < bitmap.height(); ++y)
            std::memcpy(picture_.scanLine(y), bitmap.row(y), size_t(bitmap.width()) * 3);
    }
    if (size() != picture_.size())
        resize(picture_.size());
    update();
}

void TSkinImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), picture_, event->rect());
}

void TSkinImage::routeMouse(QMouseEvent* event)
{
    if (!page_)
        return;
    // The logical left button as the window system reports it now.
    const bool down = event->buttons() & Qt::LeftButton;
    QWidget* window = page_->form ? page_->form->window() : this->window();
    const bool foreground = window && window->isActiveWindow();
    const QPoint pos = event->position().toPoint();
    page_->eventScreenPos = event->globalPosition().toPoint();
    MouseUpdate(page_, pos.x(), pos.y(), down, foreground);
    // The page may be gone once the event function returned; only touch it if
    // it is still attached.
    if (page_)
        page_->eventScreenPos.reset();
}

void TSkinImage::mousePressEvent(QMouseEvent* event) { routeMouse(event); }
void TSkinImage::mouseMoveEvent(QMouseEvent* event) { routeMouse(event); }
void TSkinImage::mouseReleaseEvent(QMouseEvent* event) { routeMouse(event); }
