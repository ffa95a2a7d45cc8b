// Spin box, slider, progress bar, tint, swatch and picture elements.
#include "SkinFixture.h"
#include "skin/SkinKinds.h"

#include <climits>

using namespace skintest;

namespace {

class KindsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.writeLooks(200, 120);
        // Thumb pictures: 10 x 10, key colour on their sampled edge pixel.
        dir.write("scroll_arrow_up.bmp", MakeBmp24(10, 10, [](int x, int) { return x == 0 ? 0x00FF00u : 0x0000FFu; }));
        dir.write("scroll_arrow_left.bmp", MakeBmp24(10, 10, [](int, int y) { return y == 0 ? 0x00FF00u : 0x0000FFu; }));
        dir.writePage(SkinFolder::looksLines(), {
            "Spin, 10,10,60,20",
            "Slider, 10,40,100,10",
            "Vertical, 150,5,10,100",
            "Prog, 10,70,100,10",
            "Tint, 120,70,20,10",
            "Swatch, 120,90,20,10",
            "Pic, 10,90,40,20",
            "Frame, 60,90,30,20",
        });
        form = std::make_unique<QWidget>();
        page = CreateSkin(dir.folder(), "page.ini", form.get(), nullptr,
                          [this](TSkin*, TSkinButton* b) { events.push_back(b ? b->name : QString()); }, 0, 0, 0, 0);
        ASSERT_TRUE(page);
        ShowActive(form.get());
        image = page->image;
    }

    uint32_t Work(int x, int y) const { return page->workBitmap->colourAt(x, y); }

    SkinFolder dir;
    std::unique_ptr<QWidget> form;
    TSkinPtr page;
    TSkinImage* image = nullptr;
    QStringList events;
};

} // namespace

TEST_F(KindsPage, SpinBoxAtItsLimits)
{
    MakeSpin(page.get(), "Spin", 0, 5, 5, true, "V");
    TSkinButton* spin = FindButton(page.get(), "Spin");
    EXPECT_EQ(spin->caption, "V5");
    EXPECT_EQ(spin->valueBox.rect, (TRect{10, 10, 54, 30}));
    EXPECT_EQ(spin->textRect, spin->valueBox.rect);
    EXPECT_EQ(spin->upPart.rect, (TRect{54, 10, 70, 20}));
    EXPECT_EQ(spin->downPart.rect, (TRect{54, 20, 70, 30}));

    Click(image, {60, 12}); // up at the maximum: no event
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(spin->spinValue, 5);
    Click(image, {60, 25}); // down steps and drops the prefix
    EXPECT_EQ(events, QStringList{"Spin"});
    EXPECT_EQ(spin->spinValue, 4);
    EXPECT_EQ(spin->caption, "4");
    Click(image, {20, 15}); // the value box itself is an event without a change
    EXPECT_EQ(events.size(), 2);
    EXPECT_EQ(spin->spinValue, 4);

    SetSpinValue(page.get(), "Spin", 99, "P");
    EXPECT_EQ(spin->spinValue, 5);
    EXPECT_EQ(spin->caption, "P5");
    SetSliderValue(page.get(), "Spin", 1); // another kind: nothing
    EXPECT_EQ(spin->sliderValue, -1);
}

TEST_F(KindsPage, SliderThumbLayoutAndTrackClick)
{
    MakeSlider(page.get(), "Slider", {.minimum = 0, .maximum = 10, .value = 5});
    TSkinButton* slider = FindButton(page.get(), "Slider");
    EXPECT_FALSE(slider->vertical);
    EXPECT_EQ(slider->arrowIndex, 0);
    ASSERT_TRUE(slider->hasThumb);
    EXPECT_EQ(slider->thumb.rect, (TRect{55, 40, 65, 50}));
    DrawButton(page.get(), slider);
    // Fill (down look) up to the thumb's centre, thumb drawn without its key colour.
    EXPECT_EQ(Work(30, 45), kDown);
    EXPECT_EQ(Work(80, 45), kNormal);
    EXPECT_EQ(Work(57, 45), 0x0000FFu);
    EXPECT_EQ(Work(55, 45), kDown); // key-coloured column of the thumb is skipped

    Click(image, {105, 45}); // on the track near its right end: jumps there
    EXPECT_EQ(events, QStringList{"Slider"});
    EXPECT_EQ(slider->sliderValue, 10);
    EXPECT_EQ(slider->thumb.rect.left, 100);
    Click(image, {105, 45}); // same value: no event
    EXPECT_EQ(events.size(), 1);
}

TEST_F(KindsPage, SliderDragSendsOneEventPerChange)
{
    MakeSlider(page.get(), "Slider", {.minimum = 0, .maximum = 10});
    TSkinButton* slider = FindButton(page.get(), "Slider");
    EXPECT_EQ(slider->thumb.rect.left, 10);
    Move(image, {15, 45});
    Press(image, {15, 45});
    EXPECT_EQ(slider->capturedPart, &slider->thumb);
    Move(image, {24, 45}, true); // one step of 9 pixels
    EXPECT_EQ(slider->sliderValue, 1);
    EXPECT_EQ(slider->thumb.rect.left, 19); // centred on the pointer
    Move(image, {25, 45}, true);            // same value: no new event
    Move(image, {60, 45}, true);
    Move(image, {200, 45}, true); // beyond the track: clamped
    EXPECT_EQ(slider->sliderValue, 10);
    EXPECT_EQ(slider->thumb.rect.left, 100);
    Release(image, {200, 45});
    EXPECT_EQ(events.size(), 3);
    EXPECT_EQ(slider->thumb.rect.left, 100);
    EXPECT_EQ(slider->capturedPart, nullptr);
}

TEST_F(KindsPage, ReversedVerticalSliderHasItsMinimumAtTheTop)
{
    MakeSlider(page.get(), "Vertical", {.minimum = 0, .maximum = 10, .reversed = true});
    TSkinButton* slider = FindButton(page.get(), "Vertical");
    EXPECT_TRUE(slider->vertical);
    EXPECT_EQ(slider->arrowIndex, 2);
    EXPECT_EQ(slider->thumb.rect, (TRect{150, 5, 160, 15}));
    SetSliderValue(page.get(), "Vertical", 10);
    EXPECT_EQ(slider->thumb.rect, (TRect{150, 95, 160, 105}));
    SetSliderValue(page.get(), "Vertical", -4); // clamped
    EXPECT_EQ(slider->sliderValue, 0);
}

TEST_F(KindsPage, SliderWithoutThumbPicture)
{
    // No down arrow exists: thumb side 1 on a wide track has no picture.
    MakeSlider(page.get(), "Slider", {.minimum = 0, .maximum = 100, .value = 50, .thumbSide = 1});
    TSkinButton* slider = FindButton(page.get(), "Slider");
    EXPECT_FALSE(slider->hasThumb);
    EXPECT_EQ(slider->position, QPoint(60, 40));
    DrawButton(page.get(), slider);
    EXPECT_EQ(Work(59, 45), kDown);
    EXPECT_EQ(Work(60, 45), kNormal);
}

TEST_F(KindsPage, ProgressBarPercentAndFill)
{
    MakeProgress(page.get(), "Prog", {.minimum = 0, .maximum = 3, .value = 1, .showPercent = true});
    TSkinButton* bar = FindButton(page.get(), "Prog");
    EXPECT_EQ(bar->caption, "33%");
    MakeProgress(page.get(), "Prog", {.minimum = 0, .maximum = 3, .value = 1});
    EXPECT_EQ(bar->caption, "");
    DrawButton(page.get(), bar);
    // 34 percent of 100 pixels, from the left, in the over look (above the threshold).
    EXPECT_EQ(Work(43, 75), kOver);
    EXPECT_EQ(Work(44, 75), kNormal);
    MakeProgress(page.get(), "Prog", {.minimum = 0, .maximum = 3, .value = 1, .threshold = 50, .reversed = true}); // below the threshold, reversed
    DrawButton(page.get(), bar);
    EXPECT_EQ(Work(75, 75), kNormal);
    EXPECT_EQ(Work(76, 75), kDown);

    MakeProgress(page.get(), "Prog", {.minimum = 0, .maximum = 100, .value = -1, .showPercent = true});
    EXPECT_EQ(bar->caption, "?");
    SetProgressRange(page.get(), "Prog", 5, 5, 7); // empty range counts as 1
    EXPECT_EQ(bar->caption, "0%");
    Click(image, {20, 75});
    EXPECT_TRUE(events.isEmpty()); // never an event
}

TEST_F(KindsPage, TintWithoutAlphaUsesWeightHundred)
{
    MakeTint(page.get(), "Tint", -1);
    SetButtonColour(page.get(), "Tint", MakeColour(255, 0, 0), -1, true);
    const uint32_t c = Work(125, 75);
    EXPECT_EQ(ColourRed(c), (100 * 255 + 155 * 0x20) / 256);
    EXPECT_EQ(ColourGreen(c), (155 * 0x20) / 256);
    // A given alpha keeps its low byte.
    SetButtonColour(page.get(), "Tint", MakeColour(255, 0, 0), 0x1FF, true);
    EXPECT_EQ(FindButton(page.get(), "Tint")->tintAlpha, 255);
}

TEST_F(KindsPage, TintFollowsColourMaskWhenPresent)
{
    // Mask dark only in the left half of the tint element.
    dir.write("cmask.bmp", MakeBmp24(200, 120, [](int x, int) { return x < 130 ? 0u : 0xFFFFFFu; }));
    dir.writePage(SkinFolder::looksLines() + "\r\nColorMask=cmask.bmp", {"Tint, 120,70,20,10"}, "tint.ini");
    TSkinPtr tinted = CreateSkin(dir.folder(), "tint.ini", form.get(), nullptr, nullptr, 0, 0, 0, 0);
    ASSERT_TRUE(tinted);
    MakeTint(tinted.get(), "Tint", 255);
    SetButtonColour(tinted.get(), "Tint", MakeColour(0, 0, 255), 255, true);
    EXPECT_GT(ColourBlue(tinted->workBitmap->colourAt(125, 75)), 200);
    EXPECT_EQ(tinted->workBitmap->colourAt(135, 75), kNormal);
}

// A new picture over the element's look shows in all of it at the next colour,
// not only under the tint.
TEST_F(KindsPage, TintRedrawnAfterItsLookChangedShowsTheNewLookEverywhere)
{
    dir.write("cmask.bmp", MakeBmp24(200, 120, [](int x, int) { return x < 130 ? 0u : 0xFFFFFFu; }));
    dir.write("grey.bmp", MakeBmp24(200, 120, [](int, int) { return 0x808080u; }));
    dir.writePage(SkinFolder::looksLines() + "\r\nColorMask=cmask.bmp", {"Tint, 120,70,20,10"}, "tint.ini");
    TSkinPtr tinted = CreateSkin(dir.folder(), "tint.ini", form.get(), nullptr, nullptr, 0, 0, 0, 0);
    ASSERT_TRUE(tinted);
    MakeTint(tinted.get(), "Tint", 255);
    for (uint32_t colour : {MakeColour(0, 0, 255), MakeColour(0, 255, 0)})
        SetButtonColour(tinted.get(), "Tint", colour, 255, true);
    ASSERT_EQ(tinted->workBitmap->colourAt(135, 75), kNormal);
    ASSERT_TRUE(tinted->normalBitmap.overlay(QRect(120, 70, 20, 10), dir.folder() + "grey.bmp", QPoint(120, 70)));
    SetButtonColour(tinted.get(), "Tint", MakeColour(255, 0, 0), 255, true);
    EXPECT_EQ(tinted->workBitmap->colourAt(135, 75), 0x808080u);
    EXPECT_EQ(ColourRed(tinted->workBitmap->colourAt(125, 75)), 255 * 255 / 256);
}

// Mask runs of every length from 1 to 40 pixels, starting at every byte phase,
// over a look whose every pixel differs: each masked channel becomes
// (alpha * colour + (255 - alpha) * look) / 256, every other pixel keeps the look.
TEST_F(KindsPage, MaskedTintBlendsEachChannelOfRunsOfAnyLength)
{
    constexpr int kWidth = 64, kHeight = 41;
    const auto look = [](int x, int y) { return MakeColour(x * 4 + y, 255 - x * 3, (x * 7 + y * 5) & 0xFF); };
    const auto masked = [](int x, int y) { return y > 0 && x >= y % 5 && x < y % 5 + y; };
    // One row more than the element: the element does not reach the picture's edge.
    dir.write("varied.bmp", MakeBmp24(kWidth, kHeight + 1, look));
    dir.write("runs.bmp", MakeBmp24(kWidth, kHeight + 1, [&](int x, int y) { return masked(x, y) ? 0u : 0xFFFFFFu; }));
    dir.writePage("Normal=varied.bmp\r\nColorMask=runs.bmp", {QStringLiteral("Tint, 0,0,%1,%2").arg(kWidth).arg(kHeight)},
                  "runs.ini");
    TSkinPtr tinted = CreateSkin(dir.folder(), "runs.ini", form.get(), nullptr, nullptr, 0, 0, 0, 0);
    ASSERT_TRUE(tinted);
    const struct {
        uint32_t colour;
        int alpha;
    } cases[] = {{MakeColour(255, 0, 0), 100}, {MakeColour(10, 200, 77), 255}, {MakeColour(255, 255, 255), 1}};
    for (const auto& c : cases) {
        MakeTint(tinted.get(), "Tint", c.alpha);
        SetButtonColour(tinted.get(), "Tint", c.colour, c.alpha, true);
        const int keep = 255 - c.alpha;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t under = look(x, y);
                const auto blend = [&](int colour, int channel) { return (c.alpha * colour + keep * channel) / 256; };
                const uint32_t expected = masked(x, y) ? MakeColour(blend(ColourRed(c.colour), ColourRed(under)),
                                                                    blend(ColourGreen(c.colour), ColourGreen(under)),
                                                                    blend(ColourBlue(c.colour), ColourBlue(under)))
                                                       : under;
                if (tinted->workBitmap->colourAt(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " alpha " << c.alpha;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(KindsPage, SwatchNeverGivenAColourIsBlack)
{
    MakeColourSwatch(page.get(), "Swatch", false);
    RefreshButtons(page.get(), "Swatch", false);
    EXPECT_EQ(Work(125, 95), 0u);
    SetButtonColour(page.get(), "Swatch", NO_COLOUR, 0, true);
    EXPECT_EQ(Work(125, 95), kNormal);
    SetButtonRainbow(page.get(), "Swatch", true);
    // The ramp starts at pure red and moves toward blue.
    EXPECT_EQ(Work(120, 95), MakeColour(255, 0, 0));
    EXPECT_GT(ColourBlue(Work(124, 95)), 0);
    EXPECT_EQ(Work(124, 99), Work(124, 95));
}

TEST_F(KindsPage, PictureShownOnceAndClearedWhenMissing)
{
    dir.write("pic.bmp", Solid(100, 100, 0x0000FF));
    MakePicture(page.get(), "Pic", "Frame");
    TSkinButton* pic = FindButton(page.get(), "Pic");
    EXPECT_EQ(pic->kind, KIND_PICTURE);
    EXPECT_FALSE(pic->enabled);
    EXPECT_FALSE(FindButton(page.get(), "Frame")->visible);
    EXPECT_EQ(pic->sourceRect, (TRect{60, 90, 90, 110}));

    ShowPicture(page.get(), dir.folder(), "Pic", ""); // wrong order of arguments: a missing file
    ShowPicture(page.get(), "Pic", dir.folder(), "pic.bmp");
    // The frame's left lies beyond the element's width, so the picture is
    // shown from its top-left corner over the whole element.
    EXPECT_EQ(Work(15, 95), 0x0000FFu);
    EXPECT_EQ(Work(49, 109), 0x0000FFu);
    EXPECT_EQ(Work(50, 95), kNormal);

    dir.write("pic.bmp", Solid(100, 100, 0x00FF00));
    ShowPicture(page.get(), "Pic", dir.folder(), "pic.bmp"); // same path: nothing
    EXPECT_EQ(Work(15, 95), 0x0000FFu);

    ShowPicture(page.get(), "Pic", dir.folder(), "gone.bmp");
    EXPECT_EQ(Work(15, 95), kNormal);
    // General drawing never paints a picture.
    RefreshButtons(page.get(), QString(), false);
    EXPECT_EQ(Work(15, 95), kNormal);
}

TEST_F(KindsPage, ExtremeRangesStayInRange)
{
    MakeProgress(page.get(), "Prog", {.minimum = INT_MIN, .maximum = INT_MAX, .showPercent = true});
    EXPECT_EQ(FindButton(page.get(), "Prog")->caption, "50%");
    DrawButton(page.get(), FindButton(page.get(), "Prog"));

    MakeSpin(page.get(), "Spin", INT_MIN, INT_MAX, INT_MAX, true, "");
    Click(image, {60, 12}); // up at INT_MAX: no step, no overflow
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(FindButton(page.get(), "Spin")->spinValue, INT_MAX);

    MakeSlider(page.get(), "Slider", {.minimum = INT_MIN, .maximum = INT_MAX, .value = INT_MAX, .reversed = true});
    TSkinButton* slider = FindButton(page.get(), "Slider");
    EXPECT_EQ(slider->thumb.rect.left, 10); // reversed: the maximum is at the start
    Click(image, {105, 45});
    EXPECT_EQ(slider->sliderValue, INT_MIN);
}

TEST(PictureGeometry, SourceRectangleNarrowsOrShifts)
{
    SkinFolder dir;
    dir.writeLooks(200, 120);
    // Picture 50 x 30 whose colour encodes x and y.
    dir.write("grid.bmp", MakeBmp24(50, 30, [](int x, int y) { return MakeColour(x, y, 7); }));
    dir.writePage(SkinFolder::looksLines(), {"Pic, 10,10,40,20", "Small, 5,3,10,8", "Shift, 30,2,40,20",
                                             "Pic2, 100,10,40,20", "Pic3, 140,10,55,40"});
    QWidget form;
    TSkinPtr page = CreateSkin(dir.folder(), "page.ini", &form, nullptr, nullptr, 0, 0, 0, 0);
    ASSERT_TRUE(page);
    auto work = [&](int x, int y) { return page->workBitmap->colourAt(x, y); };

    // A source narrower than the element narrows the destination to it.
    MakePicture(page.get(), "Pic", "Small");
    ShowPicture(page.get(), "Pic", dir.folder(), "grid.bmp");
    EXPECT_EQ(work(10, 10), MakeColour(5, 3, 7));
    EXPECT_EQ(work(19, 17), MakeColour(14, 10, 7));
    EXPECT_EQ(work(20, 10), kNormal);
    EXPECT_EQ(work(10, 18), kNormal);

    // A source reaching past the picture's right edge is shifted left to end at it.
    MakePicture(page.get(), "Pic2", "Shift");
    ShowPicture(page.get(), "Pic2", dir.folder(), "grid.bmp");
    EXPECT_EQ(work(100, 10), MakeColour(10, 2, 7));
    EXPECT_EQ(work(139, 29), MakeColour(49, 21, 7));

    // A picture smaller than the element leaves the rest untouched.
    MakePicture(page.get(), "Pic3", "");
    ShowPicture(page.get(), "Pic3", dir.folder(), "grid.bmp");
    EXPECT_EQ(work(189, 39), MakeColour(49, 29, 7));
    EXPECT_EQ(work(190, 10), kNormal);
    EXPECT_EQ(work(150, 40), kNormal);
}

// Tint elements shown at once go straight into the window: what is on the
// screen is the bitmap.
TEST_F(KindsPage, TintsShownAtOnceAreWhatTheBitmapHolds)
{
    MakeTint(page.get(), "Tint", 200);
    const int before = image->timesShown();
    for (uint32_t colour : {MakeColour(255, 0, 0), MakeColour(0, 90, 255), MakeColour(12, 240, 7)}) {
        SetButtonColour(page.get(), "Tint", colour, 200, false);
        FlushImageNow(page.get());
    }
    EXPECT_GE(image->timesShown() - before, 3);
    const QImage screen = form->screen()
                              ->grabWindow(form->winId(), 0, 0, image->width(), image->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen, image->renderedPicture().convertToFormat(QImage::Format_RGB32));
}
