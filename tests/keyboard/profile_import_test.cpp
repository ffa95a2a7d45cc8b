// Profile files offered for import: every field is weighed against the values
// the program itself writes, whatever the sum says; a refusal says why; keys
// that would start programs or type texts are shown and agreed to first.
#include "device5172_fixture.h"
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileCheck.h"
#include "util/FileIo.h"

#include <cstring>
#include <functional>

namespace {

using namespace kbd;

// Checks profile records in two layers. The field check tests call FirstBadProfileField directly
// on records built from Defaults(), expecting an empty string or the exact text naming one field.
// The ProfileImport tests write a file into the temporary folder, pass its path to
// TransferProfileFile, and then read the outcome from the refusals and questions gathered by the
// window and from the stored profile record. Stored records are compared as raw bytes, so a
// refused import must leave its target slot exactly as it was.
ProfileRecord Defaults()
{
    ProfileRecord record;
    FillProfileDefaults(record, 0);
    UpdateRecordSum(record);
    return record;
}

// Every key function of the menu on every key, as the assignment page puts it there.
std::vector<ProfileRecord> EveryKeyFunction()
{
    // The records are altered after Defaults() has set their sum and the sum is not renewed, yet
    // they are expected to pass: the field check takes no notice of the record sum.
    std::vector<ProfileRecord> records;
    // A std::function rather than a plain auto lambda, because the body calls itself by name for
    // submenus.
    std::function<void(const std::vector<KeyFunctionItem>&)> walk = [&](const std::vector<KeyFunctionItem>& items) {
        for (const KeyFunctionItem& item : items) {
            // Children are visited before the template test, so a submenu heading that has no
            // template of its own still contributes the functions below it.
            walk(item.children);
            if (!item.hasTemplate)
                continue;
            ProfileRecord record = Defaults();
            for (int k = 0; k < kKeySlotCount; ++k) {
                record.keySlots[k].data = item.assignment;
                // These two functions carry the index of their own key in the low bits of
                // events[0], so slot 4 gets the template word with 4 or-ed in. The same word on
                // every key would be refused.
                if (item.name == u"AssignLaunch" || item.name == u"AssignString")
                    record.keySlots[k].data.events[0] = uint16_t(item.assignment.events[0] | k);
            }
            records.push_back(record);
        }
    };
    walk(KeyFunctionMenu());
    return records;
}

TEST(ProfileFieldCheck, WhatTheProgramWritesPasses)
{
    std::vector<ProfileRecord> records = EveryKeyFunction();
    // Without this floor a walk that found nothing would leave the loop below almost empty and the
    // test would still pass.
    ASSERT_GT(records.size(), 40u);
    // The highest value of every ranged field.
    ProfileRecord highest = Defaults();
    DeviceSettings& s = highest.deviceSettings.settings;
    s.gameMode = 1;
    // All four options together must pass, while the test below expects bit 0x08 to be refused, so
    // the accepted mask is not simply the low four bits.
    s.gameOptions = kGameNoShiftTab | kGameNoAltTab | kGameNoAltF4 | kGameSwapWasd;
    s.brightness = 5;
    s.effectColour = 8;
    s.effectSpeed = 5;
    s.effectGroup = 5;
    std::memset(s.groupVariant, 2, sizeof s.groupVariant);
    s.userMode = 1;
    s.sideEffect = 11;
    s.rolloverMode = 1;
    // Colour 8 is the last one accepted; the next test puts a 9 in a single cell and expects that
    // cell to be named.
    std::memset(highest.keyColourMap.colours, 8, sizeof highest.keyColourMap.colours);
    highest.repeatDelay = 3;
    highest.repeatRate = 31;
    highest.userColour = 8;
    MacroRecord macro = DefaultMacroRecord();
    // Only the events below eventCount belong to the macro, so the count has to match the four
    // words filled in here.
    macro.data.eventCount = 4;
    macro.data.events[0] = MacroEvent::Key(0x04, false);
    // 16383 is 0x3FFF, the most that fits in the 14 bits below the delay mark 0xC000; the word
    // becomes 0xFFFF.
    macro.data.events[1] = MacroEvent::Delay(16383);
    macro.data.events[2] = MacroEvent::Key(0x04, true);
    macro.data.events[3] = MacroEvent::Mouse(1, false);
    highest.keySlots[0] = macro;
    records.push_back(highest);
    records.push_back(Defaults());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(FirstBadProfileField(records[i]), QString()) << i;
}

// Every case starts from a record that passes and spoils one thing, so the text returned must name
// exactly that field. The wording is compared in full, including the number format: gameOptions,
// recordFlags and event words appear in hexadecimal, the plain numbers in decimal.
TEST(ProfileFieldCheck, TheFirstFieldOutsideWhatTheProgramWritesIsNamed)
{
    struct Case {
        // Serves both as the expected result and as the trace label of the case.
        const char* field;
        std::function<void(ProfileRecord&)> spoil;
    };
    const Case cases[] = {
        {"deviceSettings.effectGroup = 200", [](ProfileRecord& r) { r.deviceSettings.settings.effectGroup = 200; }},
        {"deviceSettings.groupVariant[2] = 3", [](ProfileRecord& r) { r.deviceSettings.settings.groupVariant[2] = 3; }},
        {"deviceSettings.brightness = 6", [](ProfileRecord& r) { r.deviceSettings.settings.brightness = 6; }},
        {"deviceSettings.effectColour = 9", [](ProfileRecord& r) { r.deviceSettings.settings.effectColour = 9; }},
        {"deviceSettings.effectSpeed = 6", [](ProfileRecord& r) { r.deviceSettings.settings.effectSpeed = 6; }},
        {"deviceSettings.sideEffect = 12", [](ProfileRecord& r) { r.deviceSettings.settings.sideEffect = 12; }},
        {"deviceSettings.gameMode = 2", [](ProfileRecord& r) { r.deviceSettings.settings.gameMode = 2; }},
        {"deviceSettings.gameOptions = 0x8", [](ProfileRecord& r) { r.deviceSettings.settings.gameOptions = 0x08; }},
        {"deviceSettings.userMode = 7", [](ProfileRecord& r) { r.deviceSettings.settings.userMode = 7; }},
        {"deviceSettings.userMapIndex = 1", [](ProfileRecord& r) { r.deviceSettings.settings.userMapIndex = 1; }},
        {"deviceSettings.rolloverMode = 2", [](ProfileRecord& r) { r.deviceSettings.settings.rolloverMode = 2; }},
        {"keyColourMap[7] = 9", [](ProfileRecord& r) { r.keyColourMap.colours[7] = 9; }},
        {"repeatDelay = 4", [](ProfileRecord& r) { r.repeatDelay = 4; }},
        {"repeatRate = -1", [](ProfileRecord& r) { r.repeatRate = -1; }},
        {"userColour = 9", [](ProfileRecord& r) { r.userColour = 9; }},
        {"keySlots[4].data.kind = 10 (no such key function)", [](ProfileRecord& r) { r.keySlots[4].data.kind = 10; }},
        {"keySlots[4].data.kind = 5 (no such key function)",
         [](ProfileRecord& r) {
             // The kind stays that of Mute and only the event word changes, yet the message names
             // kind 5. Kind and event words have to match a menu function together; a known kind
             // alone is not enough.
             r.keySlots[4].data = FindMenuItem(QStringLiteral("Mute"))->assignment;
             r.keySlots[4].data.events[0] = 0x1234;
         }},
        {"keySlots[1].data.events[0] & 0x3F = 5",
         [](ProfileRecord& r) {
             r.keySlots[1].data = FindMenuItem(QStringLiteral("AssignLaunch"))->assignment;
             // Slot 1 may carry only its own index, 1, in the low six bits of events[0]. With 5
             // there the key would use the launch path of another slot, so the message shows the
             // masked value.
             r.keySlots[1].data.events[0] |= 5; // would start G6's program
         }},
        {"keySlots[2].data.events[1] = 0x8004",
         [](ProfileRecord& r) {
             r.keySlots[2].data = MacroTemplate();
             r.keySlots[2].data.eventCount = 2;
             // A valid first event makes the check go on to events[1], which proves that it looks
             // beyond the first word.
             r.keySlots[2].data.events[0] = MacroEvent::Key(0x04, false);
             // The top two bits of 0x8004 are 10, whereas a press has 00, a release 01 and a delay
             // 11.
             r.keySlots[2].data.events[1] = 0x8004; // no such action
         }},
        {"keySlots[2].data.events[0] = 0x0fff",
         [](ProfileRecord& r) {
             r.keySlots[2].data = MacroTemplate();
             r.keySlots[2].data.eventCount = 1;
             // The top bits are those of a press, as in 0x0004, so it is the key code alone that
             // fails.
             r.keySlots[2].data.events[0] = 0x0FFF; // no such key
         }},
        {"keySlots[6].data.eventCount = 200", [](ProfileRecord& r) { r.keySlots[6].data.eventCount = 200; }},
        {"keySlots[0].fixedDelay = 20000", [](ProfileRecord& r) { r.keySlots[0].fixedDelay = 20000; }},
        {"keySlots[0].repeatTimes = 2", [](ProfileRecord& r) { r.keySlots[0].repeatTimes = 2; }},
        {"keySlots[3].recordFlags = 0x80", [](ProfileRecord& r) { r.keySlots[3].recordFlags = 0x80; }},
        {"profileName = (not terminated)",
         [](ProfileRecord& r) { std::memset(r.profileName.bytes, 'A', sizeof r.profileName.bytes); }},
        {"launchPaths[3] = (not terminated)",
         [](ProfileRecord& r) { std::memset(r.launchPaths[3].bytes, 'A', sizeof r.launchPaths[3].bytes); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A new record for each case, because only the first bad field is reported and damage left
        // from an earlier case could hide the one under test.
        ProfileRecord record = Defaults();
        c.spoil(record);
        EXPECT_EQ(FirstBadProfileField(record).toStdString(), c.field);
    }
}

// Adds ways to put an offered file on disk and to take a snapshot of a stored record, so that
// tests can compare it before and after an import.
class ProfileImport : public Device5172Test {
protected:
    // Takes the record by value, so renewing the sum does not touch the caller's copy.
    QString WriteProfile(ProfileRecord record, const QString& name = QStringLiteral("offered.VX70LUM"))
    {
        // With a fitting sum the file gets past the damage test, and the outcome depends on the
        // field values alone.
        UpdateRecordSum(record); // anyone can do that
        const QString path = dir.path() + '/' + name;
        EXPECT_TRUE(WriteFileAtomic(path, &record, sizeof record));
        return path;
    }
    // Writes the bytes as given, with no sum added, for files that are not valid records. The name
    // is fixed, so each call replaces the file of the call before.
    QString WriteBytes(const QByteArray& bytes)
    {
        const QString path = dir.path() + "/offered.VX70LUM";
        EXPECT_TRUE(WriteFileAtomic(path, bytes));
        return path;
    }
    QByteArray RecordBytes(int index) const
    {
        // QByteArray copies the bytes here, so the snapshot keeps the old content when the record
        // is changed later.
        return QByteArray(reinterpret_cast<const char*>(&profiles().records[size_t(index)]), sizeof(ProfileRecord));
    }
};

TEST_F(ProfileImport, ACraftedProfileWithAFittingSumIsRefusedByItsFirstBadField)
{
    Attach();
    ProfileRecord crafted = Defaults();
    crafted.deviceSettings.settings.effectGroup = 200;
    // The block sum lies inside the record, so it must be right before WriteProfile computes the
    // record sum over it. With both fitting, only the value 200 is left to object to.
    UpdateBlockSum(crafted.deviceSettings);
    const QByteArray before = RecordBytes(0);
    // A copy of the emulated keyboard's memory, compared at the end to show that a refused import
    // sends it no change.
    const EmulatorMemory keyboardBefore = emulator.Memory();

    EXPECT_FALSE(device->TransferProfileFile(true, 0, WriteProfile(crafted)));
    // ASSERT rather than EXPECT, since the next lines read refusals[0] and would run past the end
    // of an empty list.
    ASSERT_EQ(window.refusals.size(), 1u);
    EXPECT_EQ(window.refusals[0].first, FileRefusal::BadValue);
    EXPECT_EQ(window.refusals[0].second, QStringLiteral("deviceSettings.effectGroup = 200"));
    EXPECT_EQ(RecordBytes(0), before);
    EXPECT_TRUE(emulator.Memory() == keyboardBefore);
}

TEST_F(ProfileImport, EveryRefusedFileSaysWhy)
{
    const QByteArray valid = [] {
        ProfileRecord record = Defaults();
        return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
    }();
    // The right size but a wrong sum. Its field values are out of range as well (brightness would
    // be 0x5A, or 90), yet Damaged is expected, so the sum is judged before the fields.
    QByteArray garbage(valid.size(), '\x5A');
    struct Case {
        const char* what;
        QByteArray bytes;
        FileRefusal refusal;
    } cases[] = {
        {"empty", QByteArray(), FileRefusal::Empty},
        {"cut short", valid.left(1000), FileRefusal::WrongSize},
        {"too long", valid + QByteArray(1, 'x'), FileRefusal::WrongSize},
        {"oversized", QByteArray(1 << 20, 'x'), FileRefusal::WrongSize},
        {"garbage of the right size", garbage, FileRefusal::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the single refusal counted below belongs to this file and not
        // to an earlier one.
        window.refusals.clear();
        const QByteArray before = RecordBytes(1);
        EXPECT_FALSE(device->TransferProfileFile(true, 1, WriteBytes(c.bytes)));
        ASSERT_EQ(window.refusals.size(), 1u);
        EXPECT_EQ(window.refusals[0].first, c.refusal);
        EXPECT_EQ(RecordBytes(1), before);
    }
    window.refusals.clear();
    // A file that cannot be opened is told apart from one that opens but holds nothing, which is
    // refused as Empty above.
    EXPECT_FALSE(device->TransferProfileFile(true, 1, dir.path() + "/missing.VX70LUM"));
    ASSERT_EQ(window.refusals.size(), 1u);
    EXPECT_EQ(window.refusals[0].first, FileRefusal::Unreadable);
}

TEST_F(ProfileImport, KeysThatStartProgramsOrTypeTextsAreListedAndAgreedToFirst)
{
    ProfileRecord offered = Defaults();
    offered.keySlots[1].data = FindMenuItem(QStringLiteral("AssignLaunch"))->assignment;
    // The index in the word has to equal the slot number, or the field check would refuse the file
    // before any question is asked.
    offered.keySlots[1].data.events[0] |= 1;
    offered.launchPaths[1].SetText(QStringLiteral("/usr/bin/xterm"));
    offered.keySlots[4].data = FindMenuItem(QStringLiteral("AssignString"))->assignment;
    offered.keySlots[4].data.events[0] |= 4;
    offered.sendTexts[4].SetText(QStringLiteral("rm -rf ~\n"));
    offered.launchPaths[7].SetText(QStringLiteral("/bin/unused")); // its key does something else
    offered.profileName.SetText(QStringLiteral("Offered"), kProfileNameUnits);
    const QString path = WriteProfile(offered);

    // Declining comes first on purpose: after an accepted import record 2 would already hold the
    // offered profile, and a declined import that stored it anyway would go unnoticed.
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "agreed" : "declined");
        window.importActionQuestions.clear();
        window.takeImportActions = agree;
        const QByteArray before = RecordBytes(2);
        // The result follows the user's answer: false when declined, true when agreed.
        EXPECT_EQ(device->TransferProfileFile(true, 2, path), agree);
        ASSERT_EQ(window.importActionQuestions.size(), 1u);
        const auto& actions = window.importActionQuestions[0];
        // Only two actions, although three texts are filled in: a path counts only if the key of
        // the same index has the launch function.
        ASSERT_EQ(actions.size(), 2u);
        // Keys are reported as slot indexes counted from 0, in slot order.
        EXPECT_EQ(actions[0].key, 1);
        EXPECT_TRUE(actions[0].launch);
        EXPECT_EQ(actions[0].text, QStringLiteral("/usr/bin/xterm"));
        EXPECT_EQ(actions[1].key, 4);
        EXPECT_FALSE(actions[1].launch);
        EXPECT_EQ(actions[1].text, QStringLiteral("rm -rf ~\n"));
        if (agree) {
            EXPECT_EQ(profiles().records[2].profileName.Text(), QStringLiteral("Offered"));
        } else {
            EXPECT_EQ(RecordBytes(2), before);
        }
    }
    // Saying no to the question is the user's own choice, so it must not be reported as a refused
    // file.
    EXPECT_TRUE(window.refusals.empty());
}

TEST_F(ProfileImport, AProfileWithoutSuchKeysIsTakenWithoutAQuestion)
{
    ProfileRecord offered = Defaults();
    offered.profileName.SetText(QStringLiteral("Plain"), kProfileNameUnits);
    offered.deviceSettings.settings.effectGroup = 2;
    // No question may come up here: the window's answer is not set in this test, and the import
    // must succeed without it.
    EXPECT_TRUE(device->TransferProfileFile(true, 3, WriteProfile(offered)));
    EXPECT_TRUE(window.importActionQuestions.empty());
    EXPECT_TRUE(window.refusals.empty());
    EXPECT_EQ(profiles().records[3].profileName.Text(), QStringLiteral("Plain"));
    EXPECT_EQ(profiles().records[3].deviceSettings.settings.effectGroup, 2);
}

} // namespace
