// The keyboard tap: native key codes become keystrokes, each keystroke is
// decided once (at its window), and held keys repeat only the press.
#include "platform/KeyTap.h"
#include "util/KeyTable.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The A key is 30 plus the X11 offset; the tests expect scan code 0x1E back, which is 30, so the
// tap has to take the offset off again.
constexpr uint32_t kX11KeyA = 30 + kX11KeycodeOffset;
constexpr uint32_t kX11VolumeUp = 115 + kX11KeycodeOffset;

// The Qt key stays Key_A whatever the native code, so a test can only pass if the tap works from
// the native scan code.
QKeyEvent KeyEvent(QEvent::Type type, uint32_t nativeCode, bool autoRepeat = false)
{
    return QKeyEvent(type, Qt::Key_A, Qt::NoModifier, nativeCode, 0, 0, QString(), autoRepeat);
}

} // namespace

TEST(KeyTap, NativeKeyCodesBecomeKeystrokes)
{
    const TapKey a = TKeyTap::FromNativeKeycode(kX11KeyA, false, 42);
    EXPECT_EQ(a.scanCode, 0x1E);
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(a.time, 42u);
    const TapKey up = TKeyTap::FromNativeKeycode(kX11VolumeUp, true, 0);
    EXPECT_EQ(KeyFromHookEvent(up.scanCode, up.flags).code, 0x80E9);
    EXPECT_TRUE(up.flags & kKeyFlagUp);
    EXPECT_EQ(TKeyTap::FromNativeKeycode(0, false, 0).scanCode, 0);
    EXPECT_EQ(TKeyTap::FromNativeKeycode(3, false, 0).scanCode, 0);
}

TEST(KeyTap, DecidesEachKeystrokeAtItsWindow)
{
    std::vector<TapKey> seen;
    bool swallow = true;
    TKeyTap tap([&](const TapKey& k) { seen.push_back(k); return swallow; }, {});
    QWindow window;
    QObject widgetLike;
    // QObject declares eventFilter public, so calls through this reference reach the tap's
    // override whatever access TKeyTap gives it.
    QObject& filter = tap;

    QKeyEvent press = KeyEvent(QEvent::KeyPress, kX11KeyA);
    // The callback's answer becomes the filter's result, and in Qt a true result stops the event
    // here.
    EXPECT_TRUE(filter.eventFilter(&window, &press));
    EXPECT_FALSE(filter.eventFilter(&widgetLike, &press)); // the same keystroke further on
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].scanCode, 0x1E);

    // Auto-repeat: the release half is not a keystroke, the press half is.
    QKeyEvent repeatUp = KeyEvent(QEvent::KeyRelease, kX11KeyA, true);
    QKeyEvent repeatDown = KeyEvent(QEvent::KeyPress, kX11KeyA, true);
    // The release half is swallowed without asking the callback, so these two events take seen
    // from 1 to 2, not 3.
    EXPECT_TRUE(filter.eventFilter(&window, &repeatUp));
    EXPECT_TRUE(filter.eventFilter(&window, &repeatDown));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].flags & kKeyFlagUp, 0);

    // The callback holds this variable by reference, so the next keystroke is let through by the
    // same tap.
    swallow = false;
    QKeyEvent release = KeyEvent(QEvent::KeyRelease, kX11KeyA);
    EXPECT_FALSE(filter.eventFilter(&window, &release));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].flags & kKeyFlagUp);

    QEvent other(QEvent::MouseButtonPress);
    EXPECT_FALSE(filter.eventFilter(&window, &other));
    EXPECT_EQ(seen.size(), 3u);
}

TEST(KeyTap, InstalledOnlyWhileWanted)
{
    TKeyTap tap([](const TapKey&) { return false; }, {});
    EXPECT_FALSE(tap.IsInstalled());
    tap.SetWanted(true);
    // Whether the application is active depends on where the test runs, so the expectation follows
    // that state instead of a fixed true.
    EXPECT_EQ(tap.IsInstalled(), QGuiApplication::applicationState() == Qt::ApplicationActive);
    tap.SetWanted(false);
    EXPECT_FALSE(tap.IsInstalled());
}
