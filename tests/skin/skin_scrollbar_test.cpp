// Skinned scroll bars: which sprites are taken, thumb slices, and a list's
// bars drawn from the sprite's cells with the scroll bar's own mouse.
#include "skin/SkinScrollBar.h"
#include "SkinFixture.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTest>

using namespace skintest;

namespace {
// A sprite whose every cell has its own colour: red = column * 30, green = row * 100.
uint32_t CellColour(int column, int row) { return MakeColour(column * 30, row * 100, 77); }

QByteArray Sprite(int w, int h)
{
    return MakeBmp24(w, h, [](int x, int y) { return CellColour(x / skin_scroll::kCell, y / skin_scroll::kCell); });
}

QColor Expected(int column, int row)
{
    const uint32_t c = CellColour(column, row);
    return QColor(ColourRed(c), ColourGreen(c), ColourBlue(c));
}
} // namespace

TEST(SkinScrollBar, SpriteMustBeABmpOfAtLeast144By54)
{
    SkinFolder skins;
    struct Case {
        const char* file;
        int w, h;
        bool usable;
    } cases[] = {
        {"ScrollBar.bmp", 144, 54, true},
        {"Wide.bmp", 200, 60, true},
        {"Low.bmp", 144, 40, false},
        {"Narrow.bmp", 143, 54, false},
        {"Sprite.jpg", 144, 54, false},
    };
    for (const Case& c : cases) {
        skins.write(c.file, Sprite(c.w, c.h));
        SetScrollBarBitmap(skins.path(c.file));
        EXPECT_EQ(!ScrollBarSprite().isNull(), c.usable) << c.file;
    }
    SetScrollBarBitmap(skins.path("Missing.bmp"));
    QListWidget list;
    EXPECT_FALSE(SkinScrollBars(&list));
    EXPECT_FALSE(IsScrollBarSkinned(list.verticalScrollBar()));
}

TEST(SkinScrollBar, ThumbsOf18PixelsOrMoreAreDrawnInThreeSlices)
{
    using skin_scroll::Slice;
    const auto one = skin_scroll::ThumbSlices(17);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].sourceLength, skin_scroll::kCell);
    EXPECT_EQ(one[0].destLength, 17);

    const auto three = skin_scroll::ThumbSlices(60);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].sourceStart, 0);
    EXPECT_EQ(three[0].destLength, 4);
    EXPECT_EQ(three[1].sourceStart, 4);
    EXPECT_EQ(three[1].sourceLength, 10);
    EXPECT_EQ(three[1].destStart, 4);
    EXPECT_EQ(three[1].destLength, 52);
    EXPECT_EQ(three[2].sourceStart, 14);
    EXPECT_EQ(three[2].destStart, 56);
    EXPECT_EQ(skin_scroll::ThumbSlices(18).size(), 3u);
}

TEST(SkinScrollBar, ListBarsAreDrawnFromTheSpriteAndScroll)
{
    SkinFolder skins;
    skins.write("ScrollBar.bmp", Sprite(144, 54));
    SetScrollBarBitmap(skins.path("ScrollBar.bmp"));
    QListWidget list;
    for (int i = 0; i < 100; ++i)
        list.addItem(QStringLiteral("Item %1").arg(i));
    list.resize(200, 200);
    ASSERT_TRUE(SkinScrollBars(&list));
    EXPECT_TRUE(SkinScrollBars(&list)); // a second call changes nothing
    ShowActive(&list);
    QScrollBar* bar = list.verticalScrollBar();
    ASSERT_TRUE(IsScrollBarSkinned(bar));
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), skin_scroll::kCell);

    const QImage image = bar->grab().toImage();
    const int h = image.height();
    EXPECT_EQ(image.pixelColor(9, 9), Expected(skin_scroll::UpArrow, 0));
    EXPECT_EQ(image.pixelColor(9, h - 9), Expected(skin_scroll::DownArrow, 0));
    EXPECT_EQ(image.pixelColor(9, h / 2), Expected(skin_scroll::VTrack, 0));
    EXPECT_EQ(image.pixelColor(9, 18 + 6), Expected(skin_scroll::VThumb, 0));

    // A click on the down arrow steps one line; on the track below the thumb, one page.
    const int start = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(9, h - 9));
    EXPECT_EQ(bar->value(), start + bar->singleStep());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(9, h - 30));
    EXPECT_EQ(bar->value(), start + bar->singleStep() + bar->pageStep());
}

TEST(SkinScrollBar, HoldingAnArrowStepsEvery50MillisecondsUntilRelease)
{
    SkinFolder skins;
    skins.write("ScrollBar.bmp", Sprite(144, 54));
    SetScrollBarBitmap(skins.path("ScrollBar.bmp"));
    QListWidget list;
    for (int i = 0; i < 200; ++i)
        list.addItem(QStringLiteral("Item %1").arg(i));
    list.resize(200, 200);
    ASSERT_TRUE(SkinScrollBars(&list));
    ShowActive(&list);
    QScrollBar* bar = list.verticalScrollBar();
    const QPoint downArrow(9, bar->height() - 9);
    QTest::mousePress(bar, Qt::LeftButton, {}, downArrow);
    QTest::qWait(320);
    const int held = bar->value();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, downArrow);
    // The first step at the press, then one every 50 ms: about seven in 320 ms
    // (a repeat that waited half a second first would have made one).
    EXPECT_GE(held, 3);
    QTest::qWait(150);
    EXPECT_EQ(bar->value(), held); // nothing after the release
}
