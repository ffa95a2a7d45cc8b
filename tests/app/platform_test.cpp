// Platform stand-ins: the repeat values of a profile as the system's
// auto-repeat, and typing text into the focused window.
#include "platform/KeyRepeat.h"
#include "platform/TypeText.h"
#include "util/EventWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

// Checks the conversion between a profile's repeat settings and milliseconds, then the functions
// that act on the system: setting the auto-repeat and typing into the focused window. The
// conversions stand on their own; the other two tests skip themselves when the X11 platform or the
// keyboard focus is missing.
TEST(KeyRepeat, SettingsBecomeDelaysAndIntervalsAndBack)
{
    struct Case {
        int setting;
        int ms;
    };
    // Each step adds 250 ms, and a setting outside 0 to 3 counts as the nearer end: -4 gives 250,
    // 9 gives 1000.
    for (const Case c : {Case{0, 250}, Case{1, 500}, Case{3, 1000}, Case{-4, 250}, Case{9, 1000}})
        EXPECT_EQ(RepeatDelayMs(c.setting), c.ms) << c.setting;
    // 2.5 repeats per second at 0, 30 at 31, 15.81 at 15.
    for (const Case c : {Case{0, 400}, Case{31, 33}, Case{15, 63}, Case{40, 33}})
        EXPECT_EQ(RepeatIntervalMs(c.setting), c.ms) << c.setting;
    for (int d = 0; d <= 3; ++d)
        EXPECT_EQ(RepeatDelaySettingFor(RepeatDelayMs(d)), d);
    // Intervals are compared, so the setting that comes back need not be the same number.
    for (int s = 0; s <= 31; ++s)
        EXPECT_EQ(RepeatIntervalMs(RepeatSpeedSettingFor(RepeatIntervalMs(s))), RepeatIntervalMs(s)) << s;
}

// Needs an X server: run with QT_QPA_PLATFORM=xcb and DISPLAY set.
TEST(KeyRepeat, SystemRepeatFollowsTheSettingsOnX11)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X11 platform";
    // The settings belong to the whole X server, so they are read first and put back at the end.
    int delay = -1, speed = -1;
    ASSERT_TRUE(GetSystemRepeat(delay, speed));
    ASSERT_TRUE(SetSystemRepeatDelay(2));
    ASSERT_TRUE(SetSystemRepeatSpeed(10));
    int newDelay = -1, newSpeed = -1;
    ASSERT_TRUE(GetSystemRepeat(newDelay, newSpeed));
    EXPECT_EQ(newDelay, 2);
    EXPECT_EQ(newSpeed, 10);
    SetSystemRepeatDelay(delay);
    SetSystemRepeatSpeed(speed);
}

TEST(TypeText, OneKeyEventPerUtf16UnitReachesTheFocusedWidget)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    if (!PumpUntil([&edit] { return QGuiApplication::focusObject() == &edit; }, std::chrono::seconds(2)))
        GTEST_SKIP() << "the window did not get the keyboard focus";
    const QString text = QString::fromUtf16(u"x\u00E9\u20AC!");
    ASSERT_TRUE(TypeTextIntoFocusedWindow(text));
    EXPECT_TRUE(PumpUntil([&] { return edit.text() == text; }, std::chrono::seconds(2))) << edit.text().toStdString();
}
