/*
 * Runs the profile manager dialog on a ProfileExchangeBlock and checks what the dialog shows,
 * stores and calls back. Each test fills a block, then hands Run an action that types and clicks
 * on the open form. Inside the action the form's own working copy is read through Block(); after
 * the run the caller's block shows what was really handed back. Tests that involve the main
 * program set callbacks on main and then call LinkMain before the dialog runs.
 */
#include "DialogFixture.h"

#include <cstring>

using namespace dialogtest;

namespace {

void SetUnits(char16_t* units, int count, const QString& text)
{
    // Zeroing first and copying at most count - 1 units keeps a terminating zero: with count 4,
    // "PROFILE1" is stored as "PRO" and a zero.
    std::memset(units, 0, size_t(count) * sizeof(char16_t));
    std::memcpy(units, text.utf16(), size_t(std::min<int>(text.size(), count - 1)) * sizeof(char16_t));
}

QString Units(const char16_t* units)
{
    // Without a length, fromUtf16 reads up to the first zero unit, so the array must be terminated
    // as SetUnits leaves it.
    return QString::fromUtf16(units);
}

ProfileExchangeBlock SampleBlock()
{
    ProfileExchangeBlock block{};
    // The selection counts from zero while the names count from one, so 1 selects PROFILE2, the
    // one entry that gets a path.
    block.selected = 1;
    for (int j = 0; j < kExchangeProfiles; ++j) {
        SetUnits(block.names[j], kExchangeNameUnits, QStringLiteral("PROFILE%1").arg(j + 1));
        SetUnits(block.paths[j], kExchangePathUnits, j == 1 ? QStringLiteral("/usr/games/two") : QString());
    }
    return block;
}

class ProfileManagerTest : public EditorTest {
protected:
    int Run(ProfileExchangeBlock& block, std::function<void(TFormEdit*)> act)
    {
        Answer([act = std::move(act)](TFormEdit* f) {
            act(f);
            // An action that clicked Ok or Cancel has already closed the form. One that only
            // checked something has not, and is closed here with 2 so that the run can return.
            if (f->isVisible())
                f->done(2);
        });
        return FormEdit()->RunProfileManagerDialog(kProfileManagerSkin, &block, QRect());
    }
};

TEST_F(ProfileManagerTest, OpensOnTheSelectedProfileWithItsNameAndProgram)
{
    ProfileExchangeBlock block = SampleBlock();
    Run(block, [](TFormEdit* f) {
        EXPECT_EQ(f->NameEdit()->text(), "PROFILE2");
        EXPECT_EQ(f->PathEdit()->text(), "/usr/games/two");
        EXPECT_TRUE(IsButtonOn(f->page(), "Profile2"));
        EXPECT_EQ(Caption(f, "Profile4"), "PROFILE4");
        EXPECT_EQ(Caption(f, "Profile4_1"), "PROFILE4");
        EXPECT_EQ(Caption(f, "Caption Title"), "GAME PROFILE MANAGEMENT");
        EXPECT_EQ(Caption(f, "Profile Apply"), "APPLY");
    });
}

TEST_F(ProfileManagerTest, EditsCommitOnEnterOrClickAndEscapeRestores)
{
    ProfileExchangeBlock block = SampleBlock();
    EXPECT_EQ(Run(block, [](TFormEdit* f) {
        // Typing and clicking another profile commits first, then selects it.
        TypeInto(f->NameEdit(), "Racing & Co");
        // The click must store the typed name in entry 1, which was selected before it, and only
        // then move the selection to entry 2.
        ClickElement(f, "Profile3");
        EXPECT_EQ(Units(f->Block().names[1]), "Racing & Co");
        EXPECT_EQ(Caption(f, "Profile2"), "Racing & Co");
        EXPECT_EQ(f->Block().selected, 2);
        EXPECT_EQ(f->NameEdit()->text(), "PROFILE3");

        // Escape restores the stored name.
        TypeInto(f->NameEdit(), "Gone");
        Press(f->NameEdit(), Qt::Key_Escape);
        EXPECT_EQ(f->NameEdit()->text(), "PROFILE3");

        // A long name is cut at 20 characters; Enter commits the path.
        f->NameEdit()->setMaxLength(32767); // as if pasted past the field's limit
        // These 25 letters must reach the field whole, so that the cut to 20, ending at T, is made
        // by the commit and not by the line edit.
        f->NameEdit()->setText("ABCDEFGHIJKLMNOPQRSTUVWXY");
        Press(f->NameEdit(), Qt::Key_Return);
        EXPECT_EQ(f->NameEdit()->text(), "ABCDEFGHIJKLMNOPQRST");
        TypeInto(f->PathEdit(), "/opt/Game/Run");
        Press(f->PathEdit(), Qt::Key_Enter);
        ClickElement(f, "Ok");
    }), 1);
    // The form is closed by now, so these checks read the caller's block, which Ok has filled from
    // the form's copy.
    EXPECT_EQ(Units(block.names[1]), "Racing & Co");
    EXPECT_EQ(Units(block.names[2]), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(Units(block.paths[2]), "/opt/Game/Run");
    EXPECT_EQ(block.selected, 2);
    // The entry is zero-filled behind the text.
    for (int u = 20; u < kExchangeNameUnits; ++u)
        EXPECT_EQ(block.names[2][u], 0);
}

TEST_F(ProfileManagerTest, CancelLeavesTheBlockButApplyHasAlreadyCopiedIt)
{
    ProfileExchangeBlock block = SampleBlock();
    int applied = 0;
    QString appliedName;
    main.runProfileExchange = [&](int mode) {
        EXPECT_EQ(mode, 1);
        ++applied;
        // Reading the name during the callback proves that Apply copies the edits into the
        // caller's block before it starts the exchange.
        appliedName = Units(block.names[1]);
        return block.selected;
    };
    LinkMain();
    EXPECT_EQ(Run(block, [](TFormEdit* f) {
        TypeInto(f->NameEdit(), "Applied");
        ClickElement(f, "Profile Apply");
        // Typed after Apply, so Cancel must discard it and leave "Applied" in the block.
        TypeInto(f->NameEdit(), "Dropped");
        ClickElement(f, "Cancel");
    }), 2);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(appliedName, "Applied");
    EXPECT_EQ(Units(block.names[1]), "Applied");
}

TEST_F(ProfileManagerTest, ImportRefillsFromTheDeviceAndExportUsesTheSelectedProfile)
{
    ProfileExchangeBlock block = SampleBlock();
    std::vector<std::string> calls;
    main.importProfile = [&](int profile) {
        calls.push_back("import " + std::to_string(profile));
        return true;
    };
    main.exportProfile = [&](int profile) {
        calls.push_back("export " + std::to_string(profile));
        return true;
    };
    main.runProfileExchange = [&](int mode) {
        calls.push_back("exchange " + std::to_string(mode));
        if (mode == -1) { // the device now holds the imported profile
            SetUnits(block.names[3], kExchangeNameUnits, "Imported");
            block.selected = 0;
        }
        return 0;
    };
    LinkMain();
    Run(block, [](TFormEdit* f) {
        ClickElement(f, "Profile4");
        ClickElement(f, "Import");
        EXPECT_EQ(f->NameEdit()->text(), "Imported");
        EXPECT_EQ(Caption(f, "Profile4"), "Imported");
        EXPECT_EQ(f->Block().selected, 3); // the dialog keeps its choice
        ClickElement(f, "Export");
    });
    // Import reads the block back after the import, while Export sends the block out before the
    // export. Both get the zero-based number, 3 for Profile4.
    EXPECT_EQ(calls, (std::vector<std::string>{"import 3", "exchange -1", "exchange 1", "export 3"}));
}

TEST_F(ProfileManagerTest, BrowsePutsTheChosenProgramOnTheSelectedProfile)
{
    ProfileExchangeBlock block = SampleBlock();
    FormEdit()->SetProgramChooser([](const QString& start) {
        // The chooser starts from the path of the selected profile.
        EXPECT_EQ(start, "/usr/games/two");
        return QStringLiteral("/usr/games/picked");
    });
    EXPECT_EQ(Run(block, [](TFormEdit* f) {
        ClickElement(f, "browser");
        ClickElement(f, "Ok");
    }), 1);
    EXPECT_EQ(Units(block.paths[1]), "/usr/games/picked");
}

TEST_F(ProfileManagerTest, PausesProfileSwitchingWhileOpen)
{
    ProfileExchangeBlock block = SampleBlock();
    std::vector<bool> switching;
    main.setProfileSwitching = [&](bool active) { switching.push_back(active); };
    LinkMain();
    // While the form is open only the pause has been reported; the matching true must come by the
    // time the run returns.
    Run(block, [&](TFormEdit*) { EXPECT_EQ(switching, std::vector<bool>{false}); });
    EXPECT_EQ(switching, (std::vector<bool>{false, true}));
}

} // namespace
