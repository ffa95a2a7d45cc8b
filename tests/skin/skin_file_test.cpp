// The BUTTONPOS pattern, element geometry and TransparentColor.
#include "skin/SkinFile.h"

#include <gtest/gtest.h>

TEST(ButtonPos, PatternCases)
{
    struct Case {
        const char* value;
        bool creates;
        int x, y, w, h;
    };
    const Case cases[] = {
        {"Name,10,20,30,40", false, 0, 0, 0, 0},        // x follows the comma: no flags field
        {"Name, 10,20,30,40", true, 10, 20, 30, 40},    // one space is the flags field
        {"Name,-5,10,30,20", true, 5, 10, 30, 20},      // the minus sign belongs to the flags
        {"Name,flag words 1,2,3,4", true, 1, 2, 3, 4},
        {"Name, 1, 2,  3,4", true, 1, 2, 3, 4},         // spaces after a comma are fine
        {"Name, 1 ,2,3,4", false, 0, 0, 0, 0},          // a space before the comma ends the numbers
        {"Name, 1,2,3", false, 0, 0, 0, 0},             // no height
        {"Name, 1,2,0,4", false, 0, 0, 0, 0},           // width 0
        {"Name, 1,2,3,-4", false, 0, 0, 0, 0},          // negative height
        {",x 1,2,3,4", false, 0, 0, 0, 0},              // no name
        {"Name", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto pos = ParseButtonPos(QString::fromLatin1(c.value));
        ASSERT_EQ(pos.has_value(), c.creates);
        if (!pos)
            continue;
        EXPECT_EQ(pos->name, "Name");
        EXPECT_EQ(pos->x, c.x);
        EXPECT_EQ(pos->y, c.y);
        EXPECT_EQ(pos->w, c.w);
        EXPECT_EQ(pos->h, c.h);
        EXPECT_FALSE(pos->once);
    }
}

TEST(ButtonPos, OnceFlagAndOptionalFields)
{
    auto once = ParseButtonPos("Go,ONCE, 1,2,3,4");
    ASSERT_TRUE(once);
    EXPECT_TRUE(once->once);
    EXPECT_FALSE(ParseButtonPos("Go,once, 1,2,3,4")->once); // case-sensitive
    EXPECT_FALSE(ParseButtonPos("Go,ONCE 1,2,3,4")->once);  // needs its comma

    auto slant = ParseButtonPos("S, 0,0,50,10,5");
    ASSERT_TRUE(slant);
    EXPECT_EQ(slant->a, 5);
    EXPECT_EQ(slant->b, SLANT_NOT_GIVEN);
    EXPECT_LT(slant->c, 0);

    auto inner = ParseButtonPos("I, 0,0,50,10,-3,4,20,-1");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->a, -3);
    EXPECT_EQ(inner->b, 4);
    EXPECT_EQ(inner->c, 20);
    EXPECT_EQ(inner->d, -1);

    // Over-long fields make no element instead of a cut name.
    EXPECT_FALSE(ParseButtonPos(QString(300, u'n') + ", 1,2,3,4"));
    EXPECT_FALSE(ParseButtonPos("N," + QString(300, u' ') + "1,2,3,4"));
    EXPECT_TRUE(ParseButtonPos(QString(259, u'n') + ", 1,2,3,4"));
}

TEST(ButtonGeometry, EdgesOffsetsSlantsAndInnerCaption)
{
    // Right and bottom edges at or beyond the page are pulled in to size - 1.
    auto g = ComputeButtonGeometry(*ParseButtonPos("E, 70,90,30,10"), 0, 0, 100, 100);
    EXPECT_EQ(g.elementRect, (TRect{70, 90, 99, 99}));
    g = ComputeButtonGeometry(*ParseButtonPos("E, 10,10,30,10"), 0, 0, 100, 100);
    EXPECT_EQ(g.elementRect, (TRect{10, 10, 40, 20}));
    EXPECT_EQ(g.textRect, g.elementRect);

    // The offset moves the element but not the inner caption rectangle.
    g = ComputeButtonGeometry(*ParseButtonPos("E, 10,10,60,20,25,14,20,8"), 10, 0, 200, 200);
    EXPECT_EQ(g.elementRect, (TRect{20, 10, 80, 30}));
    EXPECT_EQ(g.textRect, (TRect{25, 14, 45, 22}));
    // An inner span outside the element is ignored per axis.
    g = ComputeButtonGeometry(*ParseButtonPos("E, 10,10,60,20,0,14,20,8"), 0, 0, 200, 200);
    EXPECT_EQ(g.textRect, (TRect{10, 14, 70, 22}));
    // c or d of zero leaves that axis alone but still means "inner rectangle".
    g = ComputeButtonGeometry(*ParseButtonPos("E, 10,10,60,20,15,12,0,0"), 0, 0, 200, 200);
    EXPECT_EQ(g.textRect, g.elementRect);
    EXPECT_EQ(g.slantLeft, 0);

    // Slants: b defaults to a; a > 0 narrows the caption on the left, b < 0 on the right.
    g = ComputeButtonGeometry(*ParseButtonPos("S, 10,10,60,20,8"), 0, 0, 200, 200);
    EXPECT_EQ(g.slantLeft, 8);
    EXPECT_EQ(g.slantRight, 8);
    EXPECT_EQ(g.textRect, (TRect{18, 10, 70, 30}));
    g = ComputeButtonGeometry(*ParseButtonPos("S, 10,10,60,20,-8,-6"), 0, 0, 200, 200);
    EXPECT_EQ(g.textRect, (TRect{10, 10, 64, 30}));
}

TEST(TransparentColor, RangeAndForm)
{
    EXPECT_EQ(ParseTransparentColor("255,0,255"), 0xFF00FFu);
    EXPECT_EQ(ParseTransparentColor("1, 2, 3"), 0x030201u);
    EXPECT_FALSE(ParseTransparentColor("256,0,0"));
    EXPECT_FALSE(ParseTransparentColor("-1,0,0"));
    EXPECT_FALSE(ParseTransparentColor("1,2"));
    EXPECT_FALSE(ParseTransparentColor("1 ,2,3"));
    EXPECT_FALSE(ParseTransparentColor(""));
    EXPECT_FALSE(ParseTransparentColor("red"));
}
