// The colour field and hue bar over the backlight page: shown only while the
// lighting has a colour, showing that colour, and a pick previews the
// nearest basic colour on the keyboard like its swatch.
#include "PagesFixture.h"
#include "skin/SkinKinds.h"

namespace {
using P = TKeyboardPages;
// One settings preview, as the command codes in sending order. Comparing the whole list also fails
// on a repeated or additional command.
const std::vector<int> kPreview = {kbd::kBeginPreview, kbd::kWriteSettingsMemory, kbd::kPreviewState};

void Press(QWidget* widget, QEvent::Type type, QPoint pos)
{
    // Qt reports a move without a causing button but with the held ones, and a release with its
    // button as the cause but no longer held. A widget that asks buttons() whether a drag is going
    // on depends on both.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the outcome on its next line
    // without pumping events.
    QApplication::sendEvent(widget, &event);
}

// Where the bar shows a hue.
QPoint BarPoint(const TColourHueBar* bar, int hue)
{
    // Going through BarPosition with the bar's present height keeps the tests free of pixel
    // positions.
    return QPoint(bar->width() / 2, BarPosition(hue, bar->height()));
}
} // namespace

class ColourFieldTest : public PagesTest {
protected:
    // "Breathe" (speed and colour) in the given colour, with the backlight page shown.
    void ShowBreathe(int colour)
    {
        // This is a reference into the selected profile, so the writes below bypass the pages.
        // They show nothing until RefreshPages at the end.
        DeviceSettings& s = Selected().deviceSettings.settings;
        s.userMode = 0;
        s.effectGroup = 0;
        s.groupVariant[0] = 1;
        s.effectColour = uint8_t(colour);
        device->ShowPage(P::kBacklightPage);
        pages->RefreshPages();
    }
    std::array<int, 3> Spins() const
    {
        TSkin* page = Page(P::kBacklightPage);
        return {FindButton(page, "Color Preview R")->spinValue, FindButton(page, "Color Preview G")->spinValue,
                FindButton(page, "Color Preview B")->spinValue};
    }
};

TEST(NearestBasicColour, ByHueOrWhiteWhenPale)
{
    // The hue goes round: 355 is nearer to red at 360 than to any other basic colour, so it gives
    // 0. The last cases fix the limit of pale: saturation 128 still goes by hue, 127 gives white
    // (7) whatever the hue.
    struct Case {
        int hue, saturation, expected;
    } cases[] = {
        {0, 255, 0},   {355, 255, 0}, {25, 200, 1},  {60, 255, 2},  {110, 255, 3}, {185, 255, 4},
        {235, 255, 5}, {290, 255, 6}, {320, 128, 6}, {120, 127, 7}, {0, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::NearestBasicColour(c.hue, c.saturation), c.expected) << c.hue << "/" << c.saturation;
}

TEST_F(ColourFieldTest, ShownOverItsPlacesWithTheEffectColourAndHiddenWithoutColour)
{
    ShowBreathe(5); // blue
    TColourField* field = pages->ColourField();
    TColourHueBar* bar = pages->HueBar();
    ASSERT_TRUE(field && bar);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(bar->isVisible());
    const TRect& place = FindButton(Page(P::kBacklightPage), "Color Select Panel")->main.rect;
    // The field takes its size from the skin's own element, so only the size is compared, not a
    // fixed number.
    EXPECT_EQ(field->geometry().size(), QSize(place.width(), place.height()));
    EXPECT_TRUE(bar->isVertical());
    // The profile holds just the index 5. The field must turn it into pure blue, and the bar into
    // that blue's hue, 240 degrees.
    EXPECT_EQ(field->colour(), MakeColour(0, 0, 255));
    EXPECT_EQ(bar->hue(), 240);

    DeviceSettings& s = Selected().deviceSettings.settings;
    s.groupVariant[0] = 0; // "Trial of light": no colour
    pages->RefreshPages();
    EXPECT_FALSE(field->isVisible());
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ColourFieldTest, HueBarPickPreviewsTheNearestBasicColour)
{
    ShowBreathe(0); // red
    TColourHueBar* bar = pages->HueBar();
    // Taken before the press, so that Commands(mark) leaves out what showing the page may have
    // sent.
    const size_t mark = Mark();
    // Hue 118 is deliberately not a basic hue. The nearest is 120, which is green, index 3.
    Press(bar, QEvent::MouseButtonPress, BarPoint(bar, 118));
    EXPECT_EQ(Selected().deviceSettings.settings.effectColour, 3); // green
    EXPECT_EQ(Codes(Commands(mark)), kPreview);
    // Byte 5 of the settings is the effect colour. It is followed from the profile through the
    // block sent to what the keyboard then uses.
    EXPECT_EQ(LastSettingsWrite(mark)[5], 3);
    EXPECT_EQ(emulator.EffectiveSettings()[5], 3);
    // The numbers are those of the basic colour, not of the hue picked: 118 would have a little
    // red in it.
    EXPECT_EQ(Spins(), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(edits[1].text(), "255");
    // Swatch names count from 1 and colour indexes from 0, so index 3 is "Basic Color4".
    EXPECT_TRUE(IsButtonOn(Page(P::kBacklightPage), "Basic Color4"));

    // Dragging within the same basic colour sends nothing more.
    const size_t still = Mark();
    // Hue 125 is still nearest to 120, so the index stays 3 and there is nothing new to preview.
    Press(bar, QEvent::MouseMove, BarPoint(bar, 125));
    EXPECT_TRUE(Commands(still).empty());
    Press(bar, QEvent::MouseButtonRelease, BarPoint(bar, 125));
    EXPECT_EQ(bar->hue(), 120); // let go: the bar shows the basic colour
}

TEST_F(ColourFieldTest, FieldPickOnThePaleSideGivesWhiteAndTheMarkerReturnsOnRelease)
{
    ShowBreathe(5); // blue
    TColourField* field = pages->ColourField();
    // Close to the field's top left corner, where a pick has to come out pale and so give white
    // (7), although the profile was blue.
    const QPoint pale(2, 2);
    const size_t mark = Mark();
    Press(field, QEvent::MouseButtonPress, pale);
    EXPECT_EQ(Selected().deviceSettings.settings.effectColour, 7);
    EXPECT_EQ(LastSettingsWrite(mark)[5], 7);
    // The preview turns white on the press already; the field's own colour is checked only after
    // the release.
    EXPECT_EQ(FindButton(Page(P::kBacklightPage), "Color Preview")->colour, MakeColour(255, 255, 255));
    Press(field, QEvent::MouseButtonRelease, pale);
    EXPECT_EQ(field->colour(), MakeColour(255, 255, 255));
}

TEST_F(ColourFieldTest, PickInUserModePaintsTheSelectedKeys)
{
    ProfileRecord& record = Selected();
    // In user mode a pick goes to userColour and the selected keys instead of to effectColour.
    record.deviceSettings.settings.userMode = 1;
    record.userColour = 0;
    device->ShowPage(P::kBacklightPage);
    pages->RefreshPages();
    int key = -1;
    // The map holds the matrix code plus one, so 21 finds the key with code 20, the one looked up
    // in the colour map below. The search ends at the first match.
    for (int i = 0; i < kKeyListSize && key < 0; ++i)
        if (device->Layout().keyMatrixMap[size_t(i)] == 21)
            key = i;
    ASSERT_GE(key, 0);
    // A key button that is on counts as selected, and selected keys are what a pick paints.
    FindButton(pages->Picture(), QString::fromLatin1(kKeyList[key]))->on = 1;
    TColourHueBar* bar = pages->HueBar();
    ASSERT_TRUE(bar->isVisible());
    const size_t mark = Mark();
    Press(bar, QEvent::MouseButtonPress, BarPoint(bar, 240));
    Press(bar, QEvent::MouseButtonRelease, BarPoint(bar, 240));
    EXPECT_EQ(record.userColour, 5);
    // A key's colour is the basic colour's index plus one, because 0 means unlit: index 5 is
    // stored as 6.
    EXPECT_EQ(pages->KeyColour(record, key), 6);
    EXPECT_EQ(emulator.EffectiveColourMap()[size_t(ColourMapIndex(20))], 6);
    // Calling front() on an empty vector is undefined, so the test has to stop here if nothing was
    // sent.
    ASSERT_FALSE(Commands(mark).empty());
    EXPECT_EQ(Commands(mark).front().code, kbd::kBeginPreview);
}
