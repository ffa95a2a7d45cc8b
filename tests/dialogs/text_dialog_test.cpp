/*
 * Runs the one-line text dialog and checks its answer, 1 for OK and 2 for Cancel, together with
 * the text it leaves in EditedText. The action given to Answer works on the form while
 * RunTextDialog is still running, so it has to be set before that call and has to close the form.
 * Most edits are covered by a table of cases run through one loop; browsing, captions and a
 * missing skin have tests of their own.
 */
#include "DialogFixture.h"
#include "texts/TextId.h"

using namespace dialogtest;

namespace {

const QString kInitial = QStringLiteral("/opt/game/start");

struct TextCase {
    const char* what;
    std::function<void(TFormEdit*)> act; // must close the window
    int result;
    // Compared with EditedText only when the result is 1.
    QString text;
};

class TextDialogTest : public EditorTest {};

TEST_F(TextDialogTest, EditsCommitAndRestoreAsTheUserExpects)
{
    const QString longText(600, u'x');
    const std::vector<TextCase> cases = {
        {"Escape drops the typed text", [](TFormEdit* f) {
             TypeInto(f->PathEdit(), "typed");
             // With the focus in the field, Escape only puts the old text back and the window
             // stays open, so OK can still be clicked.
             Press(f->PathEdit(), Qt::Key_Escape);
             EXPECT_EQ(f->PathEdit()->text(), kInitial);
             ClickElement(f, "Ok");
         }, 1, kInitial},
        {"Enter commits", [](TFormEdit* f) {
             TypeInto(f->PathEdit(), "/bin/typed");
             Press(f->PathEdit(), Qt::Key_Return);
             // Escape after Enter must change nothing, which shows that the commit replaced the
             // text Escape goes back to.
             Press(f->PathEdit(), Qt::Key_Escape);
             ClickElement(f, "Ok");
         }, 1, "/bin/typed"},
        {"clicking OK commits what was typed", [](TFormEdit* f) {
             TypeInto(f->PathEdit(), "/bin/clicked");
             ClickElement(f, "Ok");
         }, 1, "/bin/clicked"},
        {"a right click drops the edit", [](TFormEdit* f) {
             TypeInto(f->PathEdit(), "/bin/dropped");
             PressOutside(f, Qt::RightButton);
             ClickElement(f, "Ok");
         }, 1, kInitial},
        {"a long text is cut to 520 characters", [longText](TFormEdit* f) {
             // 600 characters are set, and the commit on Enter keeps the first 520.
             f->PathEdit()->setText(longText);
             Press(f->PathEdit(), Qt::Key_Enter);
             ClickElement(f, "Ok");
         }, 1, longText.left(520)},
        {"Cancel answers 2", [](TFormEdit* f) {
             TypeInto(f->PathEdit(), "/bin/no");
             ClickElement(f, "Cancel");
         }, 2, "/bin/no"},
        {"the close button answers 2", [](TFormEdit* f) { ClickElement(f, "Exit"); }, 2, kInitial},
        {"Escape outside a field cancels", [](TFormEdit* f) { Press(f, Qt::Key_Escape); }, 2, kInitial},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this flag a form that did not open would skip all the checks inside the action
        // unnoticed.
        bool ran = false;
        Answer([&](TFormEdit* f) {
            ran = true;
            EXPECT_TRUE(IsDialogOpen());
            EXPECT_EQ(f->PathEdit()->text(), kInitial);
            EXPECT_TRUE(f->PathEdit()->isVisible());
            EXPECT_FALSE(f->NameEdit()->isVisible()); // no name place on this page
            c.act(f);
            // 3 is neither OK nor Cancel, so a case that forgets to close the form fails on its
            // result and does not hang.
            if (f->isVisible())
                f->done(3);
        });
        EXPECT_EQ(FormEdit()->RunTextDialog(kLaunchProgramSkin, kInitial, "Launch", "Hint", "Second"), c.result);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(IsDialogOpen());
        if (c.result == 1) {
            EXPECT_EQ(FormEdit()->EditedText(), c.text);
        }
    }
}

TEST_F(TextDialogTest, BrowseTakesTheChosenProgramAndStartsAtTheText)
{
    QString startedAt;
    FormEdit()->SetProgramChooser([&](const QString& start) {
        // Kept for the check after the run: the chooser must be started at the text the dialog was
        // opened with.
        startedAt = start;
        return QStringLiteral("/usr/games/chosen");
    });
    Answer([](TFormEdit* f) {
        ClickElement(f, "browser");
        Press(f->PathEdit(), Qt::Key_Escape); // the choice was committed at once
        EXPECT_EQ(f->PathEdit()->text(), "/usr/games/chosen");
        ClickElement(f, "Ok");
    });
    EXPECT_EQ(FormEdit()->RunTextDialog(kLaunchProgramSkin, kInitial, "Launch", "Hint", "Second"), 1);
    EXPECT_EQ(startedAt, kInitial);
    EXPECT_EQ(FormEdit()->EditedText(), "/usr/games/chosen");
}

TEST_F(TextDialogTest, CaptionsComeFromTheCallerAndTheTextTables)
{
    Answer([](TFormEdit* f) {
        EXPECT_EQ(Caption(f, "Caption Title"), "Send text");
        EXPECT_EQ(Caption(f, "Hint Caption"), "Please enter the string");
        EXPECT_EQ(Caption(f, "Hint1 Caption"), "note");
        EXPECT_EQ(Caption(f, "Ok"), "OK");
        EXPECT_EQ(Caption(f, "Cancel"), "CANCEL");
        f->done(2);
    });
    // The title and both hints are passed in here, while the captions of the two buttons are not
    // and must come from the text tables.
    FormEdit()->RunTextDialog(kSendStringSkin, "hello", "Send text", GetText(TextId::EnterString), "note");
}

TEST_F(TextDialogTest, MissingSkinAnswersCancelWithoutShowing)
{
    bool shown = false;
    Answer([&](TFormEdit* f) {
        shown = true;
        // Should the form open after all, it would answer 1 and so fail the check for 2 as well.
        f->done(1);
    });
    EXPECT_EQ(FormEdit()->RunTextDialog("skin_none.ini", "x", "t", "h", "s"), 2);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(IsDialogOpen());
}

} // namespace
