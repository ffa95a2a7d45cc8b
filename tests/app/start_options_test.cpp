// The start words, and the choice of display server before the application
// object exists.
#include "app/StartOptions.h"
#include "platform/DisplayServer.h"

#include <gtest/gtest.h>

namespace {

// Checks two decisions made from plain values: what the start words mean, and which Qt platform to
// ask for. The tests call the functions directly, without an application object. The display cases
// form a table: a row gives an environment and whether windows are shown, and the parameterised
// test compares both answers with it.
TEST(StartOptions, WordsAreCaseSensitiveAndUnknownOnesCollected)
{
    // Ten words give seven flags, one trace path and two unknown words. Trace= without a path is
    // unknown and leaves the path given before it untouched.
    const StartOptions o = ParseStartOptions(
        {"Hide", "Simulate", "Trace=/tmp/t.log", "hide", "Trace=", "--help", "--version", "Demo", "Destroy", "DestroyDelete"});
    EXPECT_TRUE(o.hide);
    EXPECT_TRUE(o.simulate);
    EXPECT_TRUE(o.demo);
    EXPECT_TRUE(o.destroy);
    EXPECT_TRUE(o.destroyDelete);
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(o.version);
    EXPECT_EQ(o.traceFile, "/tmp/t.log");
    EXPECT_EQ(o.unknownWords, (QStringList{"hide", "Trace="}));

    const StartOptions none = ParseStartOptions({});
    EXPECT_FALSE(none.hide || none.simulate || none.help || none.version || none.destroy);
    EXPECT_TRUE(none.unknownWords.isEmpty());
}

TEST(StartOptions, OnlyHelpOrVersionEndTheProcessEarly)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AnswerInformationRequest(ParseStartOptions({"Simulate", "Hide"})));
    EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
    // Reading the captured output ends the capture, so it is started anew.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(AnswerInformationRequest(ParseStartOptions({"Simulate", "--version"})));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "vx70lum " VX_VERSION "\n");
}

struct DisplayCase {
    const char* name;
    DisplayEnvironment environment;
    bool showsWindows;
    // Empty means that no platform is asked for.
    const char* platform;
    // True only in the row with a Wayland display and no X display; with neither of them it stays
    // false.
    bool lacksX;
};

class DisplayChoice : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayChoice, PrefersXWaylandAndSaysWhenThereIsNoXServer)
{
    EXPECT_EQ(PreferredQtPlatform(GetParam().environment, GetParam().showsWindows), QByteArray(GetParam().platform));
    EXPECT_EQ(LacksXServer(GetParam().environment), GetParam().lacksX);
}

// The function at the end turns the first field into the test name, so names must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChoice,
    testing::Values(DisplayCase{"X11Desktop", {"", ":0", ""}, true, "", false},
                    DisplayCase{"WaylandWithXWayland", {"", ":1", "wayland-0"}, true, "xcb", false},
                    DisplayCase{"WaylandWithoutX", {"", "", "wayland-0"}, true, "", true},
                    DisplayCase{"UserChoiceKept", {"wayland", ":1", "wayland-0"}, true, "", false},
                    DisplayCase{"NoDisplayAtAll", {"", "", ""}, true, "", false},
                    // Destroy from a text console: no window, so no display is needed.
                    DisplayCase{"WindowlessWithoutDisplay", {"", "", ""}, false, "offscreen", false},
                    DisplayCase{"WindowlessOnX11", {"", ":0", ""}, false, "", false},
                    DisplayCase{"WindowlessUserChoiceKept", {"xcb", "", ""}, false, "", false}),
    [](const testing::TestParamInfo<DisplayCase>& param) { return std::string(param.param.name); });

} // namespace
