#include "platform/TypeText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

extern "C" {
#include <xdo.h>
}
// Xlib's event-name macros hide Qt's event types.
#undef KeyPress
#undef KeyRelease

namespace {
constexpr useconds_t kXdoKeyDelayUs = 12000;

bool PostToOwnFocus(const QString& text)
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    for (const QChar unit : text) {
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(unit)));
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(unit)));
    }
    return true;
}

bool TypeWithXdo(const QString& text)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xdo_t* xdo = xdo_new(nullptr);
    if (!xdo)
        return false;
    const QByteArray utf8 = text.toUtf8();
    const bool ok = xdo_enter_text_window(xdo, CURRENTWINDOW, utf8.constData(), kXdoKeyDelayUs) == 0;
    xdo_free(xdo);
    return ok;
}
} // namespace

bool TypeTextIntoFocusedWindow(const QString& text)
{
    if (text.isEmpty())
        return true;
    return PostToOwnFocus(text) || TypeWithXdo(text);
}
