// Creating pages from description files: fallbacks, elements, pictures,
// colour key, mask region and placement.
#include "SkinFixture.h"
#include "skin/SkinKinds.h"
#include "util/ProcessState.h"

#include <QRegion>

using namespace skintest;

namespace {
// Builds a page with no click function and at offset 0, 0, so each test states only what it
// varies. A maximum of 0 means no limit in that direction.
TSkinPtr Create(SkinFolder& dir, QWidget* form, int maxW = 0, int maxH = 0, const QString& file = "page.ini")
{
    return CreateSkin(dir.folder(), file, form, nullptr, 0, 0, maxW, maxH);
}
} // namespace

TEST(SkinPage, MissingFileOrNormalGivesNull)
{
    // The steps share one folder and rewrite the same description file, so each failure comes from
    // the Normal entry of that step alone.
    SkinFolder dir;
    QWidget form;
    EXPECT_FALSE(Create(dir, &form)); // no description file

    dir.writePage("Over=over.bmp", {"A, 1,1,5,5"});
    EXPECT_FALSE(Create(dir, &form)); // no Normal key

    dir.writePage("Normal=missing.bmp", {"A, 1,1,5,5"});
    EXPECT_FALSE(Create(dir, &form));

    // Cut to 60 bytes, the file starts like a bitmap but its pixel data is incomplete. Such a
    // picture must be refused, not shown in part.
    dir.write("broken.bmp", Solid(10, 10, kNormal).left(60));
    dir.writePage("Normal=broken.bmp", {"A, 1,1,5,5"});
    EXPECT_FALSE(Create(dir, &form));

    // The first three bytes are the usual start of a JPEG file. The length of 12 takes in the
    // string's closing zero byte.
    dir.write("broken.jpg", QByteArray("\xFF\xD8\xFF garbage", 12));
    dir.writePage("Normal=broken.jpg", {"A, 1,1,5,5"});
    EXPECT_FALSE(Create(dir, &form));

    // The content is a valid bitmap, yet the page fails because the file name has no extension.
    dir.write("noext", Solid(10, 10, kNormal));
    dir.writePage("Normal=noext", {"A, 1,1,5,5"});
    EXPECT_FALSE(Create(dir, &form));
    // Nothing of the failed pages is left on the form.
    EXPECT_TRUE(form.findChildren<TSkinImage*>().isEmpty());
}

TEST(SkinPage, ElementsInFileOrderWithColoursFromNormal)
{
    SkinFolder dir;
    // Left half red, right half blue.
    dir.write("normal.bmp", MakeBmp24(100, 50, [](int x, int) { return x < 50 ? 0x0000FFu : 0xFF0000u; }));
    // OffsetX moves each element 10 to the right. Second would then span 70 to 110 across and 0 to
    // 50 down on a page of 100 x 50, so its right and bottom edges are pulled in to 99 and 49.
    dir.writePage("Normal=normal.bmp\r\nOffsetX=10", {"First, 0,0,20,20", "bad,1,2,3,4", "Second, 60,0,40,50",
                                                      "First, 30,30,5,5"});
    QWidget form;
    TSkinPtr page = Create(dir, &form);
    ASSERT_TRUE(page);
    // Four lines give three elements: the one named bad is dropped without failing the page, while
    // the repeated name First is kept as an element of its own.
    ASSERT_EQ(page->buttons.size(), 3u);
    EXPECT_EQ(page->buttons[0]->name, "First");
    // A line holds left, top, width and height, while the rectangle holds edges: left 0 + 10 = 10,
    // right 10 + 20 = 30.
    EXPECT_EQ(page->buttons[0]->elementRect, (TRect{10, 0, 30, 20}));
    // Colours keep red in the low byte, so 0x0000FF is the red of the left half, where this
    // element lies.
    EXPECT_EQ(page->buttons[0]->backColour, 0x0000FFu);
    // The page names no Over picture, so the hover colour is derived from the background: 0xFFFFFF
    // - 0x0000FF = 0xFFFF00.
    EXPECT_EQ(page->buttons[0]->looks[LOOK_OVER].colour, 0xFFFF00u); // inverted red
    // Right edge at the page width is pulled in by one pixel, after the offset.
    EXPECT_EQ(page->buttons[1]->elementRect, (TRect{70, 0, 99, 49}));
    EXPECT_EQ(page->buttons[1]->backColour, 0xFF0000u);
    // Lookup is exact and the first of equal names wins.
    EXPECT_EQ(FindButton(page.get(), "First"), page->buttons[0].get());
    EXPECT_FALSE(FindButton(page.get(), "first"));
    // The image control shows Normal at the page's size.
    ASSERT_TRUE(page->image);
    EXPECT_EQ(page->image->size(), QSize(100, 50));
    // QColor takes red first, so this is the same blue that is written 0xFF0000 in the page's own
    // colours.
    EXPECT_EQ(page->image->renderedPicture().pixelColor(75, 10), QColor(0, 0, 255));
    // Operations on unknown names do nothing.
    SetButtonText(page.get(), "nobody", "x");
    SetButtonEnabled(page.get(), "nobody", false);
    // An unknown name reads as disabled, so a caller cannot tell the two apart from this answer.
    EXPECT_FALSE(IsButtonEnabled(page.get(), "nobody"));
}

TEST(SkinPage, PicturesFromPageFolderArrowsFromFolderArgument)
{
    SkinFolder dir;
    dir.write("sub/normal.bmp", Solid(40, 20, kNormal));
    dir.write("sub/over.bmp", Solid(40, 20, kOver));
    dir.write("normal.bmp", Solid(40, 20, 0x0000FF)); // must not be used
    // Only the first column is green, which shows where the key colour is sampled.
    dir.write("scroll_arrow_up.bmp", MakeBmp24(6, 4, [](int x, int) { return x == 0 ? 0x00FF00u : 0xFFFFFFu; }));
    dir.write("sub/scroll_arrow_down.bmp", Solid(6, 4, 0x123456)); // not in the folder argument
    dir.writePage("Normal=normal.bmp\r\nOver=over.bmp", {"A, 1,1,5,5"}, "sub/page.ini");
    QWidget form;
    // The description file lies in a subfolder, and its name may use a backslash. Page pictures
    // are looked up beside that file, arrows in the folder passed as the first argument.
    TSkinPtr page = CreateSkin(dir.folder(), "sub\\page.ini", &form, nullptr, 0, 0, 0, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->normalBitmap->colourAt(0, 0), kNormal);
    ASSERT_TRUE(page->overBitmap);
    // A look without a key in the file stays null; it is not filled with a copy of Normal.
    EXPECT_FALSE(page->downBitmap);
    ASSERT_TRUE(page->arrowBitmaps[ARROW_UP]);
    EXPECT_EQ(page->arrowKeyColors[ARROW_UP], 0x00FF00u); // sampled at (0, height / 2)
    EXPECT_FALSE(page->arrowBitmaps[ARROW_DOWN]);
    // 0 is also the value of black, so whether an arrow exists must be told from its bitmap, not
    // from its key colour.
    EXPECT_EQ(page->arrowKeyColors[ARROW_DOWN], 0u);
}

TEST(SkinPage, MaximumSizeCropsPagePicturesNotArrows)
{
    SkinFolder dir;
    dir.writeLooks(80, 60);
    dir.write("scroll_arrow_left.bmp", Solid(30, 30, 0x111111));
    dir.writePage(SkinFolder::looksLines(), {"A, 1,1,5,5"});
    QWidget form;
    // Limits the width to 50 and leaves the height open, so 80 x 60 becomes 50 x 60.
    TSkinPtr page = Create(dir, &form, 50, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->normalBitmap->width(), 50);
    EXPECT_EQ(page->normalBitmap->height(), 60);
    // The looks are cropped alike, so a position means the same spot in each of them.
    EXPECT_EQ(page->overBitmap->width(), 50);
    EXPECT_EQ(page->workBitmap->width(), 50);
    EXPECT_EQ(page->arrowBitmaps[ARROW_LEFT]->width(), 30);
    EXPECT_EQ(page->image->width(), 50);
}

TEST(SkinPage, PagesOfAFolderShareItsArrowPicturesUntilTheFileChanges)
{
    SkinFolder dir;
    dir.writeLooks(80, 60);
    dir.write("scroll_arrow_left.bmp", Solid(30, 30, 0x111111));
    dir.writePage(SkinFolder::looksLines(), {"A, 1,1,5,5"});
    QWidget form;
    // Both pages stay alive to the end of the test, so the picture they share is still in use when
    // its file changes.
    TSkinPtr first = Create(dir, &form, 0, 0);
    TSkinPtr second = Create(dir, &form, 0, 0);
    ASSERT_TRUE(first && second && first->arrowBitmaps[ARROW_LEFT]);
    // Compares pointers: the two pages hold one and the same picture.
    EXPECT_EQ(first->arrowBitmaps[ARROW_LEFT], second->arrowBitmaps[ARROW_LEFT]); // decoded once
    dir.write("scroll_arrow_left.bmp", Solid(20, 20, 0x222222));
    TSkinPtr third = Create(dir, &form, 0, 0);
    ASSERT_TRUE(third && third->arrowBitmaps[ARROW_LEFT]);
    // The changed file is noticed when the next page is built, and gives a new picture instead of
    // altering the shared one.
    EXPECT_EQ(third->arrowBitmaps[ARROW_LEFT]->width(), 20);
    EXPECT_EQ(first->arrowBitmaps[ARROW_LEFT]->width(), 30); // a page keeps what it was built with
}

TEST(SkinPage, ColourKeyAndMaskShapeTheWindow)
{
    SkinFolder dir;
    // 20 x 10, magenta in the left 5 columns.
    dir.write("normal.bmp", MakeBmp24(20, 10, [](int x, int) { return x < 5 ? 0xFF00FFu : kNormal; }));
    // Mask: white (key) on the top 4 rows, black below; the opaque part touches the right edge.
    dir.write("mask.bmp", MakeBmp24(20, 10, [](int, int y) { return y < 4 ? 0xFFFFFFu : 0u; }));

    // Each case gives the extra description lines and which of the two shapes, colour key or mask,
    // should result.
    struct Case {
        const char* screen;
        bool keyed;
        bool masked;
    };
    // A channel value of 256 is out of range and gives no key at all. An empty value or a missing
    // mask file is ignored as well, and the page is still created.
    const Case cases[] = {
        {"TransparentColor=255,0,255", true, false},
        {"TransparentColor=256,0,255", false, false},
        {"TransparentColor=", false, false},
        {"Mask=mask.bmp", false, true},
        {"Mask=missing.bmp", false, false},
        {"TransparentColor=255,0,255\r\nMask=mask.bmp", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        dir.writePage(QString("Normal=normal.bmp\r\n") + c.screen, {"A, 1,1,5,5"});
        // A new form for each case, so that no window shape carries over from the one before.
        QWidget form;
        TSkinPtr page = Create(dir, &form);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->transparentColour.has_value(), c.keyed);
        // The key shapes the page's own image control at once.
        EXPECT_EQ(page->image->mask().isEmpty(), !c.keyed);
        if (c.keyed) {
            EXPECT_FALSE(page->image->mask().contains(QPoint(2, 8)));
        }
        // The last argument is the colour that counts as cut away in the mask picture. The result
        // tells whether the window got a shape.
        const bool shaped = PlaceWindow(page.get(), QRect(0, 0, 400, 300), true, 0xFFFFFF);
        EXPECT_EQ(shaped, c.keyed || c.masked);
        const QRegion region = form.mask();
        if (!shaped) {
            EXPECT_TRUE(region.isEmpty());
            // The point checks below need a real region; an unshaped window has an empty one that
            // contains no point.
            continue;
        }
        // Each point tests one cause. (2, 8) is magenta but lies in the black mask rows, so only
        // the key can remove it; (10, 1) lies in the white rows but is not magenta, so only the
        // mask can.
        EXPECT_EQ(region.contains(QPoint(2, 8)), !c.keyed);   // magenta column
        EXPECT_EQ(region.contains(QPoint(10, 1)), !c.masked); // white mask rows
        EXPECT_TRUE(region.contains(QPoint(19, 8)));          // last column stays
        EXPECT_FALSE(region.contains(QPoint(20, 8)));
    }
}

TEST(SkinPage, PlaceWindowCentresAndKeepsOnScreen)
{
    SkinFolder dir;
    dir.writeLooks(100, 60);
    dir.writePage("Normal=normal.bmp", {"A, 1,1,5,5"});
    QWidget form;
    TSkinPtr page = Create(dir, &form);
    ASSERT_TRUE(page);
    PlaceWindow(page.get(), QRect(100, 100, 300, 200), true, 0xFFFFFF);
    // The size comes from the page, not from the rectangle: 100 + (300 - 100) / 2 = 200 and 100 +
    // (200 - 60) / 2 = 170.
    EXPECT_EQ(form.geometry(), QRect(200, 170, 100, 60));
    // Without centring the rectangle's corner is used, then moved back onto the screen.
    PlaceWindow(page.get(), QRect(-500, -500, 100, 60), false, 0xFFFFFF);
    EXPECT_EQ(form.pos(), QPoint(0, 0));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    PlaceWindow(page.get(), QRect(screen.width() - 10, screen.height() - 10, 50, 50), false, 0xFFFFFF);
    // The limit is reckoned with the page's 100 x 60, not with the 50 x 50 asked for.
    EXPECT_EQ(form.pos(), QPoint(screen.width() - 100, screen.height() - 60));
}

TEST(SkinPage, JpegPagePicture)
{
    SkinFolder dir;
    // A JPEG written by Qt when its plugin is there; otherwise nothing to check.
    QImage jpeg(16, 8, QImage::Format_RGB32);
    jpeg.fill(QColor(0, 0, 255));
    if (!jpeg.save(dir.path("normal.JPG"), "JPG"))
        GTEST_SKIP() << "no JPEG writer";
    // The extension is in capitals, so this also checks that its case does not matter.
    dir.writePage("Normal=normal.JPG", {"A, 1,1,5,5"});
    QWidget form;
    TSkinPtr page = Create(dir, &form);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->normalBitmap->width(), 16);
    // JPEG is lossy, so the blue is only checked to be strong, not to be exactly 255.
    EXPECT_GT(ColourBlue(page->normalBitmap->colourAt(8, 4)), 200);
}

TEST(SkinPage, DestroyLeavesGivenImageAndRemovesOwnImage)
{
    SkinFolder dir;
    dir.writeLooks(30, 30);
    dir.writePage("Normal=normal.bmp", {"A, 1,1,5,5"});
    QWidget form;
    // Declared after the form, so it is destroyed first and takes itself off the form's children
    // before the form deletes those left.
    TSkinImage given(&form);
    TSkinPtr page = CreateSkin(dir.folder(), "page.ini", &form, &given, nullptr, 3, 4, 0, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(given.pos(), QPoint(3, 4));
    EXPECT_EQ(given.page(), page.get());
    DestroySkin(page);
    // The control outlives the page, so its link back must be cleared or it would point to a
    // destroyed page.
    EXPECT_EQ(given.page(), nullptr);

    TSkinPtr own = Create(dir, &form);
    ASSERT_TRUE(own);
    // The given control is still there, next to the one this page made for itself.
    EXPECT_EQ(form.findChildren<TSkinImage*>().size(), 2);
    DestroySkin(own);
    // The page's own control is deleted through a posted event. No event loop runs here, so that
    // event has to be delivered by hand before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.findChildren<TSkinImage*>().size(), 1);
}
