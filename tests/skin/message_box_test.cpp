// The skinned message box: results, element styles and the unattended answer.
#include "SkinFixture.h"
#include "texts/Language.h"
#include "texts/TextTables.h"
#include "skin/UnitHint.h"
#include "util/ProcessState.h"

#include <QLocale>

using namespace skintest;

namespace {

// Opens the skinned message box and answers it from a test hook that runs while the box is up.
// AnswerBy installs the hook, ShowMessageBox then blocks until the hook has clicked an element or
// rejected the box, and the test compares the returned number with what the hook recorded. The
// hook must therefore be set before the box is shown. Two skins are written, a full one and a
// notice with only a message and Ok.
class MessageBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLanguageState();
        ChooseTextTables(QLocale(QLocale::English, QLocale::UnitedStates));
        dir.writeLooks(200, 120);
        dir.writePage("Normal=normal.bmp\r\nOver=over.bmp\r\nDown=down.bmp",
                      {"Caption Title, 10,5,180,20", "Caption Message, 10,30,180,40", "Caption Message1, 10,70,180,15",
                       "Ok, 20,90,60,20", "Cancel, 120,90,60,20", "Exit, 180,0,15,15"},
                      "skin_message.ini");
        dir.writePage("Normal=normal.bmp", {"Caption Message, 10,30,180,40", "Ok, 20,90,60,20"},
                      "skin_message_hint.ini");
        SetProgramFolders(dir.folder(), dir.folder(), dir.folder());
    }

    void TearDown() override
    {
        // The hook captures this fixture, so it must be removed before the fixture goes away.
        SetMessageBoxTestHook(nullptr);
        ResetLanguageState();
    }

    // Answers the next box by clicking the named element with real mouse events.
    void AnswerBy(const QString& element)
    {
        // The element name is captured by value because the hook runs later, possibly for several
        // boxes in a row.
        SetMessageBoxTestHook([this, element](TFormHint* box) {
            hookRan = true;
            QApplication::setActiveWindow(box); // the offscreen platform does not activate it by itself
            dialogOpenSeen = IsDialogOpen();
            TSkin* page = box->page();
            ASSERT_TRUE(page);
            // The notice skin has no title element, so the title is recorded as empty there.
            title = FindButton(page, "Caption Title") ? FindButton(page, "Caption Title")->caption : QString();
            if (const TSkinButton* t = FindButton(page, "Caption Title"))
                titleTruncated = t->truncated;
            if (const TSkinButton* ok = FindButton(page, "Ok"))
                okCaption = ok->caption;
            const TSkinButton* target = FindButton(page, element);
            // Rejecting ends the wait with result 2, the same as Cancel, so a skin without the
            // element does not hang the test.
            if (!target) {
                box->reject();
                return;
            }
            const TRect& r = target->elementRect;
            // Clicks the middle of the element: Ok at 20,90 with size 60 x 20 is hit at 50,100.
            Click(box->Image1, QPoint(r.left + r.width() / 2, r.top + r.height() / 2));
            if (box->isVisible())
                box->reject(); // the click did not close it; fail below rather than hang
        });
    }

    SkinFolder dir;
    bool hookRan = false;
    bool dialogOpenSeen = false;
    bool titleTruncated = false;
    QString title;
    QString okCaption;
};

} // namespace

TEST_F(MessageBox, ElementsGiveTheirResults)
{
    struct Case {
        const char* element;
        int result;
    };
    // Ok gives 1 and the others 2. The hook's own reject also gives 2, so for those cases the
    // number alone does not tell which way the box closed.
    for (const Case c : {Case{"Ok", 1}, Case{"Cancel", 2}, Case{"Exit", 2}, Case{"Caption Message", 2}}) {
        SCOPED_TRACE(c.element);
        AnswerBy(c.element);
        // The fixture lives through all rounds, so the flag is cleared each time; otherwise a
        // later box whose hook did not run would still pass.
        hookRan = false;
        EXPECT_EQ(ShowMessageBox(kMessageSkin, "Really?", "Title", ""), c.result);
        EXPECT_TRUE(hookRan);
        EXPECT_TRUE(dialogOpenSeen);
        EXPECT_FALSE(IsDialogOpen());
        EXPECT_EQ(okCaption, "OK");
        EXPECT_FALSE(MessageBoxForm()->page()); // the page lives only while the box shows
    }
}

TEST_F(MessageBox, EmptyTitleShowsWarningAndLongTitleIsCut)
{
    AnswerBy("Ok");
    ShowMessageBox(kMessageSkin, "Message", "", "");
    EXPECT_EQ(title, "Warning!");
    EXPECT_FALSE(titleTruncated);
    // The hook is still installed and answers this second box too. The title element is 180 pixels
    // wide, too narrow for this text.
    ShowMessageBox(kMessageSkin, "Message", "A title far too long for the width of its element", "");
    EXPECT_TRUE(titleTruncated);
}

TEST_F(MessageBox, NoticeSkinWithoutCancel)
{
    AnswerBy("Cancel"); // not in the notice skin: the box is closed another way
    EXPECT_EQ(ShowMessageBox(kMessageHintSkin, "Done.", "", ""), 2);
    AnswerBy("Ok");
    // The same skin answered by its real Ok element gives 1, which shows that the 2 above came
    // from the reject.
    EXPECT_EQ(ShowMessageBox(kMessageHintSkin, "Done.", "", ""), 1);
}

TEST_F(MessageBox, MissingSkinReturnsCancelAtOnce)
{
    AnswerBy("Ok");
    // No box opens, so the installed hook does not run and the result is the cancel value 2.
    EXPECT_EQ(ShowMessageBox("skin_nothing.ini", "x", "y", "z"), 2);
    EXPECT_FALSE(hookRan);
    EXPECT_FALSE(IsDialogOpen());
}

TEST_F(MessageBox, UnattendedRunWithoutDisplayConfirms)
{
    // The automatic answer depends on running without a display, so the test stops here on another
    // platform.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    // Without a hook nobody answers the box. The call must return 1 by itself and write the title
    // and message to the error output.
    SetMessageBoxTestHook(nullptr);
    // Capturing starts before the call, since only output written between here and
    // GetCapturedStderr is collected.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox(kMessageSkin, "Firmware file error!", "Keyboard", ""), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Firmware file error!"), std::string::npos);
    EXPECT_NE(err.find("Keyboard"), std::string::npos);
    EXPECT_FALSE(IsDialogOpen());
}
