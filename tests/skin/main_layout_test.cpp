// Building the main window's page from skin_main.ini.
#include "SkinFixture.h"
#include "texts/Language.h"
#include "skin/CenterEdit.h"
#include "skin/MainSkinLayout.h"
#include "util/ProcessState.h"

#include <QLocale>
#include <QMenu>

using namespace skintest;

namespace {

// Builds the main window's page from a skin written to a temporary folder and checks the elements,
// the profile menu and the click routing. SetUp prepares the language, the pictures and the form
// but leaves out skin_main.ini, so a test calls WriteMain before Build unless it wants the missing
// file. Args wires the layout to callbacks that record clicks and device page positions in the
// fixture, where the tests read them.
class MainLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English is chosen explicitly because the tests compare translated texts such as
        // PROFILE3, which would otherwise follow the machine's locale.
        ResetLanguageState();
        ChooseTextTables(QLocale(QLocale::English, QLocale::UnitedStates));
        dir.writeLooks(300, 200);
        SetProgramFolders(dir.folder(), dir.folder(), dir.folder());
        form = std::make_unique<QWidget>();
        // The form is the Qt parent and deletes the image, so this pointer is not owned here.
        image = new TSkinImage(form.get());
    }

    void TearDown() override { ResetLanguageState(); }

    // The elements lie within the 300 x 200 pictures. Click positions and the expected device page
    // position in the tests are taken from these rectangles, so change them together.
    void WriteMain(bool withPagePos)
    {
        QStringList lines = {"Page1, 10,10,40,20", "Page2, 60,10,40,20", "Page3, 110,10,40,20",
                             "Ok, 10,150,50,20", "Update Button, 70,150,50,20", "Device Image, 200,10,80,60",
                             "Profile Select, 130,150,60,20", "Web, 200,150,60,20"};
        if (withPagePos)
            lines << "Page Pos, 20,40,200,100";
        dir.writePage(SkinFolder::looksLines(), lines, "skin_main.ini");
    }

    TMainSkinLayout::BuildArgs Args()
    {
        TMainSkinLayout::BuildArgs args;
        args.form = form.get();
        args.image = image;
        args.desktop = QRect(0, 0, 1024, 768);
        args.onButton = [this](int action, int tab, TSkinButton*) { clicks.push_back({action, tab}); };
        // The returned flag stands in for the result of building the device pages, so a test can
        // make that step fail by clearing devicesBuild.
        args.buildDevicePages = [this](const QPoint& p) {
            builtAt.push_back(p);
            return devicesBuild;
        };
        args.profileMenu = &menu;
        return args;
    }

    SkinFolder dir;
    std::unique_ptr<QWidget> form;
    TSkinImage* image = nullptr;
    QMenu menu;
    TMainSkinLayout layout;
    std::vector<std::pair<int, int>> clicks;
    std::vector<QPoint> builtAt;
    bool devicesBuild = true;
};

} // namespace

TEST_F(MainLayout, MissingSkinFailsTheBuild)
{
    // The pictures exist but the description file does not, and that alone must fail the build and
    // leave no page.
    EXPECT_FALSE(layout.Build(Args()));
    EXPECT_FALSE(layout.page());
}

TEST_F(MainLayout, WithoutPagePosNoDevicePagesArePlaced)
{
    WriteMain(false);
    ASSERT_TRUE(layout.Build(Args()));
    EXPECT_FALSE(layout.hasPagePos());
    EXPECT_TRUE(builtAt.empty());
    EXPECT_EQ(form->size(), QSize(300, 200)); // placed and sized by the page
}

TEST_F(MainLayout, PagePosPlacesDevicePagesAndADeviceFailureFailsTheBuild)
{
    WriteMain(true);
    ASSERT_TRUE(layout.Build(Args()));
    ASSERT_EQ(builtAt.size(), 1u);
    // The callback gets the top left corner of the Page Pos rectangle. The element only marks a
    // place, so it is hidden.
    EXPECT_EQ(builtAt[0], QPoint(20, 40));
    EXPECT_FALSE(FindButton(layout.page(), "Page Pos")->visible);
    // The skin is still valid for this second build, so the failure can only come from the
    // callback.
    devicesBuild = false;
    EXPECT_FALSE(layout.Build(Args()));
}

TEST_F(MainLayout, ElementsAfterTheBuild)
{
    WriteMain(false);
    ASSERT_TRUE(layout.Build(Args()));
    TSkin* page = layout.page();
    for (int i = 0; i < 3; ++i) {
        const TSkinButton* tab = layout.tab(i);
        ASSERT_TRUE(tab);
        EXPECT_FALSE(tab->visible);
        EXPECT_EQ(tab->kind, KIND_TOGGLE);
        EXPECT_EQ(tab->group, 0);
        EXPECT_TRUE(tab->alwaysDraw);
        // Colours are written with red in the lowest byte: 0x00FFFF is yellow and 0x0000FF is red.
        EXPECT_EQ(tab->looks[LOOK_DOWN].colour, 0xFFFFFFu);
        EXPECT_EQ(tab->looks[LOOK_NORMAL].size, 14);
    }
    // Valid tab indexes are 0 to 2; one past the end gives null.
    EXPECT_EQ(layout.tab(3), nullptr);
    EXPECT_FALSE(IsButtonEnabled(page, "Update Button"));
    EXPECT_EQ(FindButton(page, "Update Button")->looks[LOOK_NORMAL].colour, 0x00FFFFu); // yellow
    EXPECT_EQ(FindButton(page, "Device Image")->kind, KIND_PICTURE);
    EXPECT_TRUE(FindButton(page, "Web")->hitFollowsCaption);
    EXPECT_EQ(FindButton(page, "Web")->looks[LOOK_DOWN].colour, 0x0000FFu); // red
    ASSERT_EQ(menu.actions().size(), 5);
    EXPECT_EQ(menu.actions()[2]->text(), "PROFILE3");
    // The item's data is the profile index from zero, so PROFILE3 carries 2.
    EXPECT_EQ(menu.actions()[2]->data().toInt(), 2);
}

TEST_F(MainLayout, ClicksReachTheHandlerByIndex)
{
    WriteMain(false);
    ASSERT_TRUE(layout.Build(Args()));
    ShowActive(form.get());
    TSkin* page = layout.page();
    // The build leaves the tabs hidden, so they have to be shown before they can be clicked.
    SetButtonVisible(page, QStringList{"Page1", "Page2"}, true);
    SetButtonOn(page, "Page1", true);
    Click(image, {20, 15}); // the tab already on: no event
    EXPECT_TRUE(clicks.empty());
    // This point lies in Page2, which spans x 60 to 100 and y 10 to 30.
    Click(image, {70, 15});
    Click(image, {20, 155});
    ASSERT_EQ(clicks.size(), 2u);
    // A tab click reports its index with action -1, and an action click reports tab -1, so the
    // handler can tell the two apart.
    EXPECT_EQ(clicks[0], std::make_pair(-1, 1));
    EXPECT_EQ(clicks[1], std::make_pair(2, -1)); // "Ok" is the third action
    // The tabs share one toggle group, so switching Page2 on releases Page1.
    EXPECT_TRUE(IsButtonOn(page, "Page2"));
    EXPECT_FALSE(IsButtonOn(page, "Page1"));
}

TEST(CenterEdit, NoFrameAndCentred)
{
    TCenterEdit number;
    TTntCenterEdit name;
    // The casts give both edits one pointer type, which the braced list needs.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(&number), static_cast<QLineEdit*>(&name)}) {
        EXPECT_FALSE(edit->hasFrame());
        EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);
        EXPECT_EQ(edit->contextMenuPolicy(), Qt::PreventContextMenu);
    }
    name.setText(QString::fromUtf8("\xe5\xbd\x95\xe5\x88\xb6 \xce\xa9")); // outside any 8-bit code page
    // The nine UTF-8 bytes become four UTF-16 units, so a lossy conversion that changed the length
    // would show.
    EXPECT_EQ(name.text().size(), 4);
}
