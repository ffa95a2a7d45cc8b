// The main skin's buttons over the emulated keyboard: Apply, Reset, RESET
// DEFAULT, the profile menu, export and import, and the device-action message.
#include "MainWindowFixture.h"
#include "util/FileIo.h"
#include "texts/TextId.h"

#include <QLineEdit>
#include <cstring>

using namespace apptest;

namespace {
using namespace kbd;

// Returns a reference into the device's own profile table, looked up by the selection at the
// moment of the call. Edits made through it are what Apply and Reset act on, and the reference
// stays on its record if the selection changes later.
ProfileRecord& Selected(TClassDevice5172& device) { return device.Profiles().records[size_t(device.selectedProfile)]; }

// Answers the next message box by clicking one of its elements.
void AnswerMessageBoxWith(const QString& element, bool* asked)
{
    // The element name is copied into the hook but the flag is kept as a pointer, so the caller's
    // bool must outlive the box.
    SetMessageBoxTestHook([element, asked](TFormHint* box) {
        *asked = true;
        QApplication::setActiveWindow(box);
        // If the element is not found, or the click leaves the box open, the box is rejected so
        // that the caller returns and the test fails on its checks instead of hanging.
        if (!ClickElement(box->page(), box->Image1, element) || box->isVisible())
            box->reject();
    });
}

// Copies the whole record byte for byte, sums included. The copy is a true snapshot and does not
// follow later edits of the record.
QByteArray RecordBytes(const ProfileRecord& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}
} // namespace

TEST_F(MainWindowTest, ApplyWritesOnlyTheBlocksThatDiffer)
{
    Start();
    ASSERT_EQ(keyboard().selectedProfile, keyboard().activeProfile);
    // Remembers the length of the traffic so far, so that the checks below look only at what the
    // click sends and not at the exchange during start.
    size_t mark = emulator().Traffic().size();
    ASSERT_TRUE(Click("Apply"));
    // With nothing changed, the click still sends one begin and one end command, but no data of
    // either memory in between.
    EXPECT_TRUE(Writes(mark, kWriteMemory).empty());
    EXPECT_TRUE(Writes(mark, kWriteSettingsMemory).empty());
    EXPECT_EQ(CountCommands(mark, kBeginWrite), 1);
    EXPECT_EQ(CountCommands(mark, kEndWrite), 1);

    Selected(keyboard()).keySlots[4].data.caption = 37; // G5 becomes "Cut"'s caption: one slot differs
    mark = emulator().Traffic().size();
    ASSERT_TRUE(Click("Apply"));
    const auto writes = Writes(mark, kWriteMemory);
    ASSERT_FALSE(writes.empty());
    // Slot index 4 occupies the addresses from 4 to 5 slot images past the start of the slots,
    // with the end exclusive. A write may cover just a part of that range but must not touch a
    // neighbouring slot.
    for (const auto& [address, length] : writes) {
        EXPECT_GE(address, kSlotsAddress + 4 * kSlotImageSize);
        EXPECT_LE(address + length, kSlotsAddress + 5 * kSlotImageSize);
    }
    EXPECT_TRUE(Writes(mark, kWriteSettingsMemory).empty());
    // A partial write must leave the sums kept in the device's memory matching its new content,
    // not just the slot bytes.
    EXPECT_TRUE(emulator().StoredSumsValid());
    EXPECT_EQ(form->UiLock().Depth(), 0); // the lock taken during the apply is released
    EXPECT_TRUE(form->UiLock().IsEnabled());
}

TEST_F(MainWindowTest, ResetGoesBackToTheSavedProfile)
{
    Start();
    const QByteArray saved = RecordBytes(Selected(keyboard()));
    // Flipping the lowest bit changes the value whatever it was. The edit is not saved, so Reset
    // has the earlier state to go back to.
    Selected(keyboard()).deviceSettings.settings.brightness ^= 1;
    ASSERT_TRUE(Click("Reset"));
    EXPECT_EQ(RecordBytes(Selected(keyboard())), saved);
}

TEST_F(MainWindowTest, ResetDefaultAsksFirstAndResetsOnlyOnConfirm)
{
    Start();
    // Held as a reference across both clicks, so each later read sees what the reset did to the
    // record in the table.
    ProfileRecord& record = Selected(keyboard());
    record.deviceSettings.settings.brightness = 1;
    keyboard().Profiles().SaveProfiles(keyboard().selectedProfile);

    bool asked = false;
    AnswerMessageBoxWith("Cancel", &asked);
    size_t mark = emulator().Traffic().size();
    ASSERT_TRUE(Click("RESET DEFAULT"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(CountCommands(mark, kResetProfile), 0);
    EXPECT_EQ(record.deviceSettings.settings.brightness, 1);

    // The first box left the flag true. Without clearing it, the check after the second click
    // would pass even if no box appeared.
    asked = false;
    AnswerMessageBoxWith("Ok", &asked);
    mark = emulator().Traffic().size();
    ASSERT_TRUE(Click("RESET DEFAULT"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(CountCommands(mark, kResetProfile), 1);
    // The snapshot has to come first, because the next call fills the same record with defaults.
    // Comparing the two shows that the confirmed reset gave exactly those defaults, without
    // listing them here.
    const QByteArray afterReset = RecordBytes(record);
    keyboard().Profiles().SetProfileDefaults(keyboard().selectedProfile);
    EXPECT_EQ(afterReset, RecordBytes(record));
}

TEST_F(MainWindowTest, ProfileMenuSelectsTheChosenProfile)
{
    Start();
    QRect opened;
    // Armed before the click that opens the menu. Index 2 is the third entry, so the caption
    // becomes PROFILE3 while selectedProfile is 2.
    ChooseInNextMenu(2, &opened);
    ASSERT_TRUE(Click("Profile Select"));
    EXPECT_EQ(keyboard().selectedProfile, 2);
    // Opened under the element, at least as wide as the element less 19 pixels.
    const TRect& r = FindButton(page(), "Profile Select")->main.rect;
    EXPECT_EQ(opened.topLeft(), form->MainImage()->mapToGlobal(QPoint(r.left + 1, r.bottom)));
    EXPECT_GE(opened.width(), r.width() - 19);
    EXPECT_EQ(Caption(page(), "Profile Select"), "PROFILE3");
    const QList<QAction*> items = form->Tray().ProfileMenu()->actions();
    ASSERT_EQ(items.size(), 5);
    // Entries are captioned from 1 but indexed from 0, and the bold font marks the chosen profile
    // alone.
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(items[j]->text(), QString("PROFILE%1").arg(j + 1));
        EXPECT_EQ(items[j]->font().bold(), j == 2) << j;
    }
    EXPECT_FALSE(IsPopupMenuShowing());
}

TEST_F(MainWindowTest, ExportThenImportRestoresTheProfile)
{
    Start();
    const QString file = dir.filePath("mine.VX70LUM");
    ProfileRecord& record = Selected(keyboard());
    record.profileName.SetAt(0, u'Q');
    // The name was edited directly, so the sums are brought up to date before the snapshot and the
    // export. Both then hold the sums that belong to the new name.
    keyboard().Profiles().RefreshSums();
    const QByteArray exported = RecordBytes(record);
    ASSERT_TRUE(form->Exchange().ExportProfileTo(file));
    // The exported file is the bare record, with no header or trailer around it.
    EXPECT_EQ(QFileInfo(file).size(), qint64(sizeof(ProfileRecord)));

    // Flipping two bits guarantees a different value. A setting and the name are both changed, so
    // the import has to bring back more than one part of the record.
    record.deviceSettings.settings.effectSpeed ^= 3;
    record.profileName.SetAt(0, u'Z');
    ASSERT_TRUE(form->Exchange().ImportProfileFrom(file));
    // The last two bytes of the record are left out of the comparison, so the import may leave
    // them different from the export.
    EXPECT_EQ(RecordBytes(record).left(int(sizeof record) - 2), exported.left(int(sizeof record) - 2));
}

TEST_F(MainWindowTest, DamagedImportsChangeNothingAndOwnFilesAreNotExportTargets)
{
    Start();
    ProfileRecord& record = Selected(keyboard());
    const QByteArray before = RecordBytes(record);
    const QString good = dir.filePath("good.VX70LUM");
    ASSERT_TRUE(form->Exchange().ExportProfileTo(good));
    const QByteArray bytes = ReadWholeFile(good).value_or(QByteArray());
    // A failed read becomes an empty array above and is caught here, before byte 100 is indexed.
    ASSERT_EQ(bytes.size(), qsizetype(sizeof(ProfileRecord)));

    struct Case {
        const char* name;
        QByteArray content;
    };
    QByteArray badSum = bytes;
    // XOR with a nonzero mask always changes the byte, for example 0x00 to 0x5A. The length stays
    // right, so only the sum can give the damage away.
    badSum[100] = char(badSum[100] ^ 0x5A);
    for (const Case& c : {Case{"short", bytes.left(bytes.size() - 1)}, Case{"long", bytes + 'x'},
                          Case{"bad sum", badSum}, Case{"empty", QByteArray()}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("%1.VX70LUM").arg(c.name));
        ASSERT_TRUE(WriteFileAtomic(path, c.content));
        EXPECT_FALSE(form->Exchange().ImportProfileFrom(path));
        EXPECT_EQ(RecordBytes(record), before);
    }
    EXPECT_FALSE(form->Exchange().ImportProfileFrom(dir.filePath("missing.VX70LUM")));

    // The program's own profile files, however the path is spelt.
    const QString own = ProfileFileName(0);
    const QByteArray ownBefore = ReadWholeFile(own).value_or(QByteArray());
    // A failed read also yields an empty array, and two empty arrays would compare equal below.
    // This makes sure there is real content to protect.
    ASSERT_FALSE(ownBefore.isEmpty());
    // Changes the record so that an export which went through after all would alter the bytes of
    // the file and be noticed.
    record.deviceSettings.settings.effectSpeed ^= 3;
    // Leaves the config directory and enters it again, so it names the same file with different
    // text. Comparing the path strings alone would not recognise it.
    const QString roundabout = configDir + "../config/./Default1.VX70LUM";
    for (const QString& path : {own, roundabout}) {
        EXPECT_FALSE(form->Exchange().ExportProfileTo(path)) << path.toStdString();
        EXPECT_EQ(ReadWholeFile(own).value_or(QByteArray()), ownBefore);
    }
}

TEST_F(MainWindowTest, SendStringActionTypesIntoTheFocusedWindowAndBadMessagesDoNothing)
{
    Start();
    const int key = 3;
    // Key actions take their texts and paths from the active profile, which need not be the
    // selected one that the window edits.
    ProfileRecord& active = keyboard().Profiles().records[size_t(keyboard().activeProfile)];
    const std::u16string text = u"ab\u20AC";
    // SetAt writes single characters, so the field is zeroed first. Otherwise the rest of an
    // earlier, longer text could follow the three new characters.
    std::memset(active.sendTexts[key].bytes, 0, sizeof active.sendTexts[key].bytes);
    for (size_t i = 0; i < text.size(); ++i)
        active.sendTexts[key].SetAt(i, text[i]);

    QLineEdit target;
    target.show();
    QApplication::setActiveWindow(&target);
    target.setFocus();
    // Lets the activation and focus changes take effect before any message is posted, since the
    // text goes to whatever has the focus.
    QApplication::processEvents();

    const intptr_t handle = TDeviceActions::WindowHandle();
    struct Case {
        const char* name;
        uintptr_t wParam;
        intptr_t lParam;
    };
    // The good value is 0xC0 | 3 = 0xC3 with the right handle. The cases spoil one thing each: the
    // handle, bit 7 (0x43), the low byte as a whole (0xF1), or the device number in the next byte
    // (5 << 8 | 0xC3 = 0x5C3).
    for (const Case& c : {Case{"wrong handle", uintptr_t(0xC0 | key), handle + 2},
                          Case{"bit 7 clear", uintptr_t(0x40 | key), handle}, Case{"reserved 0xF1", 0xF1, handle},
                          Case{"device beyond the table", uintptr_t(5 << 8 | 0xC0 | key), handle}}) {
        SCOPED_TRACE(c.name);
        // The event must be made with new, because Qt's queue takes ownership and deletes it after
        // delivery.
        QCoreApplication::postEvent(form.get(), new TWindowMessageEvent(WM_DEVICE_ACTION, c.wParam, c.lParam));
        // There is no event to wait for when nothing should happen, so the loop is pumped for a
        // fixed time to let any wrong typing show up.
        WaitPumping(30);
        EXPECT_EQ(target.text(), "");
    }
    // The same field now receives the text, which proves that the silence above came from the bad
    // messages and not from a missing focus. The euro sign checks that characters beyond Latin-1
    // get through.
    QCoreApplication::postEvent(form.get(), new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(0xC0 | key), handle));
    EXPECT_TRUE(PumpUntil([&target] { return target.text() == QString::fromStdU16String(u"ab\u20AC"); },
                          std::chrono::seconds(2)))
        << target.text().toStdString();
}

TEST_F(MainWindowTest, KeyboardReportOfASendStringKeyReachesTheWindowAsADeviceAction)
{
    Start();
    const int key = 1;
    ProfileRecord& active = keyboard().Profiles().records[size_t(keyboard().activeProfile)];
    std::memset(active.sendTexts[key].bytes, 0, sizeof active.sendTexts[key].bytes);
    active.sendTexts[key].SetAt(0, u'x');
    QLineEdit target;
    target.show();
    QApplication::setActiveWindow(&target);
    target.setFocus();
    // The keyboard reports the key's function: a send-string key of slot 1.
    emulator().SendInputReport(kKeyFunction, QByteArray(1, char(0xC0 | key)));
    // No message is posted by hand here. The one-byte report 0xC1 has to pass through the
    // program's own input handling and come out as the action for slot 1.
    EXPECT_TRUE(PumpUntil([&target] { return target.text() == "x"; }, std::chrono::seconds(2)));
}

TEST_F(MainWindowTest, LaunchKeyStartsOnlyTheStoredProgramAndSaysWhyWhenItCannot)
{
    Start();
    const int key = 2;
    ProfileRecord& active = keyboard().Profiles().records[size_t(keyboard().activeProfile)];
    const auto store = [&active](const QString& path) { active.launchPaths[key].SetText(path); };
    QStringList messages, notes;
    // One installed hook answers the boxes of all the cases below. It keeps references to the two
    // lists, which have to live as long as it can be called.
    SetMessageBoxTestHook([&](TFormHint* box) {
        messages << Caption(box->page(), "Caption Message");
        notes << Caption(box->page(), "Caption Message1");
        box->done(MESSAGE_CONFIRM);
    });
    const QString marker = dir.filePath("started");
    const QString program = dir.filePath("program");
    // The script's only effect is to create the marker file, so the marker tells whether it ran.
    // It is written without the execute right, which is granted further down.
    ASSERT_TRUE(WriteFileAtomic(program, QByteArray("#!/bin/sh\ntouch '") + marker.toUtf8() + "'\n"));
    const QString document = dir.filePath("document.txt");
    ASSERT_TRUE(WriteFileAtomic(document, QByteArray("text")));
    // A shell would split this at the semicolon and create the marker. Taken as one file name it
    // does not exist, hence the expected "not found" text.
    const QString injected = program + "; touch '" + marker + "'";

    struct Case {
        QString path;
        TextId text;
    };
    for (const Case& c : {Case{dir.filePath("missing"), TextId::LaunchNotFound}, Case{injected, TextId::LaunchNotFound},
                          Case{document, TextId::LaunchNotExecutable}, Case{program, TextId::LaunchNotExecutable},
                          Case{dir.path(), TextId::LaunchNotExecutable}}) {
        SCOPED_TRACE(c.path.toStdString());
        // Emptied for each case, so that the comparison with a one-entry list proves exactly one
        // box with the right text and path.
        messages.clear();
        notes.clear();
        store(c.path);
        // 0x80 | 2 = 0x82 asks for the launch path of slot 2, where 0xC0 in the tests above asks
        // for a text to send.
        QCoreApplication::postEvent(form.get(), new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(0x80 | key),
                                                                        TDeviceActions::WindowHandle()));
        ASSERT_TRUE(PumpUntil([&] { return !messages.isEmpty(); }, std::chrono::seconds(2)));
        EXPECT_EQ(messages, QStringList{GetText(c.text)});
        EXPECT_EQ(notes, QStringList{c.path});
    }
    EXPECT_FALSE(QFile::exists(marker)); // nothing of a stored path ever reached a shell

    // Executable now: it starts, with no message.
    QFile(program).setPermissions(QFile(program).permissions() | QFileDevice::ExeOwner);
    messages.clear();
    store(program);
    QCoreApplication::postEvent(form.get(), new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(0x80 | key),
                                                                    TDeviceActions::WindowHandle()));
    // The script runs in a process of its own, so its result can only be polled for.
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(marker); }, std::chrono::seconds(5)));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, LaunchKeyWithADesktopLauncherRunsItsExecLine)
{
    Start();
    const int key = 3;
    ProfileRecord& active = keyboard().Profiles().records[size_t(keyboard().activeProfile)];
    QStringList messages;
    SetMessageBoxTestHook([&](TFormHint* box) {
        messages << Caption(box->page(), "Caption Message");
        box->done(MESSAGE_CONFIRM);
    });
    // The program gets the launcher's own argument; the field code passes nothing.
    const QString marker = dir.filePath("launched by launcher");
    const QString program = dir.filePath("touch-it");
    // The script creates the marker only when it gets exactly one argument. The marker's name
    // contains spaces, so ignoring the quotes would pass three arguments, and handing on %U as
    // text would add one. In both cases no marker appears.
    ASSERT_TRUE(WriteFileAtomic(program, QByteArray("#!/bin/sh\n[ $# -eq 1 ] && touch \"$1\"\n")));
    // Only the program gets the execute right. The launcher file is left without it and must still
    // be accepted.
    QFile(program).setPermissions(QFile(program).permissions() | QFileDevice::ExeOwner);
    const QString launcher = dir.filePath("game.desktop");
    ASSERT_TRUE(WriteFileAtomic(launcher, "[Desktop Entry]\nType=Application\nExec=\"" + program.toUtf8() + "\" \"" +
                                              marker.toUtf8() + "\" %U\n"));
    active.launchPaths[key].SetText(launcher);
    QCoreApplication::postEvent(form.get(), new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(0x80 | key),
                                                                    TDeviceActions::WindowHandle()));
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(marker); }, std::chrono::seconds(5)));
    EXPECT_TRUE(messages.isEmpty());

    // A launcher without a command says the program cannot run.
    ASSERT_TRUE(WriteFileAtomic(launcher, QByteArray("[Desktop Entry]\nType=Application\nName=x\n")));
    // The key still holds the same launcher path, and only the file's content has changed. The
    // Exec line therefore has to be read at each key press.
    QCoreApplication::postEvent(form.get(), new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(0x80 | key),
                                                                    TDeviceActions::WindowHandle()));
    ASSERT_TRUE(PumpUntil([&] { return !messages.isEmpty(); }, std::chrono::seconds(2)));
    EXPECT_EQ(messages, QStringList{GetText(TextId::LaunchNotExecutable)});
}
