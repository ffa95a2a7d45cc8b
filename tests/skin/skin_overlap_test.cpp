// Elements lying on other elements: the pointer belongs to the topmost one
// that can take it, a label lets it through, and a place marker never takes
// it. Driven by real mouse events on the image control.
#include "SkinFixture.h"

using namespace skintest;

namespace {

class OverlapPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.writeLooks(200, 100);
        // Listed first, so lying under the others.
        dir.writePage(SkinFolder::looksLines(), {
            "Panel, 0,0,200,100",
            "Radio, 20,20,30,20",
            "Label, 60,20,80,20",
            "Place, 150,60,40,30",
        });
        form = std::make_unique<QWidget>();
        form->resize(200, 100);
        page = CreateSkin(dir.folder(), "page.ini", form.get(), nullptr,
                          [this](TSkin*, TSkinButton* b) { events << (b ? b->name : QString()); }, 0, 0, 0, 0);
        ASSERT_TRUE(page);
        SetButtonEnabled(page.get(), "Label", false);
        SetButtonPassThrough(page.get(), "Place", true);
        RefreshButtons(page.get(), QString(), false);
        ShowActive(form.get());
        image = page->image;
    }

    uint32_t Shown(int x, int y) const
    {
        const QColor c = image->renderedPicture().pixelColor(x, y);
        return MakeColour(c.red(), c.green(), c.blue());
    }

    QStringList Hovered() const
    {
        QStringList names;
        for (const auto& b : page->buttons)
            if (b->main.hover)
                names << b->name;
        return names;
    }

    SkinFolder dir;
    std::unique_ptr<QWidget> form;
    TSkinPtr page;
    TSkinImage* image = nullptr;
    QStringList events;
};

} // namespace

TEST_F(OverlapPage, ThePointerBelongsToTheTopmostElementThatTakesIt)
{
    struct Case {
        const char* what;
        QPoint at;
        const char* owner;
    } cases[] = {
        {"an element on the panel", {35, 30}, "Radio"},
        {"a disabled label lets it through", {100, 30}, "Panel"},
        {"the bare panel", {100, 80}, "Panel"},
        {"a place marker lets it through", {170, 75}, "Panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        Move(image, c.at);
        EXPECT_EQ(Hovered(), QStringList{c.owner});
        Press(image, c.at);
        Release(image, c.at);
        EXPECT_EQ(events, QStringList{c.owner});
        Move(image, {199, 99});
    }
}

TEST_F(OverlapPage, HoveringAnElementOnThePanelRedrawsOnlyIt)
{
    Move(image, {35, 30});
    EXPECT_EQ(Shown(35, 30), kOver);
    // The panel around it keeps its look.
    EXPECT_EQ(Shown(5, 5), kNormal);
    EXPECT_EQ(Shown(100, 80), kNormal);
    Move(image, {170, 75}); // over the place marker: the panel lights, not the marker
    EXPECT_EQ(Shown(5, 5), kOver);
    EXPECT_FALSE(FindButton(page.get(), "Place")->main.hover);
}
