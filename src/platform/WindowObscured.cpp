#include "platform/WindowObscured.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSet>
#include <QWindow>

#include <xcb/xproto.h>

namespace {

// Keeps the windows the X server last reported wholly covered.
class CoveredWindows : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY)
            return false;
        const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
        if (visibility->state == XCB_VISIBILITY_FULLY_OBSCURED)
            covered.insert(visibility->window);
        else
            covered.remove(visibility->window);
        return false;
    }
    QSet<xcb_window_t> covered;
};

CoveredWindows* Watch()
{
    static CoveredWindows* watch = [] {
        auto* filter = new CoveredWindows; // lives as long as the application's event dispatch
        if (qGuiApp)
            qGuiApp->installNativeEventFilter(filter);
        return filter;
    }();
    return watch;
}

} // namespace

bool IsWindowFullyCovered(const QWindow* window)
{
    if (!window || !window->handle() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return Watch()->covered.contains(xcb_window_t(window->winId()));
}
