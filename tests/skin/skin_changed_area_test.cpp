// The changed area of a page gathers drawn rectangles and hands out exactly
// their union, however many were drawn and in whatever order.
#include "skin/SkinChangedArea.h"

#include <gtest/gtest.h>

#include <random>

TEST(SkinChangedArea, TakesTheUnionOfAllDrawnRectanglesAndIsEmptyAfterwards)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> at(0, 800), size(0, 60);
    // A few, and more than are gathered before joining (keys drawn many times
    // before a showing), overlapping, touching and empty ones among them.
    for (const int count : {1, 3, 40, 700}) {
        TSkinChangedArea area;
        QRegion expected;
        for (int i = 0; i < count; ++i) {
            const QRect r(at(random), at(random) / 3, size(random), size(random));
            area.add(r);
            expected += r;
        }
        EXPECT_EQ(area.isEmpty(), expected.isEmpty()) << count;
        EXPECT_EQ(area.take(), expected) << count;
        EXPECT_TRUE(area.isEmpty());
        EXPECT_TRUE(area.take().isEmpty());
    }
}
