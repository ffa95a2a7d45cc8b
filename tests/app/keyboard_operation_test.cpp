// The main window and its dialogs worked from the keyboard alone: keys go to
// the window as the window system delivers them, and what they do is checked
// where it lands (the emulated keyboard's traffic, the profile files).
#include "MainWindowFixture.h"
#include "dialogs/FormEdit.h"
#include "keyboard/KeyboardProtocol.h"
#include "pages/KeyboardPages.h"
#include "skin/SkinKeyboard.h"

#include <QFile>
#include <QTest>

using namespace apptest;

namespace {

using P = TKeyboardPages;

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class KeyboardOperationTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        SetFormEditTestHook(nullptr);
        MainWindowTest::TearDown();
    }

    void Press(Key k, QWidget* window = nullptr)
    {
        QWidget* target = window ? window : form.get();
        QApplication::setActiveWindow(target);
        QTest::keyClick(target->windowHandle(), k.key, k.modifiers);
        QApplication::processEvents();
    }

    QString Focused(QWidget* window = nullptr) const
    {
        const TSkinButton* b = FocusedElement(window ? window : form.get());
        return b ? b->name : QString();
    }

    // Tab until the element has the focus, as a user would; false when the
    // Tab order never reaches it.
    bool TabTo(const QString& name, QWidget* window = nullptr)
    {
        for (int i = 0; i < 120 && Focused(window) != name; ++i)
            Press({Qt::Key_Tab}, window);
        return Focused(window) == name;
    }

    TKeyboardPages* pages() const { return dynamic_cast<TKeyboardPages*>(keyboard().WindowSide()); }
    const DeviceSettings& Shown() const
    {
        return keyboard().Profiles().records[size_t(keyboard().selectedProfile)].deviceSettings.settings;
    }
    QByteArray ProfileFile() const
    {
        QFile file(dir.path() + QStringLiteral("/config/Default%1.VX70LUM").arg(keyboard().selectedProfile + 1));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(KeyboardOperationTest, TabVisitsTheShownElementsInReadingOrderAndShiftTabGoesBack)
{
    Start();
    ASSERT_TRUE(Click("Page1"));
    std::vector<QString> visited;
    for (int i = 0; i < 21; ++i) {
        Press({Qt::Key_Tab});
        visited.push_back(Focused());
    }
    // Header left to right, the profile row, the tabs, the performance page
    // in its own order, then the action row; the disabled device arrows,
    // labels and the hidden fourth tab are skipped.
    const std::vector<QString> expected = {
        "Language", "Help", "Update Tool", "Min", "Exit", "Profile Select", "Profile Management", "Page1", "Page2",
        "Page3", "Light Sync", "Key Std Mode", "Key Game Mode", "Repeat Delay", "Repeat Speed",
        // the repeat test field is an edit box: no element has the focus there
        "", "RESET DEFAULT", "Reset", "Import", "Export", "Update Button"};
    EXPECT_EQ(visited, expected);
    Press({Qt::Key_Backtab, Qt::ShiftModifier});
    EXPECT_EQ(Focused(), "Export");
    Press({Qt::Key_Backtab, Qt::ShiftModifier});
    Press({Qt::Key_Backtab, Qt::ShiftModifier});
    EXPECT_EQ(Focused(), "Reset");
    // The mark is drawn around the focused element, over the picture.
    EXPECT_TRUE(form->MainImage()->focusRing().isValid());
}

TEST_F(KeyboardOperationTest, ArrowsMoveTheBrightnessAndEachStepIsPreviewedButNotStored)
{
    Start();
    ASSERT_TRUE(Click("Page2"));
    ASSERT_TRUE(TabTo("Brightness"));
    const QByteArray fileBefore = ProfileFile();
    const int stored = Shown().brightness;
    Press({Qt::Key_Home});
    ASSERT_EQ(Shown().brightness, 0);
    struct Case {
        Key key;
        int brightness;
    };
    const Case cases[] = {
        {{Qt::Key_Right}, 1}, {{Qt::Key_Up}, 2},      {{Qt::Key_Left}, 1},    {{Qt::Key_End}, 5},
        {{Qt::Key_Right}, 5}, {{Qt::Key_PageDown}, 4}, {{Qt::Key_Down}, 3},   {{Qt::Key_Home}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key.key << " to " << c.brightness);
        const size_t mark = emulator().Traffic().size();
        const int before = Shown().brightness;
        Press(c.key);
        EXPECT_EQ(Shown().brightness, c.brightness);
        EXPECT_EQ(FindButton(pages()->Page(P::kBacklightPage), "Brightness")->sliderValue, c.brightness);
        // A changed value is previewed on the keyboard; the stored profile is not written.
        EXPECT_EQ(CountCommands(mark, kbd::kPreviewState) > 0, before != c.brightness);
        EXPECT_EQ(CountCommands(mark, kbd::kWriteMemory), 0);
    }
    EXPECT_EQ(ProfileFile(), fileBefore);

    // SAVE from the keyboard stores another value: written to the keyboard and the file.
    const int saved = stored == 1 ? 2 : 1;
    for (int i = 0; i < saved; ++i)
        Press({Qt::Key_Right});
    ASSERT_TRUE(TabTo("Apply"));
    const size_t mark = emulator().Traffic().size();
    Press({Qt::Key_Return});
    EXPECT_GT(CountCommands(mark, kbd::kWriteSettingsMemory), 0);
    EXPECT_GT(CountCommands(mark, kbd::kEndWrite), 0);
    EXPECT_EQ(Shown().brightness, saved);
    EXPECT_NE(ProfileFile(), fileBefore);
}

TEST_F(KeyboardOperationTest, SpaceAndArrowsWorkAToggleGroupAsClicksDo)
{
    Start();
    ASSERT_TRUE(Click("Page1"));
    TSkin* page = pages()->Page(P::kPerformancePage);
    ASSERT_TRUE(TabTo("Key Std Mode"));
    struct Case {
        Key key;
        const char* focused;
        const char* on;
    };
    const Case cases[] = {
        {{Qt::Key_Space}, "Key Std Mode", "Key Std Mode"},
        {{Qt::Key_Right}, "Key Game Mode", "Key Game Mode"},
        {{Qt::Key_Return}, "Key Game Mode", "Key Game Mode"}, // on already: nothing changes
        {{Qt::Key_Left}, "Key Std Mode", "Key Std Mode"},
        {{Qt::Key_Left}, "Key Game Mode", "Key Game Mode"}, // round the group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        Press(c.key);
        EXPECT_EQ(Focused(), c.focused);
        EXPECT_TRUE(IsButtonOn(page, c.on));
        EXPECT_EQ(Shown().rolloverMode == 0, QString(c.on) == "Key Std Mode");
    }
}

TEST_F(KeyboardOperationTest, CtrlTabAndAltDigitsChangePagesAsTheTabsDo)
{
    Start();
    ASSERT_TRUE(Click("Page1"));
    const size_t mark = emulator().Traffic().size();
    struct Case {
        Key key;
        int page;
    };
    const Case cases[] = {
        {{Qt::Key_Tab, Qt::ControlModifier}, 1},
        {{Qt::Key_Tab, Qt::ControlModifier}, 2},
        {{Qt::Key_Tab, Qt::ControlModifier}, 0}, // round: the fourth tab is hidden
        {{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}, 2},
        {{Qt::Key_1, Qt::AltModifier}, 0},
        {{Qt::Key_3, Qt::AltModifier}, 2},
        {{Qt::Key_2, Qt::AltModifier}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Press(c.key);
        EXPECT_EQ(keyboard().currentPage, c.page);
        EXPECT_TRUE(IsButtonOn(page(), QStringLiteral("Page%1").arg(c.page + 1)));
    }
    EXPECT_EQ(CountCommands(mark, kbd::kWriteMemory), 0);
}

TEST_F(KeyboardOperationTest, AClickTakesTheFocusMarkAway)
{
    Start();
    Press({Qt::Key_Tab});
    ASSERT_FALSE(Focused().isEmpty());
    ASSERT_TRUE(form->MainImage()->focusRing().isValid());
    ASSERT_TRUE(Click("SW Version")); // a label: the click does nothing else
    EXPECT_TRUE(Focused().isEmpty());
    EXPECT_FALSE(form->MainImage()->focusRing().isValid());
    // Space then presses nothing.
    const size_t mark = emulator().Traffic().size();
    Press({Qt::Key_Space});
    EXPECT_EQ(emulator().Traffic().size(), mark);
}

TEST_F(KeyboardOperationTest, EscapeClosesTheProfileManagerAsCancelDoes)
{
    Start();
    const QString nameBefore = keyboard().Profiles().records[0].profileName.Text();
    bool closedByEscape = false;
    SetFormEditTestHook([&](TFormEdit* f) {
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        ClickElement(f->page(), f->page()->image, QStringLiteral("Profile1"));
        f->NameEdit()->setText(QStringLiteral("Not kept"));
        Press({Qt::Key_Tab}, f); // out of the name field, onto the page
        Press({Qt::Key_Escape}, f);
        closedByEscape = !f->isVisible();
        if (f->isVisible())
            f->done(2);
    });
    const size_t mark = emulator().Traffic().size();
    ASSERT_TRUE(TabTo("Profile Management"));
    Press({Qt::Key_Space});
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(keyboard().Profiles().records[0].profileName.Text(), nameBefore);
    EXPECT_EQ(CountCommands(mark, kbd::kWriteMemory), 0);
}

TEST_F(KeyboardOperationTest, EnterOpensTheEffectMenuAndItsFirstLetterChoosesAnItem)
{
    Start();
    ASSERT_TRUE(Click("Page2"));
    ASSERT_TRUE(TabTo("Backlight Effect"));
    // Only "Meteor" starts with M: the letter chooses it at once.
    QString chosenWith;
    WhenPopupShows([&chosenWith](QMenu* menu) {
        QTest::keyClick(menu, Qt::Key_M);
        if (menu->isVisible()) {
            menu->close();
            return;
        }
        chosenWith = "M";
    });
    Press({Qt::Key_Return});
    EXPECT_EQ(chosenWith, "M");
    EXPECT_EQ(TKeyboardPages::CurrentEffect(Shown()), 7); // Meteor
    EXPECT_EQ(Caption(pages()->Page(P::kBacklightPage), "Backlight Effect"), "Meteor");
}

} // namespace
