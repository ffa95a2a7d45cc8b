// Captions drawn into the work bitmap, and per-element pictures.
#include "SkinFixture.h"

using namespace skintest;

namespace {

// Renders captions and element pictures into a small skin page and judges the result by reading
// pixels back from its bitmaps. SetUp creates a page with three elements on dark solid
// backgrounds; the tests style an element and look for the bright text pixels or sample single
// points. The element rectangles in SetUp are the basis of the coordinates used throughout.
class CaptionPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.writeLooks(200, 120);
        dir.writePage(SkinFolder::looksLines(), {"Label, 20,20,60,20", "Msg, 100,20,60,80", "Btn, 20,60,40,20"});
        page = CreateSkin(dir.folder(), "page.ini", &form, nullptr, nullptr, 0, 0, 0, 0);
        ASSERT_TRUE(page);
    }

    // Bounding box of the bright (text) pixels in the work bitmap.
    QRect BrightPixels(const QRect& area) const
    {
        // Joining a pixel to an empty rectangle gives just that pixel, so the box grows from the
        // first hit and stays empty when no text is found.
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (ColourRed(page->workBitmap->colourAt(x, y)) > 0x90)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // White text is used so that it passes the 0x90 red threshold, while the normal background
    // with 0x20 stays below it.
    void Style(const QString& name, const QString& text, int align, bool wrap)
    {
        SetButtonTextStyle(page.get(), name, text,
                           {.align = align, .looks = UniformLooks(10, STYLE_BOLD, 0xFFFFFF), .wordWrap = wrap});
    }

    SkinFolder dir;
    QWidget form;
    TSkinPtr page;
};

} // namespace

TEST_F(CaptionPage, LongSingleLineCaptionIsClippedAndMarkedCut)
{
    Style("Label", "A caption far wider than sixty pixels", 0, false);
    // The searched area is larger than the label, so text spilling past its edges would enlarge
    // the box and fail the check below.
    const QRect text = BrightPixels(QRect(0, 0, 200, 50));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(QRect(20, 20, 60, 20).contains(text)) << text.x() << "," << text.y() << " " << text.width();
    EXPECT_TRUE(FindButton(page.get(), "Label")->truncated);
    // A short text on the same element must clear the mark left by the long one.
    Style("Label", "Hi", 0, false);
    EXPECT_FALSE(FindButton(page.get(), "Label")->truncated);
}

TEST_F(CaptionPage, AlignmentInsets)
{
    Style("Label", "ab", -1, false);
    QRect text = BrightPixels(QRect(20, 20, 60, 20));
    ASSERT_FALSE(text.isEmpty());
    // The label starts at x 20, so left-aligned text begins 4 to 9 pixels inside it.
    EXPECT_GE(text.left(), 24);
    EXPECT_LT(text.left(), 30);
    Style("Label", "ab", 1, false);
    text = BrightPixels(QRect(20, 20, 60, 20));
    ASSERT_FALSE(text.isEmpty());
    // The label ends at 80, and the text keeps at least 4 pixels clear of that edge.
    EXPECT_LE(text.right(), 80 - 4);
    EXPECT_GT(text.right(), 70);
    Style("Label", "ab", 0, false);
    text = BrightPixels(QRect(20, 20, 60, 20));
    // The middle of the label is 20 + 60 / 2 = 50; a few pixels are allowed for the shapes of the
    // letters.
    EXPECT_NEAR(text.center().x(), 50, 3);
}

TEST_F(CaptionPage, WordWrapBreaksIntoLinesCentredVertically)
{
    Style("Msg", "one two three four", -1, true);
    const QRect text = BrightPixels(QRect(100, 20, 60, 80));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GT(text.height(), 30); // more than one line
    // The free height is split above and below.
    EXPECT_NEAR(text.top() - 20, 100 - text.bottom(), 8);
    EXPECT_FALSE(FindButton(page.get(), "Msg")->truncated);
    // Wrapped text is marked as cut when its lines need more than the 80 pixels of height.
    Style("Msg", "one two three four five six seven eight nine ten eleven twelve", -1, true);
    EXPECT_TRUE(FindButton(page.get(), "Msg")->truncated);
}

TEST_F(CaptionPage, CaptionLooksFollowTheState)
{
    SetButtonTextStyle(page.get(), "Btn", "Go", {.looks = StateLooks(10, STYLE_BOLD, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080)});
    const TSkinButton* btn = FindButton(page.get(), "Btn");
    EXPECT_EQ(CaptionLookIndex(btn), LOOK_NORMAL);
    SetButtonEnabled(page.get(), "Btn", false);
    EXPECT_EQ(CaptionLookIndex(btn), LOOK_DISABLED);
    SetButtonEnabled(page.get(), "Btn", true);
    // Being switched on selects the down look without any mouse press.
    SetButtonOn(page.get(), "Btn", true);
    EXPECT_EQ(CaptionLookIndex(btn), LOOK_DOWN);
    // A colour of 0x80000000 keeps the old one.
    SetButtonTextStyle(page.get(), "Btn", "Go",
                       {.looks = StateLooks(10, STYLE_BOLD, NO_COLOUR, NO_COLOUR, NO_COLOUR, NO_COLOUR)});
    // The second colour given to StateLooks above belongs to the over look, and it survives the
    // call with NO_COLOUR.
    EXPECT_EQ(btn->looks[LOOK_OVER].colour, 0x00FF00u);
    SetButtonTextColour(page.get(), "Btn", 0x123456, false);
    // Setting the text colour reaches the disabled look as well.
    EXPECT_EQ(btn->looks[LOOK_DISABLED].colour, 0x123456u);
}

TEST_F(CaptionPage, ButtonImagesPaintIntoThePageLooks)
{
    dir.write("btn_n.bmp", Solid(40, 20, 0x0000FF));
    dir.write("btn_o.bmp", Solid(40, 20, 0xFF0000));
    // The colour changes at x 40, inside the button's span of 20 to 60, so the two samples at the
    // end can show which part of the picture was used.
    dir.write("full.bmp", MakeBmp24(200, 120, [](int x, int) { return x < 40 ? 0x00FF00u : 0x00FFFFu; }));
    SetButtonImages(page.get(), "Btn", dir.folder(), "btn_n.bmp", "btn_o.bmp", "", "", false);
    EXPECT_EQ(page->normalBitmap->colourAt(30, 70), 0x0000FFu);
    EXPECT_EQ(page->disableBitmap->colourAt(30, 70), 0x0000FFu); // empty disabled name: the normal file
    EXPECT_EQ(page->overBitmap->colourAt(30, 70), 0xFF0000u);
    // The empty down name leaves the page's own down picture in place, unlike the empty disabled
    // name.
    EXPECT_EQ(page->downBitmap->colourAt(30, 70), kDown);
    EXPECT_EQ(page->normalBitmap->colourAt(61, 70), kNormal); // only the element's rectangle
    EXPECT_EQ(page->workBitmap->colourAt(30, 70), 0x0000FFu);  // redrawn

    // Same names again: nothing is reloaded.
    dir.write("btn_n.bmp", Solid(40, 20, 0xFFFFFF));
    // The normal file name is unchanged, so the rewritten file is not read and the old colour
    // stays.
    SetButtonImages(page.get(), "Btn", dir.folder(), "btn_n.bmp", "", "", "", false);
    EXPECT_EQ(page->normalBitmap->colourAt(30, 70), 0x0000FFu);

    // Same layout: the file is a full page, taken from the element's position.
    SetButtonImages(page.get(), "Btn", dir.folder(), "full.bmp", "", "", "", true);
    EXPECT_EQ(page->normalBitmap->colourAt(25, 70), 0x00FF00u);
    // Were the file's left edge placed at the element, x 45 would show picture column 25 and give
    // 0x00FF00; with page coordinates it is column 45.
    EXPECT_EQ(page->normalBitmap->colourAt(45, 70), 0x00FFFFu);
}

TEST_F(CaptionPage, SkinFontChangeRedrawsCaptions)
{
    Style("Label", "Text", 0, false);
    SetSkinFont(page.get(), "", 0, true); // empty name: nothing changes
    const QString family = page->workFont.family();
    // Picks whichever family is not in use, so the change is real whatever the default font is.
    SetSkinFont(page.get(), family == "Serif" ? "Sans" : "Serif", 0, true);
    EXPECT_NE(page->workFont.family(), family);
    EXPECT_FALSE(page->dirty); // redrawn and flushed
}
