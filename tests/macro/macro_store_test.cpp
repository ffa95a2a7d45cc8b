// Operations of the macro library: lookups, adding, naming, deleting, import
// and export of single macros and the adoption of macros from profiles.
#include "macro/macro_test_support.h"

#include <cstring>

namespace {
// Bytes a..b (inclusive) of a record.
QByteArray RecordBytes(const MacroRecord& record, int first, int last)
{
    // Both ends are inclusive, hence the + 1. The tests cut the 300 bytes into the name (0 to 31),
    // the editor settings (32 to 45) and the device part (46 to 299).
    return QByteArray(reinterpret_cast<const char*>(&record) + first, last - first + 1);
}
} // namespace

using MacroStoreOps = MacroFolderTest;

// The two unnamed macros sit at 1 and 3, so a search for the empty name must give the lower index.
// The pair Attack and attack shows that case counts.
TEST_F(MacroStoreOps, FindByNameIsExactAndEmptyFindsFirstUnnamed)
{
    store.AddWithData("Attack", MacroWithEvents("", {0x0004}));
    store.AddEmpty("");
    store.AddWithData("attack", MacroWithEvents("", {0x0005}));
    store.AddEmpty("");
    EXPECT_EQ(store.FindByName("Attack"), 0);
    EXPECT_EQ(store.FindByName("attack"), 2);
    EXPECT_EQ(store.FindByName("Attac"), -1);
    EXPECT_EQ(store.FindByName(""), 1);
}

TEST_F(MacroStoreOps, FindByEventsIgnoresRepeatSettingsAndHonoursStart)
{
    store.AddWithData("A", MacroWithEvents("", {0x0004, 0x4004}, 1));
    store.AddWithData("B", MacroWithEvents("", {0x0005, 0x4005}, 1));
    // Repeat count and repeat mode differ from A on purpose, since only the events may decide the
    // match.
    MacroRecord sameAsA = MacroWithEvents("", {0x0004, 0x4004}, 7);
    sameAsA.data.kind |= kKindRepeatUntilPressed;
    store.AddWithData("C", sameAsA);

    EXPECT_EQ(store.FindByEvents(sameAsA.data, 0), 0);
    EXPECT_EQ(store.FindByEvents(sameAsA.data, -5), 0);
    // Starting at 1 skips A at index 0 and reaches C at 2. A start of 3 lies behind the last
    // macro, and a negative start counts as 0.
    EXPECT_EQ(store.FindByEvents(sameAsA.data, 1), 2);
    EXPECT_EQ(store.FindByEvents(sameAsA.data, 3), -1);
    // A single event that equals the beginning of A is no match, because the event counts differ.
    EXPECT_EQ(store.FindByEvents(MacroWithEvents("", {0x0004}).data, 0), -1);
}

TEST_F(MacroStoreOps, AddEmptyResetsTheWorkingRecord)
{
    // Leftovers from an earlier edit must not leak into the new macro: AddEmpty overwrites the
    // working record with the defaults and stores the same 300 bytes in the slot.
    store.workingRecord = MacroWithEvents("Old", {0x0004}, 9);
    int index = store.AddEmpty("Fresh");
    ASSERT_EQ(index, 0);
    MacroRecord expected = DefaultMacroRecord();
    expected.name.SetText(QStringLiteral("Fresh"));
    EXPECT_EQ(std::memcmp(&store.workingRecord, &expected, 300), 0);
    EXPECT_EQ(std::memcmp(&store.Slot(0), &expected, 300), 0);
    EXPECT_EQ(list.names, QStringList({"Fresh"}));
}

TEST_F(MacroStoreOps, AddWithDataTakesDefaultSettingsNameAndDevicePart)
{
    MacroRecord given = MacroWithEvents("ignored", {0x0004, 0x4004}, 5);
    // These three settings differ from the defaults, so the comparison of bytes 32 to 45 would
    // fail if any of them were taken over from the given record.
    given.repeatCount = 77;
    given.fixedDelay = 999;
    given.comboAlt = 1;
    int index = store.AddWithData("A name that is far too long", given);
    ASSERT_EQ(index, 0);
    const MacroRecord& slot = store.Slot(0);
    // The cut leaves 15 characters, the last of which is the space after "is".
    EXPECT_EQ(slot.name.Text(), QStringLiteral("A name that is "));
    EXPECT_EQ(RecordBytes(slot, 32, 45), RecordBytes(DefaultMacroRecord(), 32, 45));
    EXPECT_EQ(RecordBytes(slot, 46, 299), RecordBytes(given, 46, 299));
}

TEST_F(MacroStoreOps, HundredMacrosIsTheLimit)
{
    for (int i = 0; i < kMaxMacros; ++i)
        ASSERT_EQ(store.AddWithData(QStringLiteral("M%1").arg(i), MacroWithEvents("", {uint16_t(i)})), i);
    EXPECT_TRUE(store.IsFull());
    EXPECT_EQ(store.AddEmpty("more"), -1);
    EXPECT_EQ(store.AddWithData("more", MacroWithEvents("", {0x0004})), -1);
    EXPECT_EQ(store.Count(), 100);
    EXPECT_EQ(list.names.size(), 100);

    // The name X is still free, so the import can only fail because the store is full.
    WriteMacroFile(TempFile("x.macro"), MacroWithEvents("X", {0x0004}));
    EXPECT_EQ(store.ImportMacroFromFile(TempFile("x.macro")), -1);
    EXPECT_EQ(store.Count(), 100);

    // Saved and loaded at the limit.
    ASSERT_TRUE(store.Save());
    // A second store reads the library back from the shared configuration folder, so the count
    // comes from the file and not from memory.
    MacroStore reread;
    reread.Load(false);
    EXPECT_EQ(reread.Count(), 100);
}

TEST_F(MacroStoreOps, WorkingRecordOperationsCheckTheirIndex)
{
    store.AddEmpty("A");
    store.workingRecord = MacroWithEvents("Edited", {0x0004});
    // With one macro only index 0 exists. The refused calls must leave the list alone, and the
    // accepted one carries the working record's name into slot and list.
    EXPECT_FALSE(store.StoreWorking(1));
    EXPECT_FALSE(store.StoreWorking(-1));
    EXPECT_TRUE(store.StoreWorking(0));
    EXPECT_EQ(list.names, QStringList({"Edited"}));

    // An empty name is refused even for a valid index, unlike in AddEmpty, which accepts one.
    EXPECT_FALSE(store.SetWorkingName(0, ""));
    EXPECT_FALSE(store.SetWorkingName(3, "Z"));
    EXPECT_TRUE(store.SetWorkingName(0, "0123456789ABCDEFGH"));
    EXPECT_EQ(store.NameAt(0), QStringLiteral("0123456789ABCDE"));
    EXPECT_EQ(store.workingRecord.name.Text(), QStringLiteral("0123456789ABCDE"));

    EXPECT_FALSE(store.Rename(2, "B", true));
    // The last argument decides whether the working record takes the new name along with the slot.
    // With false it keeps the name set before.
    EXPECT_TRUE(store.Rename(0, "Slot only", false));
    EXPECT_EQ(store.NameAt(0), QStringLiteral("Slot only"));
    EXPECT_EQ(store.workingRecord.name.Text(), QStringLiteral("0123456789ABCDE"));
    EXPECT_TRUE(store.Rename(0, "Both", true));
    EXPECT_EQ(store.workingRecord.name.Text(), QStringLiteral("Both"));
    EXPECT_EQ(list.names, QStringList({"Both"}));
}

TEST_F(MacroStoreOps, DeleteShiftsSlotsKeepsStaleBytesAndMovesTheSelection)
{
    store.AddWithData("A", MacroWithEvents("", {0x0004}));
    store.AddWithData("B", MacroWithEvents("", {0x0005}));
    store.AddWithData("C", MacroWithEvents("", {0x0006}));
    // Copied before the deletion, to compare with the bytes that remain behind the new count.
    const MacroRecord c = store.Slot(2);

    list.selected = 2;
    store.Delete(2);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(std::memcmp(&store.Image().records[2], &c, 300), 0); // stale bytes stay
    EXPECT_EQ(list.names, QStringList({"A", "B"}));
    EXPECT_EQ(list.selected, 1); // fell off the end: new last entry

    list.selected = 0;
    // B moves down from slot 1 to 0, and the selected position 0 now shows B instead of A.
    store.Delete(0);
    EXPECT_EQ(store.NameAt(0), QStringLiteral("B"));
    EXPECT_EQ(list.selected, 0); // keeps its position

    store.Delete(0);
    EXPECT_EQ(store.Count(), 0);
    // With the last macro gone there is no entry left to select, which the view expresses as -1.
    EXPECT_EQ(list.selected, -1);
    store.Delete(0); // nothing left: no effect
    EXPECT_EQ(store.Count(), 0);
}

TEST_F(MacroStoreOps, NamedPatternsTakeTheLowestFreeNumber)
{
    // The New pattern starts counting at 1, the Copy and bracket patterns at 0.
    EXPECT_EQ(store.NewName(), QStringLiteral("New-00001"));
    EXPECT_EQ(store.CopyName(), QStringLiteral("Copy-00000"));
    EXPECT_EQ(store.AdoptedName(), QStringLiteral("[00000]"));
    store.AddEmpty("New-00001");
    store.AddEmpty("New-00003");
    store.AddEmpty("[00000]");
    // The gap between 1 and 3 is filled first, so numbers of deleted macros come into use again.
    EXPECT_EQ(store.NewName(), QStringLiteral("New-00002"));
    EXPECT_EQ(store.AdoptedName(), QStringLiteral("[00001]"));
}

TEST_F(MacroStoreOps, CopyPatternIsExhaustedAtAHundredNames)
{
    // Numbers 0 to 98 are taken, which leaves 99 as the last one. After that the result is an
    // empty string, which callers have to treat as "no name available".
    for (int n = 0; n < 99; ++n)
        store.AddEmpty(QString::asprintf("Copy-%05d", n));
    EXPECT_EQ(store.CopyName(), QStringLiteral("Copy-00099"));
    store.AddEmpty("Copy-00099");
    EXPECT_EQ(store.CopyName(), QString());
}

TEST_F(MacroStoreOps, NameUnnamedNamesAllOrOnlyTheSelection)
{
    store.AddEmpty("");
    store.AddEmpty("New-00001");
    store.AddEmpty("");
    store.AddEmpty("");
    list.selected = 2;
    // The working record is loaded with the selected macro first, as naming the selection changes
    // both the slot and the working record.
    store.workingRecord = store.Slot(2);
    store.NameUnnamed(false);
    EXPECT_EQ(list.names, QStringList({"", "New-00001", "New-00002", ""}));
    EXPECT_EQ(store.workingRecord.name.Text(), QStringLiteral("New-00002"));

    // Naming runs upwards through the slots and looks for a free number each time: 1 and 2 are
    // taken, so slot 0 gets 3 and slot 3 gets 4.
    store.NameUnnamed(true);
    EXPECT_EQ(list.names, QStringList({"New-00003", "New-00001", "New-00002", "New-00004"}));
    EXPECT_EQ(store.FindByName(""), -1);
}

// Import naming: the file's name, else the name with "#n" while n stays
// below the number of macros in the store.
TEST_F(MacroStoreOps, ImportNamingRules)
{
    // With three macros n may be 1 or 2, so Attack#2 is still possible. With two macros only n = 1
    // is tried, and with a single one none at all, so Attack is dropped although Attack#1 would be
    // free. For a name of 15 characters the base is cut to 13 to make room for "#1".
    struct Case {
        const char* what;
        QStringList existing;
        QString fileName;
        QString expected; // empty = dropped
    } cases[] = {
        {"free name", {"Other"}, "Attack", "Attack"},
        {"empty store", {}, "Attack", "Attack"},
        {"next suffix", {"Attack", "Attack#1", "Other"}, "Attack", "Attack#2"},
        {"suffix reaches count", {"Attack", "Attack#1"}, "Attack", ""},
        {"single macro of that name", {"Attack"}, "Attack", ""},
        {"15 characters", {"ABCDEFGHIJKLMNO", "Other"}, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLM#1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own store, because the number of macros in it limits the suffix.
        MacroStore fresh;
        FakeMacroList view;
        fresh.SetListView(&view);
        for (const QString& name : c.existing)
            fresh.AddWithData(name, MacroWithEvents("", {0x0004}));
        const QString path = TempFile("in.macro");
        ASSERT_TRUE(WriteMacroFile(path, MacroWithEvents(c.fileName, {0x0007, 0x4007})));

        int index = fresh.ImportMacroFromFile(path);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(fresh.Count(), c.existing.size());
            // A dropped import must not touch the view either, so the menu is not rebuilt.
            EXPECT_EQ(view.menuRebuilds, 0);
        } else {
            ASSERT_GE(index, 0);
            EXPECT_EQ(fresh.NameAt(index), c.expected);
            EXPECT_EQ(view.selected, index);
            EXPECT_EQ(view.names.value(index), c.expected);
            EXPECT_EQ(view.menuRebuilds, 1);
        }
    }
}

TEST_F(MacroStoreOps, ImportKeepsTheEditorSettingsAndReusesAnUnnamedSlot)
{
    store.AddWithData("Other", MacroWithEvents("", {0x0004}));
    store.AddEmpty("");
    store.AddEmpty("");
    // The editor's settings before the import.
    MacroRecord editor = DefaultMacroRecord();
    // These values differ from both the defaults and the file's record, so bytes 32 to 45 of the
    // slot show that the import takes the settings from the working record.
    editor.repeatCount = 42;
    editor.recordFlags = 0x03;
    editor.fixedDelay = 333;
    editor.repeatTimes = 0;
    editor.repeatWhileHeld = 1;
    editor.comboShift = 1;
    store.workingRecord = editor;

    MacroRecord file = MacroWithEvents("Attack", {0x0004, 0xC014, 0x4004}, 6);
    file.data.kind |= kKindRepeatUntilPressed;
    file.repeatCount = 200;
    file.fixedDelay = 1;
    const QString path = TempFile("Attack.macro");
    ASSERT_TRUE(WriteMacroFile(path, file));

    int index = store.ImportMacroFromFile(path);
    // The slot at index 1 is reused instead of adding a fourth macro, so the count stays at three.
    ASSERT_EQ(index, 1); // first unnamed slot
    const MacroRecord& slot = store.Slot(1);
    EXPECT_EQ(slot.name.Text(), QStringLiteral("Attack"));
    EXPECT_EQ(RecordBytes(slot, 32, 45), RecordBytes(editor, 32, 45));
    EXPECT_EQ(RecordBytes(slot, 46, 299), RecordBytes(file, 46, 299));
    EXPECT_EQ(store.NameAt(2), QStringLiteral("New-00001")); // the other unnamed one got named
}

TEST_F(MacroStoreOps, ExportThenImportRestoresTheMacro)
{
    EXPECT_FALSE(store.CanExport(-1));
    int index = store.AddEmpty("Attack");
    // A valid index is not enough for an export; the macro also needs at least one event.
    EXPECT_FALSE(store.CanExport(index)); // no events yet
    store.workingRecord = MacroWithEvents("Attack", {0x0004, 0xC00A, 0x4004}, 4);
    store.StoreWorking(index);
    ASSERT_TRUE(store.CanExport(index));
    const QString path = TempFile("Attack.macro");
    ASSERT_TRUE(store.ExportMacroToFile(path));

    QByteArray exported = FileBytes(path);
    // The file holds the 300 bytes of the record followed by two more. The comparison below covers
    // the record, and the one at the end of the test covers the whole file.
    ASSERT_EQ(exported.size(), 302);
    EXPECT_EQ(std::memcmp(exported.constData(), &store.workingRecord, 300), 0);

    MacroStore other;
    // Import fills the settings from the working record, so the two slots can only be equal in all
    // 300 bytes if both stores start with the same settings.
    other.workingRecord = store.workingRecord; // same editor settings
    int imported = other.ImportMacroFromFile(path);
    ASSERT_EQ(imported, 0);
    EXPECT_EQ(std::memcmp(&other.Slot(0), &store.Slot(index), 300), 0);
    // Export is given a path but no index, so the macro is loaded into the working record
    // beforehand.
    other.workingRecord = other.Slot(0);
    ASSERT_TRUE(other.ExportMacroToFile(TempFile("again.macro")));
    EXPECT_EQ(FileBytes(TempFile("again.macro")), exported);
}

// Adoption of a named macro assignment that came with an imported profile.
// The library on disk holds Attack (events 0004) and Attack#1 (events 0005).
void SeedAttackLibrary()
{
    // Saving replaces whatever the previous case left on disk, so each case starts from the same
    // two macros.
    MacroStore seed;
    seed.AddWithData("Attack", MacroWithEvents("", {0x0004}));
    seed.AddWithData("Attack#1", MacroWithEvents("", {0x0005}));
    ASSERT_TRUE(seed.Save());
}

using AdoptNamedTest = MacroFolderTest;

TEST_F(AdoptNamedTest, Outcomes)
{
    // The outcome depends on name and events together. For events 0006 both Attack and Attack#1
    // hold something else, so the search goes on to Attack#2. An import would refuse that suffix
    // with two macros in the store, but adoption accepts it.
    struct Case {
        const char* what;
        QString name;
        std::vector<uint16_t> events;
        QString expectedName;
        int expectedCount;
    } cases[] = {
        {"unknown name is added", "Jump", {0x0009}, "Jump", 3},
        {"same macro already there", "Attack", {0x0004}, "Attack", 2},
        {"events of Attack#1 under the name Attack", "Attack", {0x0005}, "Attack#1", 2},
        {"new events under a taken name", "Attack", {0x0006}, "Attack#2", 3},
        {"no events: nothing", "Jump", {}, "Jump", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeedAttackLibrary();
        // No Load is called on this store, yet the cases expect the macros on disk to be found, so
        // AdoptNamed has to bring in the library itself.
        MacroStore fresh;
        FakeMacroList view;
        fresh.SetListView(&view);
        MacroRecord record = DefaultMacroRecord();
        record.name.SetText(c.name);
        // The count differs from the default of 1, so the header comparison below shows that
        // adoption keeps the record's own settings, where AddWithData would put the defaults.
        record.repeatCount = 9;
        record.data.eventCount = static_cast<uint8_t>(c.events.size());
        for (size_t i = 0; i < c.events.size(); ++i)
            record.data.events[i] = c.events[i];

        fresh.AdoptNamed(record);
        // The record is changed in place: it comes back with the name the library knows the macro
        // by, which may not be the one it came with.
        EXPECT_EQ(record.name.Text(), c.expectedName);
        MacroStore disk;
        disk.Load(false);
        EXPECT_EQ(disk.Count(), c.expectedCount);
        // A count of 3 marks the cases that add a macro; only these may report a store change.
        if (c.expectedCount == 3) {
            EXPECT_EQ(disk.NameAt(2), c.expectedName);
            EXPECT_EQ(RecordBytes(disk.Slot(2), 0, 45), RecordBytes(record, 0, 45)); // the record's header
            EXPECT_EQ(view.storeChanges, 1);
        } else {
            EXPECT_EQ(view.storeChanges, 0);
        }
    }
}

// Adoption of a macro the keyboard holds but the profile does not know.
TEST_F(MacroStoreOps, AdoptNamelessFindsOrAddsAndResetsTheSettings)
{
    // The editor settings are derived from the device part. A repeat of 3 without the 0x80 bit
    // means three times, a repeat of 0 means while held with the count shown as 1, and 0x88 means
    // until pressed with the count of 2 kept.
    struct Case {
        const char* what;
        uint8_t kind;
        uint8_t repeat;
        std::vector<uint16_t> events;
        QString expectedName;
        int count;
        uint8_t repeatCount, times, until, held;
    } cases[] = {
        {"known events", 0x08, 3, {0x0004, 0x4004}, "Known", 1, 3, 1, 0, 0},
        {"unknown events", 0x08, 0, {0x0009}, "[00000]", 2, 1, 0, 0, 1},
        {"repeat until pressed", 0x88, 2, {0x000A}, "[00000]", 2, 2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroStore seed; // the library on disk holds one macro
        seed.AddWithData("Known", MacroWithEvents("", {0x0004, 0x4004}));
        ASSERT_TRUE(seed.Save());
        MacroStore fresh;
        FakeMacroList view;
        fresh.SetListView(&view);
        MacroRecord record{};
        // The 46 bytes before the device part get a recognisable pattern, so each field that
        // adoption sets stands out from those it must leave alone.
        std::memset(&record, 0x5A, 46); // whatever the header held
        record.data.kind = c.kind;
        record.data.caption = 7;
        record.data.repeatCount = c.repeat;
        record.data.eventCount = static_cast<uint8_t>(c.events.size());
        for (size_t i = 0; i < c.events.size(); ++i)
            record.data.events[i] = c.events[i];

        fresh.AdoptNameless(record);
        EXPECT_EQ(record.name.Text(), c.expectedName);
        EXPECT_EQ(record.repeatCount, c.repeatCount);
        EXPECT_EQ(record.recordFlags, 0x05);
        EXPECT_EQ(int(record.fixedDelay), 20);
        EXPECT_EQ(record.repeatTimes, c.times);
        EXPECT_EQ(record.repeatUntilPressed, c.until);
        EXPECT_EQ(record.repeatWhileHeld, c.held);
        EXPECT_EQ(RecordBytes(record, 41, 45), QByteArray(5, 0x5A)); // combo bytes untouched
        // One change is reported even for known events, where no macro is added. AdoptNamed stays
        // silent in that case.
        EXPECT_EQ(view.storeChanges, 1);
        MacroStore disk;
        disk.Load(false);
        EXPECT_EQ(disk.Count(), c.count);
        // The last macro is the interesting one in each case: Known at index 0 when it was found,
        // the new one at index 1 when it was added.
        EXPECT_EQ(disk.NameAt(c.count - 1), c.expectedName);
    }
}

TEST_F(MacroStoreOps, AdoptNamelessWithAllAdoptedNamesTakenAddsNothing)
{
    // Every bracket name from 0 to 99 is taken, and the events 0x100 to 0x163 differ from the
    // 0x0004 used below, so neither a match nor a free name exists.
    for (int n = 0; n < 100; ++n)
        store.AddWithData(QString::asprintf("[%05d]", n), MacroWithEvents("", {uint16_t(0x100 + n)}));
    // The library on disk matches the one in memory, so reading it again would give the same
    // hundred macros.
    ASSERT_TRUE(store.Save());
    MacroRecord record{};
    record.data = MacroTemplate();
    record.data.eventCount = 1;
    record.data.events[0] = 0x0004;
    store.AdoptNameless(record);
    EXPECT_EQ(store.Count(), 100);
    EXPECT_TRUE(record.name.IsEmpty());
}
