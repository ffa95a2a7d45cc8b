// Every caption of every dialog fits its element, in every language of the
// language menu: nothing the user is meant to read is cut off.
#include "MainWindowFixture.h"
#include "app/UpdateWindowLink.h"
#include "dialogs/FormEdit.h"
#include "dialogs/FormSetup.h"
#include "keyboard/KeyFunctionMenu.h"
#include "pages/KeyAssignment.h"
#include "macro/MacroStore.h"
#include "texts/DesktopTexts.h"
#include "texts/TextTables.h"
#include "update/FormUpdate.h"

#include <cstring>

namespace {

using namespace apptest;

// Elements whose caption is cut off, as "page: element: caption".
QStringList CutCaptions(const TSkin* page, const QString& where)
{
    QStringList cut;
    // A missing page is itself a finding, so a dialog that came up without one cannot pass as
    // having nothing cut.
    if (!page)
        return {where + ": no page"};
    // Hidden elements are passed over, since the user cannot read them in this state of the page.
    for (const auto& b : page->buttons)
        if (b->visible && !b->caption.isEmpty() && b->truncated)
            cut << where + ": \"" + b->name + "\": " + b->caption;
    return cut;
}

// Opens the dialogs one after another through test hooks: each hook inspects the pages of the
// dialog it is given, adds what is cut off to the shared list, and closes the dialog so that the
// test can go on. The list grows over all languages and is judged once at the end of the test.
class DialogCaptionsTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        // The hooks are set outside the fixture and hold references into it and into finished
        // calls, so they are removed before the base class destroys the window.
        TFormSetup::SetTestHook({});
        SetFormEditTestHook(nullptr);
        TFormUpdate::SetTestHook(nullptr);
        MainWindowTest::TearDown();
    }

    // Opens every dialog once in the current language.
    void CheckEveryDialog(const QString& language)
    {
        CheckMessageBoxes(language);
        CheckTextDialogs(language);
        CheckEditorDialogs(language);
        CheckMacroWindow(language);
        CheckUpdateWindow(language);
    }

    // The list of pending updates, and the progress page behind it.
    void CheckUpdateWindow(const QString& language)
    {
        // Set only by the hook. Without it, a click that opened no window would add nothing to the
        // list and look like a pass.
        bool ran = false;
        TFormUpdate::SetTestHook([&](TFormUpdate* w) {
            ran = true;
            cut << CutCaptions(w->ListPage(), language + " update list");
            cut << CutCaptions(w->ProgressPage(), language + " update progress");
            w->done(TFormUpdate::kResultCancel);
        });
        // Relies on the link to the update window that the test sets up before the start step.
        Click("Update Tool");
        TFormUpdate::SetTestHook(nullptr);
        EXPECT_TRUE(ran) << language.toStdString();
    }

    void CheckMessageBoxes(const QString& language)
    {
        // A realistic long path, because the texts that name a file have to fit with the path
        // filled in.
        const QString file = QStringLiteral("/home/someone/.config/vx70lum/config_VX70LUM.ini");
        struct Box {
            QString skin, message, title, note;
        };
        // Built anew on each call, since GetText and GetDesktopText are to give the texts of the
        // language just chosen.
        const Box boxes[] = {
            {kMessageSkin, GetText(TextId::DeleteMacroQuestion), {}, {}},
            {kMessageSkin, GetText(TextId::DeleteMacroContentQuestion), {}, {}},
            {kMessageHintSkin, GetText(TextId::SelectMacroBeforeRecording), {}, {}},
            {kMessageHintSkin, GetText(TextId::MacroLibraryFull), {}, {}},
            {kMessageHintSkin, GetText(TextId::DamagedFileReplaced), {}, "config_main.ini.damaged-1, macro.qam.damaged-1"},
            {kMessageHintSkin, GetText(TextId::LaunchNotFound), {}, "/opt/games/some game/bin/start-the-game"},
            {kMessageHintSkin, GetText(TextId::LaunchNotExecutable), {}, "/opt/games/some game/readme.txt"},
            {kMessageHintSkin, GetDesktopText(DesktopText::DataFileNotSaved).arg(file),
             GetDesktopText(DesktopText::DataFolderTitle), {}},
            {kMessageHintSkin, GetDesktopText(DesktopText::DataFolderUnusable).arg("/home/someone/.config/vx70lum/"),
             GetDesktopText(DesktopText::DataFolderTitle), {}},
            {kMessageHintSkin, GetDesktopText(DesktopText::AccessDenied), GetDesktopText(DesktopText::AccessTitle), {}},
        };
        for (const Box& box : boxes) {
            // Installed again for each box because it refers to the loop's current entry; the
            // first 30 characters of the message identify the box in the report.
            SetMessageBoxTestHook([&](TFormHint* shown) {
                cut << CutCaptions(shown->page(), language + " message \"" + box.message.left(30) + "\"");
                shown->done(MESSAGE_CANCEL);
            });
            ShowMessageBox(box.skin, box.message, box.title, box.note);
        }
        SetMessageBoxTestHook(nullptr);
    }

    // The launch-program and send-string dialogs as the assignment page opens them.
    void CheckTextDialogs(const QString& language)
    {
        for (const char* item : {"AssignLaunch", "AssignString"}) {
            const KeyFunctionItem* menuItem = FindMenuItem(QString::fromLatin1(item));
            ASSERT_TRUE(menuItem) << item;
            // Filled by the hook and compared after the dialog has closed. It stays empty if the
            // dialog never opened, so the comparison with the menu item's caption notices that
            // too.
            QString title;
            SetFormEditTestHook([&](TFormEdit* f) {
                title = FindButton(f->page(), "Caption Title")->caption;
                cut << CutCaptions(f->page(), language + " " + item);
                f->done(2);
            });
            ProfileRecord record;
            // Both items start from a record of zero bytes, so the launch dialog leaves nothing
            // behind for the string dialog.
            std::memset(&record, 0, sizeof record);
            AssignSlot(*menuItem, 0, &record);
            EXPECT_EQ(title, GetText(menuItem->captionText)) << item;
        }
    }

    void CheckEditorDialogs(const QString& language)
    {
        SetFormEditTestHook([&](TFormEdit* f) {
            cut << CutCaptions(f->page(), language + " profile manager");
            f->done(2);
        });
        ProfileExchangeBlock block{};
        FormEdit()->RunProfileManagerDialog(kProfileManagerSkin, &block, QRect());
        // Replaces the profile manager's hook before the next dialog opens; otherwise light sync
        // findings would be reported under the wrong name.
        SetFormEditTestHook([&](TFormEdit* f) {
            cut << CutCaptions(f->page(), language + " light sync");
            f->done(2);
        });
        LightSyncRecord sync = DefaultLightSyncRecord();
        FormEdit()->RunLightSyncDialog(kLightSyncSkin, sync);
        SetFormEditTestHook(nullptr);
    }

    void CheckMacroWindow(const QString& language)
    {
        // The same window is shown once per mode, and the mode number in the report tells which of
        // its pages had the cut caption.
        for (int mode : {ComboKey, FireButton, FireKey, MacroManager, MacroSelect}) {
            TFormSetup::SetTestHook([&](TFormSetup* f) {
                const QString where = language + QStringLiteral(" macro window mode %1").arg(mode);
                cut << CutCaptions(f->Page(), where);
                // Only this mode is taken on to the insert pages. An event is selected first, then
                // choice 1 precedes the check of the insert page and choice 2 that of the delay
                // page.
                if (mode == MacroManager) {
                    f->SelectEvents({0}, 0);
                    f->PickInsertChoice(1);
                    cut << CutCaptions(f->InsertPage(), where + " insert page");
                    f->PickInsertChoice(2);
                    cut << CutCaptions(f->InsertDelayPage(), where + " insert delay page");
                }
                f->done(2);
            });
            // A copy for each mode, so that whatever a dialog does to its record, the next mode
            // starts from the same key.
            MacroRecord record = key;
            FormSetup()->ShowKeyFunction(mode, record);
        }
        TFormSetup::SetTestHook({});
    }

    // Names the macro that the test stores, and serves as the starting record for each mode of the
    // macro window.
    MacroRecord key;
    QStringList cut;
};

} // namespace

TEST_F(DialogCaptionsTest, EveryCaptionOfEveryDialogFitsInEveryLanguage)
{
    // The link is made between construction and the start step, through the beforeStart argument
    // of Start.
    Start(Simulated(), [](TForm1& f) { LinkUpdateWindow(f, *FormUpdate()); });
    MacroStore& store = GetMacroStore();
    store.Load(false);
    MacroRecord macro = DefaultMacroRecord();
    // Two events, so that the macro is not empty when the macro manager check selects event 0.
    macro.data.eventCount = 2;
    macro.data.events[0] = 0x0004;
    macro.data.events[1] = 0x4004;
    store.AddWithData("Captions", macro);
    store.Save();
    key = DefaultMacroRecord();
    // The same name as the macro stored above; the two must be changed together.
    key.name.SetText(u"Captions");
    const auto languages = BuildLanguageMenu();
    // Guards the loop below: with an empty or shortened menu, languages would go unchecked and the
    // test would still pass.
    ASSERT_EQ(languages.size(), 3u);
    for (const LanguageMenuItem& language : languages) {
        // The language changes before the dialogs open, so their captions are laid out in it; the
        // caption passed on only labels the findings.
        ChangeLanguage(language.tag);
        CheckEveryDialog(language.caption);
    }
    // Checked after the last language, so one run lists every cut caption found instead of
    // stopping at the first.
    EXPECT_TRUE(cut.isEmpty()) << "cut off:\n  " << cut.join("\n  ").toStdString();
}
