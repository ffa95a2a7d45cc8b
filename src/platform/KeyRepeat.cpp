/*
 * Converts between stored repeat settings and milliseconds, and reads or writes the X server's
 * auto-repeat through the application's own display connection. Reading picks the setting nearest
 * to what the server reports; writing clamps the setting first. Without an X display the read
 * fails, and the setters then stop before writing.
 */
#include "platform/KeyRepeat.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {
constexpr int kMaxDelay = 3;
constexpr int kMaxSpeed = 31;

float RepeatsPerSecond(int speed) { return float(speed) * 27.5f * (1.0f / 31.0f) + 2.5f; }

// The application's own X display; null off X11.
Display* XDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool ReadRate(Display* display, unsigned& delayMs, unsigned& intervalMs)
{
    return display && XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delayMs, &intervalMs);
}

bool WriteRate(Display* display, unsigned delayMs, unsigned intervalMs)
{
    if (!display || !XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delayMs, intervalMs))
        return false;
    // Xlib buffers requests; this sends the change and waits until the server has processed it.
    XSync(display, False);
    return true;
}
} // namespace

int RepeatDelayMs(int delaySetting) { return 250 * (std::clamp(delaySetting, 0, kMaxDelay) + 1); }

int RepeatIntervalMs(int speedSetting)
{
    // Speed 0 gives 1000 / 2.5 = 400 ms, speed 31 gives 1000 / 30, rounded to 33 ms.
    return int(std::lround(1000.0f / RepeatsPerSecond(std::clamp(speedSetting, 0, kMaxSpeed))));
}

int RepeatDelaySettingFor(int delayMs)
{
    // 600 ms is 2.4 steps, rounded to 2, so setting 1 (500 ms); 100 ms would give -1 and is
    // clamped to 0.
    return std::clamp(int(std::lround(delayMs / 250.0)) - 1, 0, kMaxDelay);
}

int RepeatSpeedSettingFor(int intervalMs)
{
    int best = 0;
    // The strict comparison keeps the lower setting on a tie.
    for (int s = 1; s <= kMaxSpeed; ++s)
        if (std::abs(RepeatIntervalMs(s) - intervalMs) < std::abs(RepeatIntervalMs(best) - intervalMs))
            best = s;
    return best;
}

bool GetSystemRepeat(int& delaySetting, int& speedSetting)
{
    unsigned delayMs = 0, intervalMs = 0;
    if (!ReadRate(XDisplay(), delayMs, intervalMs))
        return false;
    delaySetting = RepeatDelaySettingFor(int(delayMs));
    speedSetting = RepeatSpeedSettingFor(int(intervalMs));
    return true;
}

bool SetSystemRepeatDelay(int delaySetting)
{
    Display* display = XDisplay();
    unsigned delayMs = 0, intervalMs = 0;
    // XKB sets delay and interval together, so the current interval is read first and written back
    // unchanged.
    return ReadRate(display, delayMs, intervalMs)
           && WriteRate(display, unsigned(RepeatDelayMs(delaySetting)), intervalMs);
}

bool SetSystemRepeatSpeed(int speedSetting)
{
    Display* display = XDisplay();
    unsigned delayMs = 0, intervalMs = 0;
    return ReadRate(display, delayMs, intervalMs)
           && WriteRate(display, delayMs, unsigned(RepeatIntervalMs(speedSetting)));
}
