#pragma once
// The program's private window messages as Qt events: the message number, a
// wParam and an lParam, posted to a window's widget. Messages that can arrive
// from outside their sender's code carry MESSAGE_TOKEN and MESSAGE_KEY, and
// the receiver ignores them otherwise.
#include <QEvent>
#include <cstdint>

constexpr uint32_t WM_INSTANCE_CLOSE = 0x046F;
constexpr uint32_t WM_INSTANCE_SHOW = 0x0471;
constexpr uint32_t WM_DEVICE_ACTION = 0x0472;
constexpr uint32_t WM_SKIN_MOVED = 0x04C8;

constexpr uint32_t MESSAGE_KEY = 0x5A37C19Eu;
constexpr uint16_t MESSAGE_TOKEN = 0x7B31;
constexpr uint16_t DELETE_TOKEN = 0x7B3D;

class TWindowMessageEvent : public QEvent {
public:
    // One Qt event type for all private messages; message() tells them apart.
    static QEvent::Type eventType()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    TWindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
        : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam)
    {
    }

    uint32_t message() const { return message_; }
    uintptr_t wParam() const { return wParam_; }
    intptr_t lParam() const { return lParam_; }

private:
    uint32_t message_;
    uintptr_t wParam_;
    intptr_t lParam_;
};
