// Every page the user can click, pressed where the user presses: the main
// window, the three device pages, every dialog and both update pages. Each
// clickable element is hovered, pressed and released at its centre; it, and
// nothing else, must react, and hovering it may change only its own area.
#include "MainWindowFixture.h"
#include "app/UpdateWindowLink.h"
#include "dialogs/FormEdit.h"
#include "dialogs/FormSetup.h"
#include "pages/KeyboardPages.h"
#include "macro/MacroStore.h"
#include "support/PointerSweep.h"
#include "update/FormUpdate.h"

#include <QTimer>

namespace {

using namespace apptest;
using namespace std::chrono_literals;

// Opens the pages one after another, runs the pointer sweep over them and reports the faults it
// returns as text. Dialogs are modal, so their sweep sits in a test hook that is set before the
// dialog is opened, runs while it is up and ends it with done(); without that call the opening
// function would not return. In the editor, macro and update tests a flag shows afterwards that
// the hook ran, as a sweep that did not happen would report no fault.
class PointerSweepTest : public MainWindowTest {
protected:
    // The hooks are static and outlive a test, while their lambdas refer to its local variables,
    // so they are removed here even when a test broke off early.
    void TearDown() override
    {
        TFormSetup::SetTestHook({});
        SetFormEditTestHook(nullptr);
        TFormUpdate::SetTestHook(nullptr);
        MainWindowTest::TearDown();
    }

    // Sweeps a page of a window that is up and in front.
    static void Sweep(QWidget* window, TSkin* page, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(page);
        QApplication::setActiveWindow(window);
        // Events left over from opening the page are handled first, so that they do not count as
        // reactions to the pointer.
        QApplication::processEvents();
        const QStringList faults = pointer::SweepPage(page);
        EXPECT_TRUE(faults.isEmpty()) << what << ":\n  " << faults.join("\n  ").toStdString();
    }

    // Stores a macro named Sweep with two events and returns a default record that carries the
    // name alone, so the record refers to the library entry by name.
    static MacroRecord LibraryWithOneMacro()
    {
        MacroStore& store = GetMacroStore();
        store.Load(false);
        MacroRecord macro = DefaultMacroRecord();
        macro.data.eventCount = 2;
        macro.data.events[0] = 0x0004;
        macro.data.events[1] = 0x4004;
        store.AddWithData("Sweep", macro);
        store.Save();
        MacroRecord key = DefaultMacroRecord();
        key.name.SetText(u"Sweep");
        return key;
    }
};

} // namespace

TEST_F(PointerSweepTest, MainWindowAndTheThreeDevicePages)
{
    Start();
    Sweep(form.get(), page(), "main window");
    auto* pages = dynamic_cast<TKeyboardPages*>(keyboard().WindowSide());
    ASSERT_TRUE(pages);
    for (int i = 0; i < 3; ++i) {
        // Element names count from 1 and Page() from 0: i = 0 clicks Page1 and sweeps Page(0).
        ASSERT_TRUE(Click(QStringLiteral("Page%1").arg(i + 1).toLatin1().constData()));
        Sweep(form.get(), pages->Page(i), QStringLiteral("device page %1").arg(i).toLatin1().constData());
    }
}

TEST_F(PointerSweepTest, MessageBoxes)
{
    Start();
    for (const QString& skin : {kMessageSkin, kMessageHintSkin}) {
        SetMessageBoxTestHook([&skin](TFormHint* box) {
            Sweep(box, box->page(), skin.toLatin1().constData());
            box->done(MESSAGE_CANCEL);
        });
        ShowMessageBox(skin, "A question for the sweep?", QString(), "A note.");
    }
}

TEST_F(PointerSweepTest, EditorDialogs)
{
    Start();
    struct Case {
        const char* what;
        std::function<int()> open;
    } cases[] = {
        {"launch program", [] { return FormEdit()->RunTextDialog(kLaunchProgramSkin, "/bin/true", "T", "H", "S"); }},
        {"send string", [] { return FormEdit()->RunTextDialog(kSendStringSkin, "text", "T", "H", "S"); }},
        {"profile manager",
         [] {
             ProfileExchangeBlock block{};
             return FormEdit()->RunProfileManagerDialog(kProfileManagerSkin, &block, QRect());
         }},
        {"light sync",
         [] {
             LightSyncRecord record = DefaultLightSyncRecord();
             return FormEdit()->RunLightSyncDialog(kLightSyncSkin, record);
         }},
    };
    for (const Case& c : cases) {
        bool ran = false;
        SetFormEditTestHook([&](TFormEdit* f) {
            ran = true;
            Sweep(f, f->page(), c.what);
            f->done(2);
        });
        c.open();
        EXPECT_TRUE(ran) << c.what;
    }
}

TEST_F(PointerSweepTest, MacroWindowInEveryModeAndItsInsertPages)
{
    Start();
    MacroRecord key = LibraryWithOneMacro();
    for (int mode : {ComboKey, FireButton, FireKey, MacroManager, MacroSelect}) {
        bool ran = false;
        TFormSetup::SetTestHook([&](TFormSetup* f) {
            ran = true;
            Sweep(f, f->Page(), QStringLiteral("macro window mode %1").arg(mode).toLatin1().constData());
            // The insert pages are swept in this mode. An event is selected first, then choice 1
            // shows the recording part and choice 2 the delay part, which has a page of its own
            // besides.
            if (mode == MacroManager) {
                f->SelectEvents({0}, 0);
                f->PickInsertChoice(1);
                Sweep(f, f->InsertPage(), "insert page, record");
                f->PickInsertChoice(2);
                Sweep(f, f->InsertPage(), "insert page, delay");
                Sweep(f, f->InsertDelayPage(), "insert delay page");
            }
            f->done(2);
        });
        // A new copy per mode, so that whatever one mode writes into it does not reach the next.
        MacroRecord record = key;
        FormSetup()->ShowKeyFunction(mode, record);
        EXPECT_TRUE(ran) << mode;
    }
}

TEST_F(PointerSweepTest, BothUpdatePages)
{
    struct Case {
        const char* what;
        uint16_t firmware; // 0: older than offered, so the list shows
    } cases[] = {{"update list", 0}, {"update progress", 0x0105}};
    for (const Case& c : cases) {
        // The link and the version are set from inside Start(), before the wait for the
        // connection. Version 0 leaves the emulator's own firmware in place.
        Start(Simulated(), [&c](TForm1& f) {
            LinkUpdateWindow(f, *FormUpdate());
            if (c.firmware)
                f.SimulatedKeyboard()->SetVersion(c.firmware);
        });
        ASSERT_TRUE(PumpUntil([this] { return keyboard().IsConnected(); }, 5s));
        bool ran = false;
        TFormUpdate::SetTestHook([&](TFormUpdate* w) {
            ran = true;
            Sweep(w, w->ProgressPageShown() ? w->ProgressPage() : w->ListPage(), c.what);
            EXPECT_EQ(w->ProgressPageShown(), c.firmware != 0) << c.what;
            w->done(TFormUpdate::kResultCancel);
        });
        ASSERT_TRUE(Click("Update Tool"));
        EXPECT_TRUE(ran) << c.what;
        TFormUpdate::SetTestHook(nullptr);
        form.reset();
    }
}
