// Page looks read when first shown, kept only where elements were drawn from
// them, and pictures laid over them.
#include "SkinFixture.h"
#include "skin/SkinLook.h"

#include <QFile>

using namespace skintest;

namespace {

// Every pixel its own colour, so a copy from the wrong place shows.
uint32_t Gradient(int x, int y)
{
    return MakeColour(x * 3, y * 5, 0x40);
}

void ExpectGradient(const Bitmap24& bitmap, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ASSERT_EQ(bitmap.colourAt(x, y), Gradient(x, y)) << x << "," << y;
}

} // namespace

TEST(SkinLook, AnElementShowsItsLookFromTheAreaKeptAfterThePictureIsLetGo)
{
    SkinFolder dir;
    dir.writeLooks(80, 60);
    dir.write("over.bmp", MakeBmp24(80, 60, Gradient));
    dir.writePage(SkinFolder::looksLines(), {"A, 10,10,20,10", "Slant, 10,35,30,15,6", "Off, 50,10,20,10"});
    QWidget form;
    form.resize(80, 60);
    TSkinPtr page = CreateSkin(dir.folder(), "page.ini", &form, nullptr, [](TSkin*, TSkinButton*) {}, 0, 0, 0, 0);
    ASSERT_TRUE(page);
    ShowActive(&form);
    EXPECT_FALSE(page->overBitmap.holdsWholePicture()); // not read until shown

    const QRect a(10, 10, 20, 10);
    Move(page->image, a.center());
    ExpectGradient(*page->workBitmap, a);
    QApplication::processEvents();
    EXPECT_FALSE(page->overBitmap.holdsWholePicture());

    // A look drawn again and again (a disabled element's) is not read each time.
    SetButtonEnabled(page.get(), "Off", false);
    EXPECT_EQ(page->workBitmap->colourAt(55, 15), kDisable);
    QApplication::processEvents();
    for (int redraw = 0; redraw < 3; ++redraw) {
        RefreshButtons(page.get(), "Off", false);
        EXPECT_FALSE(page->disableBitmap.holdsWholePicture());
        EXPECT_EQ(page->workBitmap->colourAt(55, 15), kDisable);
    }

    // From now on the file is not needed for A, slanted spans included once drawn.
    Move(page->image, {60, 30});
    Move(page->image, {25, 42});
    QFile::remove(dir.path("over.bmp"));
    QApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
        Move(page->image, {60, 30});
        EXPECT_EQ(page->workBitmap->colourAt(15, 15), kNormal);
        Move(page->image, a.center());
        ExpectGradient(*page->workBitmap, a);
        Move(page->image, {25, 42});
        EXPECT_EQ(page->workBitmap->colourAt(25, 42), Gradient(25, 42));
        EXPECT_EQ(page->workBitmap->colourAt(12, 48), Gradient(12, 48));
    }
}

TEST(SkinLook, PicturesLaidOverShowWhenReadAndReplaceWhatWasKept)
{
    SkinFolder dir;
    dir.write("look.bmp", MakeBmp24(40, 30, Gradient));
    dir.write("red.bmp", Solid(8, 8, 0x0000FF));
    dir.write("blue.bmp", Solid(8, 8, 0xFF0000));
    TSkinLook look;
    look.setSource(dir.path("look.bmp"), 0, 0, TSkinLook::Keep::UsedAreas);
    const QRect icon(4, 4, 8, 8), element(2, 2, 20, 12);

    EXPECT_FALSE(look.overlay(icon, dir.path("red.bmp"), {0, 0})); // not read yet: nothing changes now
    Bitmap24 shown(40, 30);
    ASSERT_TRUE(look.copyArea(shown, element, element));
    EXPECT_EQ(shown.colourAt(5, 5), 0x0000FFu);
    EXPECT_EQ(shown.colourAt(15, 5), Gradient(15, 5));
    QApplication::processEvents();
    ASSERT_FALSE(look.holdsWholePicture());

    // A later picture for the same area replaces the kept pixels.
    EXPECT_FALSE(look.overlay(icon, dir.path("blue.bmp"), {0, 0}));
    ASSERT_TRUE(look.copyArea(shown, element, element));
    EXPECT_EQ(shown.colourAt(5, 5), 0xFF0000u);
    EXPECT_EQ(shown.colourAt(15, 5), Gradient(15, 5));

    // Spans come from the kept area at its offset.
    QApplication::processEvents();
    QFile::remove(dir.path("look.bmp"));
    Bitmap24 row(40, 30);
    ASSERT_TRUE(look.copySpan(row, 9, 13, 21, element));
    for (int x = 13; x < 21; ++x)
        EXPECT_EQ(row.colourAt(x, 9), Gradient(x, 9)) << x;
    EXPECT_EQ(row.colourAt(12, 9), 0u);
}

TEST(SkinLook, APlainPictureIsReadOnlyWhereDrawnOtherPicturesWhole)
{
    SkinFolder dir;
    dir.write("plain.bmp", MakeBmp24(40, 30, Gradient));
    // The same picture in another form: a palette of the gradient's colours.
    BmpLayout indexed;
    indexed.width = 40;
    indexed.height = 30;
    indexed.bpp = 8;
    for (int i = 0; i < 256; ++i)
        indexed.palette.push_back(uint32_t(i) << 16);
    indexed.pixel = [](int x, int y) { return uint32_t(x + y * 5) & 0xFF; };
    dir.write("indexed.bmp", MakeBmp(indexed));
    const struct {
        const char* file;
        bool readWhole;
        std::function<uint32_t(int, int)> colour;
    } cases[] = {
        {"plain.bmp", false, Gradient},
        {"indexed.bmp", true, [](int x, int y) { return MakeColour((x + y * 5) & 0xFF, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TSkinLook look;
        look.setSource(dir.path(c.file), 36, 0, TSkinLook::Keep::UsedAreas);
        const QRect element(30, 20, 10, 6); // partly past the crop at 36
        Bitmap24 shown(40, 30);
        ASSERT_TRUE(look.copyArea(shown, element, element));
        EXPECT_EQ(look.holdsWholePicture(), c.readWhole);
        for (int y = element.top(); y <= element.bottom(); ++y)
            for (int x = element.left(); x <= element.right(); ++x)
                ASSERT_EQ(shown.colourAt(x, y), x < 36 ? c.colour(x, y) : 0u) << x << "," << y;
        QApplication::processEvents();
        EXPECT_FALSE(look.holdsWholePicture());
    }
}

TEST(SkinLook, ALookWithoutAPictureDrawsNothing)
{
    SkinFolder dir;
    TSkinLook none, missing;
    none.setSource({}, 0, 0, TSkinLook::Keep::UsedAreas);
    missing.setSource(dir.path("missing.bmp"), 0, 0, TSkinLook::Keep::UsedAreas);
    Bitmap24 shown(10, 10);
    for (TSkinLook* look : {&none, &missing}) {
        EXPECT_FALSE(*look);
        EXPECT_FALSE(look->copyArea(shown, QRect(0, 0, 5, 5), QRect(0, 0, 5, 5)));
        EXPECT_FALSE(look->overlay(QRect(0, 0, 5, 5), dir.path("missing.bmp"), {0, 0}));
    }
}
