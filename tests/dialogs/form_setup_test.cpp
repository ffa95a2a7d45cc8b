// The macro window in its five modes, driven as a user would: clicks on
// elements, keystrokes through the tap, typed names and field values.
#include "dialogs/FormSetup.h"
#include "dialogs/MacroLists.h"
#include "platform/KeyTap.h"
#include "skin/CenterEdit.h"
#include "skin/SkinImage.h"
#include "skin/UnitHint.h"
#include "texts/TextTables.h"
#include "texts/Language.h"
#include "util/KeyTable.h"
#include "util/ProcessState.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Hardware scan codes as the key tap reports them, not the codes stored in a macro: kScanA ends up
// in a recorded list as 0x0004 and kScanB as 0x0005.
constexpr int kScanA = 0x1E, kScanB = 0x30, kScanEsc = 0x01, kScanEnter = 0x1C;

// The macro store, the window and the test hook are reached through global functions, so they
// outlive a single test. The fixture points them at a new temporary folder before each test and
// drops the hook afterwards; a test may therefore assume an empty library but must save what it
// wants to find on disk.
class FormSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test runs against a
        // folder that does not exist.
        ASSERT_TRUE(dir.isValid());
        // The folders are set before the store is loaded, so that the library belongs to this
        // test's own config folder. The skins are the real ones, because the tests find elements
        // by the names the skin gives them.
        SetProgramFolders(dir.path() + "/", QStringLiteral(VX_BIN_DIR "/skins/"), dir.path() + "/config/");
        // The new folder has no macro.qam yet, so this also empties the store of whatever the
        // previous test left in memory.
        GetMacroStore().Load(false);
        // A fixed locale keeps expected captions such as "MB Click" independent of the machine's
        // language.
        ChooseTextTables(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The hook is static and its closures may refer to locals of the finished test, so it must not
    // survive into the next one.
    void TearDown() override { TFormSetup::SetTestHook({}); }

    // Runs the window in a mode with the given actions inside its modal loop.
    int Run(int mode, MacroRecord& record, std::function<void(TFormSetup*)> actions)
    {
        // The hook must be in place before ShowKeyFunction, which does not return until the window
        // closes. A failed ASSERT inside the actions returns from their lambda only, so the
        // closing step below still runs and the modal loop ends with 2 instead of hanging.
        TFormSetup::SetTestHook([actions](TFormSetup* form) {
            actions(form);
            if (form->isVisible())
                form->done(2); // an action that forgot to close
        });
        // The result is 1 when Ok was accepted and 2 for a cancel, which includes an Ok that had
        // nothing to store.
        return FormSetup()->ShowKeyFunction(mode, record);
    }

    // Hands the keystroke straight to the form, so no real keyboard hook is involved. The time
    // stamp is supplied by the test, which makes the gaps between keys independent of how fast the
    // test runs.
    static void Press(TFormSetup* form, int scan, uint32_t time, int flags = 0)
    {
        form->HandleKeystroke(TapKey{scan, flags, time});
    }
    // A release is the same scan code with kKeyFlagUp added. Other flags are kept, so an extended
    // key is released as the same key that was pressed.
    static void Release(TFormSetup* form, int scan, uint32_t time, int flags = 0)
    {
        form->HandleKeystroke(TapKey{scan, flags | kKeyFlagUp, time});
    }

    // Gives the library exactly as it lies on disk, for byte comparisons before and after a
    // cancel. A file that is missing or cannot be opened gives an empty array.
    QByteArray LibraryBytes() const
    {
        QFile f(dir.path() + "/config/macro.qam");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A key of the given kind with no events: the default data is replaced by a blank
    // AssignmentData. After a cancelled run its event list must therefore still be empty.
    static MacroRecord KeyRecord(uint8_t kind)
    {
        MacroRecord r = DefaultMacroRecord();
        r.data = AssignmentData{};
        r.data.kind = kind;
        r.data.caption = 19;
        return r;
    }

    // A saved library holding "Base": A pressed and released.
    static void SaveBaseMacro()
    {
        // AddWithData appends to the store and does not replace, so a test that calls this helper
        // twice has to delete the earlier Base first. The press word 0x0004 and the release word
        // 0x4004 differ only in the bit 0x4000.
        MacroStore& store = GetMacroStore();
        MacroRecord base = DefaultMacroRecord();
        base.data.eventCount = 2;
        base.data.events[0] = 0x0004;
        base.data.events[1] = 0x4004;
        store.AddWithData("Base", base);
        store.Save();
    }
    // The key refers to Base by name and is given no events here. Whatever events the window shows
    // for it come from the library, so SaveBaseMacro has to run first.
    static MacroRecord BaseKey()
    {
        MacroRecord record = DefaultMacroRecord();
        record.name.SetText(u"Base");
        return record;
    }

    // Created anew for each test and removed from disk with the fixture, so no library is carried
    // from one test to the next.
    QTemporaryDir dir;
};

// Copies only the first eventCount words, so leftovers behind the end of the list do not count in
// a comparison. As vectors, the lists are also printed by googletest when they differ.
std::vector<uint16_t> EventWords(const AssignmentData& d)
{
    return std::vector<uint16_t>(d.events, d.events + d.eventCount);
}

} // namespace

TEST_F(FormSetupTest, ComboKeyTakesModifiersAndAKey)
{
    MacroRecord record = KeyRecord(kKindComboKey);
    // The modifiers are clicked on the page while the key itself arrives as a keystroke, and the
    // release must not clear what the press put in the field.
    const int result = Run(ComboKey, record, [](TFormSetup* form) {
        form->ClickElement("Ctrl");
        form->ClickElement("Alt");
        Press(form, kScanA, 10);
        Release(form, kScanA, 20);
        EXPECT_EQ(form->KeyFieldText(), "A");
        form->ClickElement("Ok");
    });
    ASSERT_EQ(result, 1);
    // A combination has fixed places, with 0 for a modifier that is off. Ctrl is 0x0100 in the
    // first place, Alt 0x0400 in the third and A 0x0004 in the last, so the list has five words
    // even with two modifiers. Unlike a fire key, it holds no release words and no delays.
    EXPECT_EQ(EventWords(record.data), (std::vector<uint16_t>{0x0100, 0, 0x0400, 0, 0x0004}));
    EXPECT_EQ(record.data.repeatCount, 0);
    // The choices are also kept as flags outside the event data, one for each modifier.
    EXPECT_EQ(record.comboCtrl, 1);
    EXPECT_EQ(record.comboShift, 0);
    EXPECT_EQ(FormSetup()->KeyFunctionText(ComboKey, record), "Ctrl+Alt+A");

    // Esc is a key like any other here.
    MacroRecord esc = KeyRecord(kKindComboKey);
    // Each press replaces the key before it, so Esc, Enter, Esc ends on Esc. Neither key may act
    // as the usual cancel or default key of a dialog, or the window would close before Ok is
    // clicked.
    ASSERT_EQ(Run(ComboKey, esc, [](TFormSetup* form) {
                  form->ClickElement("Ctrl");
                  form->ClickElement("Shift");
                  Press(form, kScanEsc, 10);
                  Press(form, kScanEnter, 20);
                  Press(form, kScanEsc, 30);
                  form->ClickElement("Ok");
              }),
              1);
    EXPECT_EQ(FormSetup()->KeyFunctionText(ComboKey, esc), "Ctrl+Shift+Esc");
}

TEST_F(FormSetupTest, ComboKeyWithNothingChosenCancels)
{
    MacroRecord record = KeyRecord(kKindComboKey);
    // Gives None something to switch off. If the window wrote its state back in spite of the
    // cancel, this flag would change and the byte comparison would fail.
    record.comboCtrl = 1;
    const MacroRecord before = record;
    const int result = Run(ComboKey, record, [](TFormSetup* form) {
        form->ClickElement("None");
        // With None on and no key there is nothing to assign, so Ok ends like a cancel.
        form->ClickElement("Ok");
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    // With None on, the modifiers are off and KeyFunctionText shows nothing of them.
    MacroRecord none = record;
    // comboCtrl is still 1 in this copy, so the empty text proves that comboNone takes precedence
    // over the modifier flags.
    none.comboNone = 1;
    EXPECT_EQ(FormSetup()->KeyFunctionText(ComboKey, none), "");
}

TEST_F(FormSetupTest, FireButtonAndFireKey)
{
    // One run of the window: what is done in it, the result it returns, and what the key then
    // holds and shows as its caption.
    struct Case {
        int mode;
        std::function<void(TFormSetup*)> actions;
        int result;
        std::vector<uint16_t> words;
        int repeat;
        QString caption;
    };
    // A repeated click or key is stored as press, delay, release, delay, with the speed in the low
    // byte of both delay words. Speed 30 is 0x1E and gives 0xC01E twice; speed 12 gives 0xC00C.
    // The number of repeats is kept apart from the list in repeatCount.
    const Case cases[] = {
        {FireButton,
         [](TFormSetup* f) {
             // Menu items count from 0, and item 2 is the middle button, stored as 0x2004 for the
             // press and 0x6004 for the release.
             f->PickMenuItem(2);
             f->SetNumberField("speed", "30");
             f->SetNumberField("times", "0");
             f->ClickElement("Ok");
         },
         1, {0x2004, 0xC01E, 0x6004, 0xC01E}, 0, "MB Click"},
        {FireButton,
         [](TFormSetup* f) {
             // 300 does not fit the delay byte. It has to come out as 255, hence 0xC0FF, and not
             // wrap round to 44. No button is picked in this case, so the window's starting
             // choice, the left button, is stored.
             f->SetNumberField("speed", "300");
             f->SetNumberField("times", "7");
             f->ClickElement("Ok");
         },
         1, {0x2001, 0xC0FF, 0x6001, 0xC0FF}, 7, "LB Click"},
        {FireKey,
         [](TFormSetup* f) {
             Press(f, kScanB, 5);
             f->SetNumberField("speed", "12");
             f->SetNumberField("times", "3");
             f->ClickElement("Ok");
         },
         1, {0x0005, 0xC00C, 0x4005, 0xC00C}, 3, "B"},
        {FireKey, [](TFormSetup* f) { f->ClickElement("Ok"); }, 2, {}, 0, ""},
        {FireButton, [](TFormSetup* f) { f->ClickElement("Cancel"); }, 2, {}, 0, "LB Click"},
    };
    // The last two cases end with 2 and leave the key without events: a fire key confirmed before
    // a key was pressed, and a cancelled fire button. Their captions differ, because a fire button
    // key without events still reads "LB Click" while a fire key reads as empty.
    for (const Case& c : cases) {
        MacroRecord record = KeyRecord(c.mode == FireButton ? kKindFireButton : kKindFireKey);
        EXPECT_EQ(Run(c.mode, record, c.actions), c.result);
        EXPECT_EQ(EventWords(record.data), c.words);
        EXPECT_EQ(record.data.repeatCount, c.repeat);
        EXPECT_EQ(FormSetup()->KeyFunctionText(c.mode, record), c.caption);
    }
}

TEST_F(FormSetupTest, SelectModeWithoutMacrosDoesNotOpen)
{
    MacroRecord record = DefaultMacroRecord();
    bool opened = false;
    // Installs its own hook instead of using Run, since the point is whether the window opens at
    // all. Should it open, done(2) closes it so that the test fails rather than waits for ever.
    TFormSetup::SetTestHook([&](TFormSetup* form) {
        opened = true;
        form->done(2);
    });
    // The early return must leave the process-wide dialog flag as it was. Comparing with the
    // earlier value avoids assuming what that value is.
    const bool dialogBefore = IsDialogOpen();
    EXPECT_EQ(FormSetup()->ShowKeyFunction(MacroSelect, record), 2);
    EXPECT_FALSE(opened);
    EXPECT_EQ(IsDialogOpen(), dialogBefore);
}

TEST_F(FormSetupTest, RecordEditRenameAndSaveAMacro)
{
    MacroRecord record = DefaultMacroRecord();
    const int result = Run(MacroManager, record, [](TFormSetup* f) {
        f->ClickElement("BUTTON_New");
        f->TypeMacroName("Attack & run");
        f->CommitMacroName();
        // With delays off the gaps between the time stamps add no entries, so the indices used
        // further down count key events only.
        f->ClickElement("BUTTON_Delay_OFF");
        f->ClickElement("BUTTON_Start_Record");
        EXPECT_TRUE(f->IsRecording());
        // Five keystrokes give four events, because the second press of A comes without a release
        // in between and is taken as the key's auto-repeat.
        Press(f, kScanA, 100);
        Press(f, kScanA, 130); // held
        Release(f, kScanA, 200);
        Press(f, kScanB, 300);
        Release(f, kScanB, 350);
        f->ClickElement("BUTTON_Start_Record");
        EXPECT_FALSE(f->IsRecording());
        // The steps below address entries by index, so they make sense only if the list is A down,
        // A up, B down, B up.
        ASSERT_EQ(f->Events().Count(), 4);
        // A delay after the first event, edited to 250 ms.
        f->SelectEvents({0}, 0);
        // The new entry goes in behind index 0, which gives A down, delay, A up, B down, B up. The
        // delay is then open for editing.
        f->RunEditCommand("InsertDelay1");
        // Accepts the edit with the typed text: 250 is 0xFA, so the entry becomes 0xC0FA.
        f->FinishDelayEdit(true, "250");
        // Move B's press up above A's release, then delete B's release.
        f->SelectEvents({3}, 3);
        // B's press moves from index 3 to 2, which makes the list A down, delay, B down, A up, B
        // up. B's release is therefore at index 4 for the deletion that follows.
        f->ClickElement("Macro_Item_Up");
        f->SelectEvents({4}, 4);
        f->ClickElement("Macro_Item_Delete");
        f->SetNumberField("repeat", "3");
        f->ClickElement("Ok");
    });
    ASSERT_EQ(result, 1);
    EXPECT_EQ(record.name.Text(), "Attack & run");
    EXPECT_EQ(EventWords(record.data), (std::vector<uint16_t>{0x0004, 0xC0FA, 0x0005, 0x4004}));
    EXPECT_EQ(record.data.repeatCount, 3);
    // The raw kind can also carry bits such as kKindRepeatUntilPressed, so the test asks Kind()
    // rather than comparing the field.
    EXPECT_EQ(record.data.Kind(), kKindMacro);
    EXPECT_EQ(FormSetup()->KeyFunctionText(MacroManager, record), "Attack & run");

    // The library on disk holds it, byte for byte as the key got it (device part).
    const QByteArray bytes = LibraryBytes();
    // Checked before the memcpy, so that a missing or short file ends the test here instead of
    // being read past its end.
    ASSERT_EQ(bytes.size(), 30004);
    MacroLibraryImage image;
    std::memcpy(&image, bytes.constData(), sizeof image);
    ASSERT_EQ(image.count, 1);
    // The stored checksum must match one computed afresh from the loaded image.
    EXPECT_EQ(image.checksum, MacroLibraryChecksum(image));
    EXPECT_EQ(std::memcmp(&image.records[0].data, &record.data, sizeof record.data), 0);
    EXPECT_EQ(image.records[0].name.Text(), "Attack & run");
}

TEST_F(FormSetupTest, CancelLeavesLibraryAndKeyAlone)
{
    MacroRecord record = DefaultMacroRecord();
    // The first run saves a macro through the window, so that the cancelled run has both a library
    // file and an assigned key to damage.
    ASSERT_EQ(Run(MacroManager, record, [](TFormSetup* f) {
                  f->ClickElement("BUTTON_New");
                  f->TypeMacroName("Keep");
                  f->CommitMacroName();
                  f->ClickElement("BUTTON_Start_Record");
                  Press(f, kScanA, 0);
                  Release(f, kScanA, 10);
                  f->ClickElement("BUTTON_Start_Record");
                  f->ClickElement("Ok");
              }),
              1);
    const QByteArray saved = LibraryBytes();
    const MacroRecord key = record;
    // Cancels at an awkward moment: a new macro is named, recording is still on and B is held down
    // without a release.
    EXPECT_EQ(Run(MacroManager, record, [](TFormSetup* f) {
                  f->ClickElement("BUTTON_New");
                  f->TypeMacroName("Dropped");
                  f->CommitMacroName();
                  f->ClickElement("BUTTON_Start_Record");
                  Press(f, kScanB, 0);
                  f->ClickElement("Cancel");
              }),
              2);
    // The file still holds Keep alone, and the key is unchanged to the byte, including the parts
    // no other test looks at.
    EXPECT_EQ(LibraryBytes(), saved);
    EXPECT_EQ(std::memcmp(&record, &key, sizeof record), 0);
}

TEST_F(FormSetupTest, StopsAtAFullListAndInsertPageCancelRestores)
{
    MacroRecord record = DefaultMacroRecord();
    ASSERT_EQ(Run(MacroManager, record, [](TFormSetup* f) {
                  f->ClickElement("BUTTON_New");
                  f->CommitMacroName(); // empty: named New-00001
                  f->ClickElement("BUTTON_Delay_OFF");
                  f->ClickElement("BUTTON_Start_Record");
                  // 70 presses and releases would be 140 events, but the list takes 125. After 62
                  // full pairs it holds 124, the press with i = 62 fills it, and recording stops
                  // by itself; the keystrokes after that must add nothing.
                  for (int i = 0; i < 70; ++i) {
                      Press(f, kScanA, i * 10);
                      Release(f, kScanA, i * 10 + 5);
                  }
                  EXPECT_FALSE(f->IsRecording());
                  EXPECT_EQ(f->Events().Count(), 125);
                  // Make room, then record five keys in the insert page and cancel them.
                  f->SelectEvents({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0);
                  // Removes the ten selected entries, so 125 becomes 115 and the insert page has
                  // room to record into.
                  f->ClickElement("Macro_Item_Delete");
                  ASSERT_EQ(f->Events().Count(), 115);
                  f->SelectEvents({0}, 0);
                  f->ClickElement("Macro_Item_Insert");
                  ASSERT_NE(f->InsertPage(), nullptr);
                  f->ClickInsertElement("BUTTON_Delay_OFF"); // the insert page has its own delay settings
                  f->ClickInsertElement("BUTTON_Start_Record");
                  EXPECT_TRUE(f->IsRecording());
                  // Consecutive scan codes are five different keys, so none is dropped as a held
                  // key. With no releases sent they add exactly five entries, 115 to 120.
                  for (int i = 0; i < 5; ++i)
                      Press(f, kScanB + i, 1000 + i);
                  EXPECT_EQ(f->Events().Count(), 120);
                  // Cancel on the insert page has three effects at once: it stops the running
                  // recording, closes the page and takes back the five entries. The main window
                  // stays open.
                  f->ClickInsertElement("Cancel");
                  EXPECT_FALSE(f->IsRecording());
                  EXPECT_EQ(f->InsertPage(), nullptr);
                  EXPECT_EQ(f->Events().Count(), 115);
                  f->ClickElement("Ok");
              }),
              1);
    EXPECT_EQ(record.name.Text(), "New-00001");
    EXPECT_EQ(record.data.eventCount, 115);
}

TEST_F(FormSetupTest, SelectModePicksAMacroAndItsRepeatMode)
{
    MacroStore& store = GetMacroStore();
    store.Load(false);
    MacroRecord a = DefaultMacroRecord();
    a.data.eventCount = 1;
    a.data.events[0] = 0x0004;
    store.AddWithData("First", a);
    // The same record is added twice with a different key code, so the event word tells which of
    // the two macros the key received.
    a.data.events[0] = 0x0005;
    store.AddWithData("Second", a);
    store.Save();

    MacroRecord record = DefaultMacroRecord();
    record.name.SetText(u"First");
    // A count that the chosen repeat mode does not ask for. It has to survive the run, as checked
    // at the end.
    record.repeatCount = 4;
    ASSERT_EQ(Run(MacroSelect, record, [](TFormSetup* f) {
                  f->ClickElement("Repeat Always");
                  // Item 1 is Second, because the list counts from 0 in the order the macros were
                  // added.
                  f->PickMenuItem(1);
                  f->ClickElement("Ok");
              }),
              1);
    EXPECT_EQ(record.name.Text(), "Second");
    // Ok copies the events of the picked macro into the key, not just its name.
    EXPECT_EQ(record.data.events[0], 0x0005);
    EXPECT_EQ(record.repeatUntilPressed, 1);
    // The repeat mode is held twice, as a flag of the record and as a bit in data.kind, and both
    // have to agree.
    EXPECT_TRUE(record.data.kind & kKindRepeatUntilPressed);
    EXPECT_EQ(record.repeatCount, 4);
}

TEST_F(FormSetupTest, CopyDeleteAndDeleteAllInTheManager)
{
    MacroRecord record = DefaultMacroRecord();
    ASSERT_EQ(Run(MacroManager, record, [](TFormSetup* f) {
                  f->ClickElement("BUTTON_New");
                  f->TypeMacroName("Base");
                  f->CommitMacroName();
                  f->ClickElement("BUTTON_Delay_OFF");
                  f->ClickElement("BUTTON_Start_Record");
                  Press(f, kScanA, 0);
                  Release(f, kScanA, 5);
                  f->ClickElement("BUTTON_Start_Record");
                  f->ClickElement("BUTTON_Copy"); // a copy named Copy-00000, then renamed
                  f->TypeMacroName("Second");
                  f->CommitMacroName();
                  EXPECT_EQ(GetMacroStore().Count(), 2);
                  // The copy starts with the events of Base, one press and one release.
                  EXPECT_EQ(f->Events().Count(), 2);
                  f->ClickElement("Macro_Item_Delete_All"); // confirmed
                  // Empties the list of Second, the macro selected at this point. The entry itself
                  // stays in the library.
                  EXPECT_EQ(f->Events().Count(), 0);
                  f->PickMenuItem(0);
                  f->ClickElement("BUTTON_Delete"); // Base goes; Second moves up and stays selected
                  EXPECT_EQ(GetMacroStore().Count(), 1);
                  f->ClickElement("Ok");
              }),
              1);
    // Second comes back with no events although Base was selected in between, so its emptied list
    // was kept when the selection changed and was not mixed up with that of Base.
    EXPECT_EQ(record.name.Text(), "Second");
    EXPECT_EQ(record.data.eventCount, 0);
}

TEST_F(FormSetupTest, KeyFieldCapturesOnlyWhileFocused)
{
    MacroRecord record = KeyRecord(kKindFireKey);
    EXPECT_EQ(Run(FireKey, record, [](TFormSetup* f) {
                  // The return value tells whether the window took the keystroke. No element has
                  // been clicked yet, so the key field must be ready as soon as the window opens.
                  EXPECT_TRUE(f->HandleKeystroke(TapKey{kScanA, 0, 1}));
                  EXPECT_EQ(f->KeyFieldText(), "A");
                  // The form also has number fields that are hidden in this mode, so the loop
                  // takes the first one that is not.
                  for (TCenterEdit* field : f->findChildren<TCenterEdit*>())
                      if (!field->isHidden()) {
                          field->setFocus(); // a number field
                          break;
                      }
                  // With the focus in a number field the window declines the keystroke and the key
                  // field keeps A.
                  EXPECT_FALSE(f->HandleKeystroke(TapKey{kScanB, 0, 2}));
                  EXPECT_EQ(f->KeyFieldText(), "A");
                  f->ClickElement("Ok");
              }),
              1);
    EXPECT_EQ(record.data.events[0], 0x0004);
}

TEST_F(FormSetupTest, NewCopyAndImportAtTheLimitSayTheLibraryIsFull)
{
    MacroStore& store = GetMacroStore();
    // Fills the library to its limit under distinct names. A negative index from AddEmpty would
    // mean an entry was refused before the limit.
    for (int i = 0; i < kMaxMacros; ++i)
        ASSERT_GE(store.AddEmpty(QStringLiteral("M%1").arg(i)), 0);
    store.Save();
    const QByteArray saved = LibraryBytes();
    QStringList messages;
    // Stands in for the user at each message box: it notes the text and confirms at once, as
    // otherwise the box would wait for an answer. A box without the caption element adds an empty
    // string, so it is still counted.
    SetMessageBoxTestHook([&messages](TFormHint* box) {
        const TSkinButton* text = FindButton(box->page(), QStringLiteral("Caption Message"));
        messages << (text ? text->caption : QString());
        box->done(MESSAGE_CONFIRM);
    });
    MacroRecord record = DefaultMacroRecord();
    // Selects an existing macro, so that the copy is refused because of the limit and not for want
    // of something to copy.
    record.name.SetText(QStringLiteral("M7"));
    Run(MacroManager, record, [&messages](TFormSetup* f) {
        for (const char* button : {"BUTTON_New", "BUTTON_Copy", "BUTTON_ImportMacro"}) {
            SCOPED_TRACE(button);
            messages.clear();
            f->ClickElement(QString::fromLatin1(button));
            // Exactly one message for each button. The import has to refuse before it asks for a
            // file, since nothing in this test would answer a file dialog.
            EXPECT_EQ(messages, QStringList{GetText(TextId::MacroLibraryFull)});
            EXPECT_EQ(GetMacroStore().Count(), kMaxMacros);
        }
        f->ClickElement("Cancel");
    });
    // The hook refers to the local list of messages and has to go before that list does. TearDown
    // clears only the form's hook.
    SetMessageBoxTestHook(nullptr);
    EXPECT_EQ(LibraryBytes(), saved);
}

TEST_F(FormSetupTest, RecordingBeforeOrAfterTheFocusedEntry)
{
    // The start and stop steps are kept apart from the keystrokes, so that the context menu and
    // the insert page run through the same recording in the loop below.
    struct Case {
        const char* what;
        int focus;
        std::function<void(TFormSetup*)> start, stop;
        std::vector<uint16_t> words;
    };
    auto menu = [](const char* command) { return [command](TFormSetup* f) { f->RunEditCommand(command); }; };
    auto stopButton = [](TFormSetup* f) { f->ClickElement("BUTTON_Start_Record"); };
    // Choice 0 records in front of the focused entry and choice 1 behind it. The choice is made
    // before recording starts, and the page needs its delays switched off separately from the main
    // window.
    auto insertPage = [](int choice) {
        return [choice](TFormSetup* f) {
            f->ClickElement("Macro_Item_Insert");
            f->PickInsertChoice(choice);
            f->ClickInsertElement("BUTTON_Delay_OFF");
            f->ClickInsertElement("BUTTON_Start_Record");
        };
    };
    // Recording is stopped first, then Ok keeps the new entries and closes the page.
    auto insertOk = [](TFormSetup* f) {
        f->ClickInsertElement("BUTTON_Start_Record");
        f->ClickInsertElement("Ok");
        EXPECT_EQ(f->InsertPage(), nullptr);
    };
    // Base is A down, A up, so focus 0 is the press and 1 the release. Recording before the
    // release and recording after the press name the same gap, so the first and last cases expect
    // the same words. B's press and release must stay in typed order, even when inserted in front
    // of the focus.
    const Case cases[] = {
        {"menu: before the release", 1, menu("StartRecordBefore"), stopButton, {0x0004, 0x0005, 0x4005, 0x4004}},
        {"menu: after the release", 1, menu("StartRecordAfter"), stopButton, {0x0004, 0x4004, 0x0005, 0x4005}},
        {"insert page: before the press", 0, insertPage(0), insertOk, {0x0005, 0x4005, 0x0004, 0x4004}},
        {"insert page: after the press", 0, insertPage(1), insertOk, {0x0004, 0x0005, 0x4005, 0x4004}},
    };
    SaveBaseMacro();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroRecord record = BaseKey();
        ASSERT_EQ(Run(MacroManager, record, [&c](TFormSetup* f) {
                      f->ClickElement("BUTTON_Delay_OFF");
                      f->SelectEvents({c.focus}, c.focus);
                      c.start(f);
                      EXPECT_TRUE(f->IsRecording());
                      Press(f, kScanB, 10);
                      Release(f, kScanB, 20);
                      c.stop(f);
                      EXPECT_FALSE(f->IsRecording());
                      f->ClickElement("Ok");
                  }),
                  1);
        EXPECT_EQ(EventWords(record.data), c.words);
        // Put Base back for the next case.
        GetMacroStore().Load(false);
        // Ok has saved Base with the extra events, and SaveBaseMacro would only add a second
        // entry. The old one is therefore deleted first, which keeps the library at a single
        // macro.
        GetMacroStore().Delete(0);
        SaveBaseMacro();
    }
}

TEST_F(FormSetupTest, CancelInEveryModeLeavesKeyAndLibraryAsTheyWere)
{
    SaveBaseMacro();
    const QByteArray library = LibraryBytes();
    struct Case {
        int mode;
        MacroRecord record;
        std::function<void(TFormSetup*)> changes;
    };
    // Each case changes something that Ok would store, so an unchanged key shows that the cancel
    // discarded it.
    const Case cases[] = {
        {ComboKey, KeyRecord(kKindComboKey), [](TFormSetup* f) {
             f->ClickElement("Ctrl");
             Press(f, kScanA, 1);
         }},
        {FireButton, KeyRecord(kKindFireButton), [](TFormSetup* f) {
             f->PickMenuItem(1);
             f->SetNumberField("speed", "9");
         }},
        {FireKey, KeyRecord(kKindFireKey), [](TFormSetup* f) {
             Press(f, kScanB, 1);
             f->SetNumberField("times", "4");
         }},
        {MacroManager, BaseKey(), [](TFormSetup* f) {
             f->ClickElement("BUTTON_New");
             f->TypeMacroName("Extra");
             f->CommitMacroName();
             f->ClickElement("BUTTON_Start_Record");
             Press(f, kScanA, 1);
             Release(f, kScanA, 2);
             f->ClickElement("BUTTON_Start_Record");
         }},
        {MacroSelect, BaseKey(), [](TFormSetup* f) {
             f->ClickElement("Repeat Break");
             f->PickMenuItem(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The window works on a copy, so the record in the table stays as the reference for the
        // comparison.
        MacroRecord record = c.record;
        EXPECT_EQ(Run(c.mode, record, [&c](TFormSetup* f) {
                      c.changes(f);
                      f->ClickElement("Cancel");
                  }),
                  2);
        EXPECT_EQ(std::memcmp(&record, &c.record, sizeof record), 0);
        // One library serves all the cases, so a write by an earlier case would show here as well.
        EXPECT_EQ(LibraryBytes(), library);
    }
}

TEST_F(FormSetupTest, InsertPageLeavesTheEventListAsItWasChosen)
{
    SaveBaseMacro();
    MacroRecord record = BaseKey();
    Run(MacroManager, record, [](TFormSetup* f) {
        f->SelectEvents({0}, 0);
        f->ClickElement("Macro_Item_Insert");
        ASSERT_NE(f->InsertPage(), nullptr);
        // While the insert page is open, the main page must not change the list, or the chosen
        // place of insertion would no longer mean the same entry.
        for (const char* button : {"Macro_Item_Delete", "Insert_Delay", "Macro_Item_Down", "Macro_Item_Delete_All"})
            EXPECT_FALSE(FindButton(f->Page(), QString::fromLatin1(button))->enabled) << button;
        // Edit commands do not pass through the buttons, so disabling those is not enough: the
        // command itself has to be ignored, and both entries remain.
        f->RunEditCommand("Delete");
        EXPECT_EQ(f->Events().Count(), 2);
        f->ClickElement("Macro_Item_Insert"); // closes it
        EXPECT_EQ(f->InsertPage(), nullptr);
        EXPECT_TRUE(FindButton(f->Page(), QStringLiteral("Macro_Item_Delete"))->enabled);
        // The same command with the same selection now works, which shows that the open page was
        // what held it back.
        f->RunEditCommand("Delete");
        EXPECT_EQ(f->Events().Count(), 1);
        f->ClickElement("Cancel");
    });
}

// Needs no fixture: the list is created on its own and given just the skin folder.
TEST(MacroDataList, IconsLetTheRowShowThroughAroundThem)
{
    TMacroDataList list(nullptr);
    list.LoadIcons(QStringLiteral(VX_BIN_DIR "/skins/"));
    for (int kind : {kEntryKeyPress, kEntryKeyRelease, kEntryDelay, kEntryMousePress}) {
        SCOPED_TRACE(kind);
        for (const QImage* icon : {&list.DeviceIcon(kind), &list.ActionIcon(kind)}) {
            ASSERT_FALSE(icon->isNull());
            // The corner pixel stands for the background round the icon and must be fully
            // transparent, or a selected row would show a box there.
            EXPECT_EQ(icon->pixelColor(0, 0).alpha(), 0);
            // Looks for at least one fully opaque pixel, since an icon that is transparent
            // throughout would pass the corner check too.
            bool drawn = false;
            for (int y = 0; y < icon->height() && !drawn; ++y)
                for (int x = 0; x < icon->width() && !drawn; ++x)
                    drawn = icon->pixelColor(x, y).alpha() == 255;
            EXPECT_TRUE(drawn);
        }
    }
}

TEST_F(FormSetupTest, PauseEndsARecordingFromTheKeyboardAndIsNotRecorded)
{
    MacroRecord record = DefaultMacroRecord();
    constexpr int kScanPause = 0x45;
    struct Case {
        int flags;       // of Pause's scan code
        bool endsRecording;
    };
    // Both keys share scan code 0x45 and differ in the extended flag alone, so the window has to
    // look at the flag before it ends a recording.
    for (const Case c : {Case{0, true}, Case{kKeyFlagExtended, false}}) { // the extended code is Num Lock
        SCOPED_TRACE(c.flags);
        Run(MacroManager, record, [&c](TFormSetup* f) {
            f->ClickElement("BUTTON_New");
            f->ClickElement("BUTTON_Delay_OFF");
            f->ClickElement("BUTTON_Start_Record");
            ASSERT_TRUE(f->IsRecording());
            Press(f, kScanA, 100);
            Release(f, kScanA, 150);
            Press(f, kScanPause, 200, c.flags);
            Release(f, kScanPause, 250, c.flags);
            EXPECT_EQ(f->IsRecording(), !c.endsRecording);
            // A gives two events. Pause adds none, so the count stays at 2, while Num Lock is
            // recorded like other keys, with a press and a release, and makes it 4.
            EXPECT_EQ(f->Events().Count(), c.endsRecording ? 2 : 4);
            // The window is left open on purpose: the hook then closes it with 2, so the new macro
            // is not saved and the second pass starts from the same library.
            if (f->IsRecording())
                f->ClickElement("BUTTON_Start_Record");
        });
    }
}
