// The main window's face: header captions and versions, page tabs and page
// switching, device navigation, the unsupported-firmware captions, demo mode,
// and unplugging and replugging the keyboard.
#include "MainWindowFixture.h"
#include "texts/TextTables.h"
#include "pages/KeyboardPages.h"
#include "dialogs/FormSetup.h"
#include "macro/MacroStore.h"
#include "platform/KeyTap.h"
#include "sim/EmulatorMemoryFile.h"
#include "util/KeyTable.h"

#include <QKeyEvent>
#include <cstring>

#include <QLineEdit>

using namespace apptest;

namespace {
// The red component sits in the lowest byte, so red is 0x0000FF and not 0xFF0000.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// Collects captions in the order Page1 to Page4 and skips tabs that are missing or hidden, so
// comparing the result checks the order and the number of tabs at once.
std::vector<QString> VisibleTabs(TSkin* page)
{
    std::vector<QString> captions;
    for (const char* name : {"Page1", "Page2", "Page3", "Page4"})
        if (const TSkinButton* tab = FindButton(page, QString::fromLatin1(name)); tab && tab->visible)
            captions.push_back(tab->caption);
    return captions;
}
} // namespace

TEST_F(MainWindowTest, ShowsTheAttachedKeyboardWithItsVersionsTabsAndProfile)
{
    Start();
    ASSERT_TRUE(keyboard().IsConnected());
    EXPECT_EQ(Caption(page(), "Device Caption1"), "VX70LUM");
    EXPECT_EQ(Caption(page(), "Device Select Popup"), "VX70LUM");
    EXPECT_EQ(Caption(page(), "SW/FW Version"), "SW: 1.0.0, FW: 1.04");
    EXPECT_EQ(Caption(page(), "HW Version"), "FW: 1.04");
    EXPECT_EQ(FindButton(page(), "HW Version")->looks[LOOK_NORMAL].colour, kWhite);
    EXPECT_EQ(Caption(page(), "Not Support Caption"), "");
    // Profiles are counted from 0 inside and from 1 on the screen: selection 0 reads PROFILE1.
    EXPECT_EQ(Caption(page(), "Profile Select"), QString("PROFILE%1").arg(keyboard().selectedProfile + 1));
    EXPECT_EQ(Caption(page(), "Apply"), "SAVE");
    // One tab per page; no empty "[???]" tab for light sync, which is a dialog.
    EXPECT_EQ(VisibleTabs(page()), (std::vector<QString>{"Performance", "Backlight", "Assignment"}));
    // One device: no navigation.
    for (const char* name : {"Next Device Page", "Prev Device Page", "Device Select Popup"})
        EXPECT_FALSE(IsButtonEnabled(page(), name)) << name;
    EXPECT_TRUE(form->Tray().IsConfigEnabled());
}

TEST_F(MainWindowTest, TabsSwitchThePageAndItsCaption)
{
    Start();
    struct Case {
        const char* tab;
        int page;
        const char* caption;
    };
    // Tab names count from 1 and page numbers from 0, so Page1 leads to page 0.
    for (const Case c : {Case{"Page1", 0, "Performance"}, Case{"Page2", 1, "Backlight"},
                         Case{"Page3", 2, "Assignment"}}) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(Click(c.tab));
        EXPECT_EQ(keyboard().currentPage, c.page);
        EXPECT_TRUE(IsButtonOn(page(), c.tab));
        EXPECT_EQ(Caption(page(), "Page Caption"), c.caption);
        // The shown page's image lies above the other two.
        auto* pages = dynamic_cast<TKeyboardPages*>(keyboard().WindowSide());
        ASSERT_TRUE(pages);
        // Qt keeps sibling widgets in this list in stacking order, and raising one moves it to the
        // end, so a larger index means further to the front. The reference is to the live list and
        // shows the order after the click.
        const QObjectList& children = form->children();
        const auto indexOf = [&children](TSkin* skin) { return children.indexOf(skin->image.data()); };
        for (int other = 0; other < 3; ++other) {
            if (other != c.page) {
                EXPECT_GT(indexOf(pages->Page(c.page)), indexOf(pages->Page(other)));
            }
        }
    }
}

TEST_F(MainWindowTest, UnsupportedFirmwareShowsRedCaptionsAndTheWarning)
{
    // The version is given to the simulated keyboard through the start callback, not after the
    // window is up. The high byte is the major number, so 0x0200 reads 2.00.
    Start(Simulated(), [](TForm1& f) { f.SimulatedKeyboard()->SetVersion(0x0200); });
    ASSERT_TRUE(keyboard().IsConnected());
    // An unsupported version does not count as a missing keyboard: the connection stays and only
    // the captions warn.
    EXPECT_FALSE(keyboard().versionSupported);
    EXPECT_EQ(Caption(page(), "Not Support Caption"), GetText(TextId::FirmwareNotSupported));
    EXPECT_EQ(Caption(page(), "SW/FW Version"), "SW: 1.0.0, FW: 2.00"); // never "(Virtual Device)" while connected
    EXPECT_EQ(FindButton(page(), "HW Version")->looks[LOOK_NORMAL].colour, kRed);
    EXPECT_EQ(FindButton(page(), "Device Select Popup")->looks[LOOK_NORMAL].colour, kRed);
}

TEST_F(MainWindowTest, DemoModeShowsAVirtualDevice)
{
    StartOptions options;
    options.demo = true;
    Start(options);
    EXPECT_TRUE(keyboard().IsVirtual());
    const QString line = Caption(page(), "SW/FW Version");
    // Only the beginning and the end of the line are fixed here, so the version text between them
    // may change without breaking the test.
    EXPECT_TRUE(line.startsWith("DEMO-SW")) << line.toStdString();
    EXPECT_TRUE(line.endsWith("(Virtual Device)")) << line.toStdString();
    EXPECT_EQ(VisibleTabs(page()).size(), 3u);
}

TEST_F(MainWindowTest, HideStaysInTheTrayUntilConfigIsChosen)
{
    StartOptions options = Simulated();
    options.hide = true;
    Start(options);
    ASSERT_TRUE(PumpUntil([this] { return keyboard().ready; }, std::chrono::seconds(3)));
    // That a window stays hidden cannot be waited for, so after the keyboard is ready the loop
    // runs a little longer to give a late show the chance to appear.
    WaitPumping(100);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Tray().IsConfigEnabled());
    form->Tray().ConfigClick();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, UnplugHidesTheWindowAndReplugAttachesAgain)
{
    Start();
    // Kept to count attaches. Finding exactly one more after the replug shows that the keyboard
    // was attached once and not several times.
    const int serial = keyboard().attachSerial;
    controller().Unplug(&emulator());
    ASSERT_TRUE(PumpUntil([this] { return !form->isVisible(); }, std::chrono::seconds(3)));
    EXPECT_FALSE(form->Tray().IsConfigEnabled());
    EXPECT_FALSE(keyboard().IsConnected());
    // A double-click on the tray icon does nothing without a keyboard.
    form->Tray().DoubleClick();
    EXPECT_FALSE(form->isVisible());

    controller().PlugIn(&emulator());
    // Waits for the connection and the tray item together, because the double-click below needs
    // the attach to have reached the tray as well.
    ASSERT_TRUE(PumpUntil([this] { return keyboard().IsConnected() && form->Tray().IsConfigEnabled(); },
                          std::chrono::seconds(3)));
    EXPECT_EQ(keyboard().attachSerial, serial + 1);
    // Only the first attach after start opens the window; later ones wait for Config.
    EXPECT_FALSE(form->isVisible());
    form->Tray().DoubleClick();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, UnplugDuringARecordingClosesTheMacroWindowAndEndsTheTap)
{
    Start();
    GetMacroStore().Load(false);
    bool recorded = false, closedByItself = false;
    // The hook works on the open window from inside ShowKeyFunction, so it has to be installed
    // before that call. It brings the recording up, pulls the keyboard and waits for the window to
    // go.
    TFormSetup::SetTestHook([this, &recorded, &closedByItself](TFormSetup* setup) {
        setup->ClickElement("BUTTON_New");
        setup->TypeMacroName("Unplugged");
        setup->CommitMacroName();
        setup->ClickElement("BUTTON_Start_Record");
        // Read before the unplug, since both states are expected to be gone afterwards.
        recorded = setup->IsRecording() && setup->KeyTapWanted();
        controller().Unplug(&emulator());
        closedByItself = PumpUntil([setup] { return !setup->isVisible(); }, std::chrono::seconds(3));
        // Closing by force lets ShowKeyFunction return instead of hanging. It gives the same
        // result 2 as the window's own closing, so closedByItself is what tells the two apart.
        if (!closedByItself)
            setup->done(2);
    });
    MacroRecord record = DefaultMacroRecord();
    const int result = FormSetup()->ShowKeyFunction(MacroManager, record);
    // The hook refers to local variables of this test and must not stay installed after they are
    // gone.
    TFormSetup::SetTestHook({});
    EXPECT_TRUE(recorded);
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(FormSetup()->IsRecording());
    EXPECT_FALSE(FormSetup()->KeyTapWanted());
    EXPECT_FALSE(keyboard().IsConnected());
}

TEST_F(MainWindowTest, KeyFunctionMenuOffersNoMouseItemsForTheKeyboard)
{
    Start();
    QMenu* menu = form->Tray().KeyFunctionMenu();
    ASSERT_TRUE(menu);
    // Arranged beforehand because the popup waits for the user. Closing it without a choice must
    // leave the callback uncalled.
    CloseNextPopup();
    bool called = false;
    form->Tray().PopupWithCallback(menu, page(), "Profile Select", false, form->View().CurrentDevice(), [&called](intptr_t) { called = true; });
    EXPECT_FALSE(called);
    // The items are read after the popup, once the menu has been opened for the current device.
    // Names that belong to neither group below are not checked.
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name.startsWith("MouseBtn") || name == "FireButton" || name == "Dpi" || name == "ReportRate"
            || name == "Shift") {
            EXPECT_FALSE(action->isVisible()) << name.toStdString();
        }
        if (name == "MultiMedia" || name == "KeyDisabled" || name == "HotKey") {
            EXPECT_TRUE(action->isVisible()) << name.toStdString();
        }
    }
    // Captions come from the text tables.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == "KeyDisabled") {
            EXPECT_EQ(action->text(), "Button off");
        }
    }
}

TEST_F(MainWindowTest, LanguageMenuSwitchesEveryCaptionAndStoresTheChoice)
{
    Start();
    ASSERT_EQ(form->Tray().LanguageMenu()->actions().size(), 3);
    ChooseInNextMenu(2); // Traditional Chinese
    ASSERT_TRUE(Click("Language"));
    EXPECT_EQ(LanguageSetting(), 2);
    // The line above checks the setting in memory. This one reads it back from the file, where the
    // next start would find it.
    EXPECT_EQ(ReadLanguageSetting(), 2); // written to config_main.ini
    EXPECT_EQ(Caption(page(), "Language"), GetText(TextId::LanguageName));
    EXPECT_EQ(Caption(page(), "Apply"), GetText(TextId::SaveButton));
    // Needed beside the comparison with GetText: if the text table had not changed, caption and
    // GetText would still agree in English.
    EXPECT_NE(Caption(page(), "Apply"), "SAVE");
    EXPECT_EQ(Caption(page(), "Profile Select"), GetText(TextId::ProfileCaption) + QString::number(keyboard().selectedProfile + 1));
    // The page captions are found by adding the page number to the first one's id, so these ids
    // must stay consecutive and in page order.
    EXPECT_EQ(Caption(page(), "Page Caption"), GetText(TextId(int(TextId::Performance) + keyboard().currentPage)));
    auto* pages = dynamic_cast<TKeyboardPages*>(keyboard().WindowSide());
    ASSERT_TRUE(pages);
    // The pages have skins of their own, so a caption on one of them shows that the switch reaches
    // beyond the main skin.
    EXPECT_EQ(Caption(pages->Page(TKeyboardPages::kAssignmentPage), "Macro Button Caption"), GetText(TextId::KeySettingCaption));
    EXPECT_EQ(form->Tray().TrayMenu()->actions().last()->text(), GetText(TextId::Exit));
}

TEST_F(MainWindowTest, LanguageMenuMarksTheLanguageShown)
{
    Start();
    std::vector<int> checked;
    // The request is placed before the click and fills the vector when the menu opens.
    CheckedInNextMenu(&checked);
    ASSERT_TRUE(Click("Language"));
    ASSERT_NE(CurrentTextTable(), nullptr);
    // The starting language is taken from the loaded table instead of being assumed. Comparing
    // with a one-element list also rules out a second mark.
    EXPECT_EQ(checked, std::vector<int>{CurrentTextTable()->tag});
    // Each round opens the menu twice, first to choose and then to read the marks. Ending with 0
    // also covers the way back to the first language.
    for (int language : {1, 2, 0}) {
        ChooseInNextMenu(language);
        ASSERT_TRUE(Click("Language"));
        CheckedInNextMenu(&checked);
        ASSERT_TRUE(Click("Language"));
        EXPECT_EQ(checked, std::vector<int>{language});
    }
}

TEST_F(MainWindowTest, WindowButtonsOnlyHideTheWindowAndTrayExitEndsTheProgram)
{
    Start();
    for (const char* button : {"Exit", "Cancel", "Ok"}) {
        SCOPED_TRACE(button);
        // Every button hides the window, so it has to be shown again for the next one.
        form->ShowMainWindow(true, false);
        ASSERT_TRUE(form->isVisible());
        ASSERT_TRUE(Click(button));
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(IsTerminating());
        EXPECT_TRUE(form->Tray().IsConfigEnabled()); // still in the tray
    }
    form->Tray().ExitClick();
    EXPECT_EQ(form->tag, 1);
    EXPECT_TRUE(IsTerminating());
}

TEST_F(MainWindowTest, RepeatTestFieldLiesOverThePerformancePageOnly)
{
    Start();
    ASSERT_TRUE(Click("Page1"));
    auto* pages = dynamic_cast<TKeyboardPages*>(keyboard().WindowSide());
    ASSERT_TRUE(pages);
    QLineEdit* edit = nullptr;
    // The form also owns the line edits of the colour controls, so the field is picked by being
    // visible while the performance page is shown.
    for (QLineEdit* candidate : form->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            edit = candidate;
    ASSERT_TRUE(edit);
    const TSkinButton* place = FindButton(pages->Page(TKeyboardPages::kPerformancePage), "Repeat Delay Test");
    ASSERT_TRUE(place);
    // The element's rectangle is relative to its page skin, while the edit is placed on the form.
    // Adding the page image's position brings both to the same coordinates. Only the centre is
    // compared, so the edit may be smaller than the element.
    const QPoint origin = pages->Page(TKeyboardPages::kPerformancePage)->image->pos();
    EXPECT_TRUE(QRect(origin.x() + place->main.rect.left, origin.y() + place->main.rect.top,
                      place->main.rect.width(), place->main.rect.height())
                    .contains(edit->geometry().center()));
    // Gives the field some content, so that finding it empty after the return proves that it was
    // cleared.
    edit->setText("typed");
    ASSERT_TRUE(Click("Page3"));
    EXPECT_FALSE(edit->isVisible());
    ASSERT_TRUE(Click("Page1"));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), ""); // emptied each time the page shows
}

TEST_F(MainWindowTest, ColourControlsLieOverTheBacklightPageAgainWhenTheWindowComesBack)
{
    Start();
    ASSERT_TRUE(Click("Page2")); // the default effect has a colour
    // Shown and not covered by a page picture.
    auto onTop = [this](QWidget* control) {
        // childAt gives the frontmost child at that point, which would be the page picture if it
        // covered the control. For a control built from inner widgets it gives the inner one,
        // hence the ancestor test.
        const QWidget* at = form->childAt(control->geometry().center());
        return control->isVisible() && (at == control || control->isAncestorOf(at));
    };
    auto shown = [&] {
        int edits = 0, fields = 0;
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            edits += onTop(edit);
        for (TColourField* field : form->findChildren<TColourField*>())
            fields += onTop(field);
        return std::pair(edits, fields);
    };
    // Three line edits and one colour field belong to this page. The repeat test field is not
    // counted, as it shows on the performance page only.
    ASSERT_EQ(shown(), std::pair(3, 1));
    for (const char* button : {"Cancel", "Ok"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(Click(button));
        ASSERT_FALSE(form->isVisible());
        form->ShowMainWindow(true, false);
        ASSERT_TRUE(form->isVisible());
        // Checked before any click, so the controls must be back in front through showing the
        // window alone. Choosing the tab again must not change that.
        EXPECT_EQ(shown(), std::pair(3, 1));
        ASSERT_TRUE(Click("Page2"));
        EXPECT_EQ(shown(), std::pair(3, 1));
    }
    ASSERT_TRUE(Click("Page3"));
    EXPECT_EQ(shown(), std::pair(0, 0));
    // Placed while the window was away, they still leave with the page.
    ASSERT_TRUE(Click("Page2"));
    ASSERT_TRUE(Click("Cancel"));
    // The page changes while the window is hidden, so the controls have to be put away without a
    // click on a tab.
    form->View().ShowDevicePage(0);
    form->ShowMainWindow(true, false);
    int visibleEdits = 0;
    // Counts visible edits here, not those on top, so one left behind under the page picture would
    // be noticed too.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        visibleEdits += edit->isVisible();
    EXPECT_EQ(visibleEdits, 1); // the repeat test field only
}

TEST_F(MainWindowTest, MacroMadeInTheManagerFromG1IsWrittenByApplyAndOnlyItsSlot)
{
    Start();
    GetMacroStore().Load(false);
    ASSERT_TRUE(Click("Page3"));
    auto* pages = dynamic_cast<TKeyboardPages*>(keyboard().WindowSide());
    ASSERT_TRUE(pages);
    TSkin* assignment = pages->Page(TKeyboardPages::kAssignmentPage);

    // The key's menu item "Assign Macro" opens the manager; a macro of two
    // keystrokes is recorded without delays and confirmed.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* item = menu ? menu->findChild<QAction*>("MacroManagement") : nullptr;
        // Without the item, the menu is closed so that the waiting click below can return. The
        // manager then never opens and the check of the flag fails the test.
        if (!item) {
            if (menu)
                menu->close();
            return;
        }
        // Pressing Return on the active item picks it and closes the menu, as a user would, so the
        // code that waits for the menu goes on.
        menu->setActiveAction(item);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    bool opened = false;
    // Must be in place before the click on the key, because that click does not return until the
    // menu and the manager are done.
    TFormSetup::SetTestHook([&opened](TFormSetup* setup) {
        opened = true;
        QApplication::setActiveWindow(setup); // the offscreen platform does not activate it
        setup->ClickElement("BUTTON_New");
        setup->TypeMacroName("Dash");
        setup->CommitMacroName();
        setup->ClickElement("BUTTON_Delay_OFF");
        setup->ClickElement("BUTTON_Start_Record");
        setup->HandleKeystroke(TapKey{0x1E, 0, 10});          // A down
        setup->HandleKeystroke(TapKey{0x1E, kKeyFlagUp, 20}); // and up
        // The same button ends the recording, so the two keystrokes are complete before Ok.
        setup->ClickElement("BUTTON_Start_Record");
        setup->ClickElement("Ok");
        // If Ok did not close the window, this does, and the checks on the key then report the
        // failure.
        if (setup->isVisible())
            setup->done(2);
    });
    ClickElement(assignment, assignment->image, "Macro Button1");
    TFormSetup::SetTestHook({});
    ASSERT_TRUE(opened);
    EXPECT_EQ(Caption(assignment, "Macro Button1"), "Dash");
    const MacroRecord& slot = keyboard().Profiles().records[size_t(keyboard().selectedProfile)].keySlots[0];
    EXPECT_EQ(slot.data.Kind(), kKindMacro);
    // One event for each keystroke and none for delays. The release is the press value with 0x4000
    // added: 0x0004 | 0x4000 = 0x4004.
    ASSERT_EQ(slot.data.eventCount, 2);
    EXPECT_EQ(slot.data.events[0], 0x0004); // usage of A, pressed
    EXPECT_EQ(slot.data.events[1], 0x4004); // released

    // Apply writes G1's slot image and nothing else of the key memory.
    const size_t mark = emulator().Traffic().size();
    ASSERT_TRUE(Click("Apply"));
    const auto writes = Writes(mark, kbd::kWriteMemory);
    ASSERT_FALSE(writes.empty());
    // G1 is slot 0, so its image starts right at the slots' address and ends one image size later.
    // A write beyond that would belong to G2.
    for (const auto& [address, length] : writes) {
        EXPECT_GE(address, kSlotsAddress);
        EXPECT_LE(address + length, kSlotsAddress + kSlotImageSize);
    }
    const EmulatorMemory& stored = emulator().Memory();
    // Compares what the device now holds at the start of the slot with the edited data, so the
    // write is checked for content as well as for place.
    EXPECT_EQ(std::memcmp(stored.data() + kSlotsAddress, &slot.data, sizeof slot.data), 0);
    EXPECT_TRUE(emulator().StoredSumsValid());
}
