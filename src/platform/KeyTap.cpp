#include "platform/KeyTap.h"

#include "util/KeyTable.h"

#include <QGuiApplication>
#include <QKeyEvent>

TKeyTap::TKeyTap(std::function<bool(const TapKey&)> onKey, std::function<void()> onSuspend, QObject* parent)
    : QObject(parent), onKey_(std::move(onKey)), onSuspend_(std::move(onSuspend))
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this] { Update(); });
}

TKeyTap::~TKeyTap()
{
    Install(false);
}

void TKeyTap::SetWanted(bool wanted)
{
    wanted_ = wanted;
    Update();
}

void TKeyTap::Update()
{
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    const bool install = wanted_ && active;
    if (installed_ && !install && wanted_ && onSuspend_) {
        Install(false);
        onSuspend_();
        return;
    }
    Install(install);
}

void TKeyTap::Install(bool on)
{
    if (on == installed_ || !QCoreApplication::instance())
        return;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    installed_ = on;
}

TapKey TKeyTap::FromNativeKeycode(uint32_t x11Keycode, bool release, uint32_t time)
{
    const int evdev = static_cast<int>(x11Keycode) - kX11KeycodeOffset;
    const ScanAndFlags key = ScanFromEvdev(evdev);
    return {key.scanCode, key.flags | (release ? kKeyFlagUp : 0), time};
}

bool TKeyTap::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // A keystroke reaches the window first and then its widgets; the tap
    // decides once, at the window, and a swallowed key goes no further.
    if (!watched->isWindowType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // X11 repeats a held key as release/press pairs; the hook this stands in
    // for repeats only the press, which the owner drops as a held key.
    if (key->isAutoRepeat() && type == QEvent::KeyRelease)
        return lastSwallowed_;
    const TapKey tap = FromNativeKeycode(key->nativeScanCode(), type == QEvent::KeyRelease,
                                         static_cast<uint32_t>(key->timestamp()));
    lastSwallowed_ = onKey_ ? onKey_(tap) : false;
    return lastSwallowed_;
}
