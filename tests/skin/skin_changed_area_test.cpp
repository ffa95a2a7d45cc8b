// The changed area of a page gathers drawn rectangles and hands out exactly
// their union, however many were drawn and in whatever order.
#include "skin/SkinChangedArea.h"

#include <gtest/gtest.h>

#include <random>

TEST(SkinChangedArea, TakesTheUnionOfAllDrawnRectanglesAndIsEmptyAfterwards)
{
    std::mt19937 random(7);
    // Small and large spreads: rectangles far apart, and piled up so that
    // they overlap, touch and repeat; more than are gathered before joining.
    for (const int spread : {40, 800}) {
        std::uniform_int_distribution<int> at(0, spread), size(0, 60);
        for (const int count : {1, 2, 3, 40, 1200}) {
            TSkinChangedArea area;
            QRegion expected;
            for (int i = 0; i < count; ++i) {
                const QRect r(at(random), at(random) / 3, size(random), size(random));
                area.add(r);
                expected += r;
            }
            EXPECT_EQ(area.isEmpty(), expected.isEmpty()) << count;
            const QRegion taken = area.take();
            // The same pixels, laid out as a region lays them out itself.
            EXPECT_EQ(taken, expected) << spread << " " << count;
            EXPECT_EQ(taken.rectCount(), expected.rectCount()) << spread << " " << count;
            EXPECT_TRUE(area.isEmpty());
            EXPECT_TRUE(area.take().isEmpty());
        }
    }
}

TEST(SkinChangedArea, KeysOfAKeyboardRowBecomeOneBandOfSpans)
{
    // Two rows of 28-pixel keys 2 apart, a row of keys that touch, and a
    // tall key spanning the first two rows.
    std::vector<QRect> keys;
    for (int x = 0; x < 5; ++x) {
        keys.push_back(QRect(x * 30, 0, 28, 28));
        keys.push_back(QRect(x * 30, 30, 28, 28));
        keys.push_back(QRect(x * 28, 60, 28, 28));
    }
    keys.push_back(QRect(150, 0, 28, 58));
    const QRegion region = RegionOfRects(keys);
    QRegion expected;
    for (const QRect& k : keys)
        expected += k;
    EXPECT_EQ(region, expected);
    EXPECT_EQ(region.rectCount(), expected.rectCount());
}
