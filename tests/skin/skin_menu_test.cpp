// Skinned pop-up menus: item measures, the dark look as drawn, the panel
// picture mixed from what lies behind, sub-menus and opening at an element.
#include "support/PopupChoice.h"
#include "skin/SkinMenu.h"
#include "SkinFixture.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

using namespace skintest;

namespace {

// Counts pixels of the image inside rect that are close to colour.
int CountNear(const QImage& image, const QRect& rect, QColor colour, int tolerance = 40)
{
    // The tolerance applies to each channel on its own, so a pixel must be close in red, green and
    // blue at once to count.
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, so <= covers
    // it exactly. The rectangle must lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace

TEST(SkinMenu, SeparatorsAreEightPixelsAndItemsAtLeastEighteen)
{
    // The menu is measured without being shown, so styling and layout have to be forced by hand
    // before any item geometry is read.
    TSkinMenu menu;
    QAction* empty = menu.addAction(QString());
    QAction* separator = menu.addSeparator();
    QAction* text = menu.addAction(QStringLiteral("Profile cycle"));
    // Polishing applies the style first, so that the size computed by adjustSize comes from the
    // skin's item measures.
    menu.ensurePolished();
    menu.adjustSize();
    EXPECT_EQ(menu.actionGeometry(separator).height(), skin_menu::kSeparatorHeight);
    EXPECT_GE(menu.actionGeometry(empty).height(), skin_menu::kItemMinHeight);
    EXPECT_GE(menu.actionGeometry(text).height(), skin_menu::kItemMinHeight);
    // Room for the check column on the left and the sub-menu triangle on the right.
    const int textWidth = QFontMetrics(text->font()).horizontalAdvance(text->text());
    // A lower bound only, because a menu column is as wide as its widest item.
    EXPECT_GE(menu.actionGeometry(text).width(), textWidth + skin_menu::kTextLeft + skin_menu::kTextRightGap);
}

TEST(SkinMenu, HighlightedItemIsRedOnGreyAndOthersSilverOnDarkGrey)
{
    TSkinMenu menu;
    QAction* first = menu.addAction(QStringLiteral("MMMMMMMM"));
    QAction* second = menu.addAction(QStringLiteral("MMMMMMMM"));
    QAction* off = menu.addAction(QStringLiteral("MMMMMMMM"));
    off->setEnabled(false);
    menu.adjustSize();
    // Highlights the item from code, so the test needs no mouse position.
    menu.setActiveAction(second);
    // grab() draws the menu into a picture without opening it. Item rectangles can be used as
    // picture coordinates as long as the device pixel ratio is 1.
    const QImage image = menu.grab().toImage();
    // Two pixels are cut from each side so that borders and neighbouring items do not enter the
    // counts.
    const QRect normal = menu.actionGeometry(first).adjusted(2, 2, -2, -2);
    const QRect hot = menu.actionGeometry(second).adjusted(2, 2, -2, -2);
    const QRect disabled = menu.actionGeometry(off).adjusted(2, 2, -2, -2);

    EXPECT_GT(CountNear(image, normal, QColor(192, 192, 192), 30), 10);
    // Within 60 of pure red means red of at least 195 with green and blue of at most 60, which
    // silver text cannot reach.
    EXPECT_EQ(CountNear(image, normal, QColor(255, 0, 0), 60), 0);
    // The text covers the smaller part of an item, so more than half of its pixels must still be
    // plain background.
    EXPECT_GT(CountNear(image, normal, QColor(50, 50, 50), 8), normal.width() * normal.height() / 2);

    EXPECT_GT(CountNear(image, hot, QColor(255, 0, 0), 60), 10);
    // Highlight fill 100 mixed half and half with the dark background.
    EXPECT_GT(CountNear(image, hot, QColor(75, 75, 75), 12), hot.width() * hot.height() / 2);

    // Silver within 20 starts at 172. Grey text of 128 and its softened edges towards the
    // background of 50 stay below that, so a single hit means the item was drawn as enabled.
    EXPECT_EQ(CountNear(image, disabled, QColor(192, 192, 192), 20), 0);
    EXPECT_GT(CountNear(image, disabled, QColor(128, 128, 128), 20), 10);
    // The outer border in the frame colour.
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), QColor(128, 128, 128));
}

TEST(SkinMenu, DefaultItemIsWhite)
{
    TSkinMenu menu;
    QAction* normal = menu.addAction(QStringLiteral("MMMMMMMM"));
    QAction* chosen = menu.addAction(QStringLiteral("MMMMMMMM"));
    menu.setDefaultAction(chosen);
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    EXPECT_GT(CountNear(image, menu.actionGeometry(chosen), QColor(255, 255, 255), 20), 10);
    // Within 20 of white starts at 235 per channel, so the silver text of 192 is not counted. The
    // rectangles need no inset here, as the grey frame is not counted either.
    EXPECT_EQ(CountNear(image, menu.actionGeometry(normal), QColor(255, 255, 255), 20), 0);
}

TEST(SkinMenu, PanelMixesBackgroundWithBlurredScreen)
{
    // The percentage becomes a weight out of 256 with the fraction dropped: 87 * 256 / 100 is
    // 222.72, giving 222. Values outside 0 to 100 are limited to the ends.
    EXPECT_EQ(skin_menu::OpacityWeight(87), 222);
    EXPECT_EQ(skin_menu::OpacityWeight(50), 128);
    EXPECT_EQ(skin_menu::OpacityWeight(150), 256);
    EXPECT_EQ(skin_menu::OpacityWeight(-5), 0);

    QImage white(20, 20, QImage::Format_RGB32);
    white.fill(Qt::white);
    // A plain white picture stays white when blurred, so the result depends on the mixing alone.
    const QImage panel = skin_menu::PanelPicture(white, SkinMenuLook{});
    // (222 * 50 + 34 * 255) / 256
    EXPECT_EQ(panel.pixelColor(10, 10), QColor(77, 77, 77));
    // With no picture from behind there is nothing to mix, and the caller gets a null image
    // instead of a plain panel.
    EXPECT_TRUE(skin_menu::PanelPicture(QImage(), SkinMenuLook{}).isNull());
}

TEST(SkinMenu, BoxBlurAveragesWithinFiveClippedAtTheEdges)
{
    // One row high, so the vertical part of the window is clipped to that row and only horizontal
    // averaging shows.
    QImage image(30, 1, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixelColor(0, 0, QColor(240, 0, 0));
    const QImage blurred = skin_menu::BoxBlur(image, 5);
    // Pixel 0 sees pixels 0..5 (6 of them); pixel 5 sees 0..10 (11); pixel 6 no longer sees pixel 0.
    EXPECT_EQ(blurred.pixelColor(0, 0).red(), 240 / 6);
    EXPECT_EQ(blurred.pixelColor(5, 0).red(), 240 / 11);
    EXPECT_EQ(blurred.pixelColor(6, 0).red(), 0);
}

TEST(SkinMenu, PlainSubMenuTakesTheLookWhenItsParentOpens)
{
    QWidget owner;
    // Ownership runs from owner to menu to sub, so all are released with owner.
    auto* menu = new TSkinMenu(&owner);
    auto* sub = new QMenu(QStringLiteral("More"), menu);
    sub->addAction(QStringLiteral("Item"));
    menu->addMenu(sub);
    // Adding the sub-menu does not restyle it yet; that happens on opening.
    EXPECT_NE(sub->style(), menu->style());
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    // Compares pointers: the sub-menu uses the parent's very style object, not an equal one.
    EXPECT_EQ(sub->style(), menu->style());
    EXPECT_TRUE(IsPopupMenuShowing());
    menu->close();
    QApplication::processEvents();
    EXPECT_FALSE(IsPopupMenuShowing());
}

TEST(SkinMenu, OpensUnderItsElementAtLeastAsWideAndReportsTheChoice)
{
    SkinFolder skins;
    skins.writeLooks(300, 100);
    skins.writePage(SkinFolder::looksLines(), {"Pick, 20,30,200,20"});
    QWidget form;
    TSkinPtr page = CreateSkin(skins.folder(), "page.ini", &form, [](TSkin*, TSkinButton*) {}, 0, 0, 0, 0);
    ASSERT_TRUE(page);
    ShowActive(&form);
    TSkinMenu menu;
    menu.addAction(QStringLiteral("A"));
    QAction* b = menu.addAction(QStringLiteral("B"));
    // Filled in while the pop-up is open, because its size and position can only be judged then.
    int width = 0;
    QPoint topLeft;
    bool showing = false;
    // Has to be arranged before the menu opens, since the opening call returns only once a choice
    // is made.
    WhenPopupShows([&](QMenu* popup) {
        width = popup->width();
        topLeft = popup->pos();
        showing = IsPopupMenuShowing();
        // Chooses B as a keyboard user would: make it the active item, then press Return.
        popup->setActiveAction(b);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(popup, &enter);
    });
    QAction* chosen = PopupSkinMenuAtElement(&menu, page.get(), "Pick", false);
    EXPECT_EQ(chosen, b);
    EXPECT_GE(width, 200);
    EXPECT_TRUE(showing);
    EXPECT_FALSE(IsPopupMenuShowing());
    // The element spans 20 to 220 across and 30 to 50 down, so the menu starts at its bottom edge,
    // one pixel in from its left edge.
    EXPECT_EQ(topLeft, page->image->mapToGlobal(QPoint(21, 50)));
    // The element's width applied to that pop-up only.
    EXPECT_LT(menu.minimumWidth(), 200);
    EXPECT_EQ(PopupSkinMenuAtElement(&menu, page.get(), "Missing", false), nullptr);
}
