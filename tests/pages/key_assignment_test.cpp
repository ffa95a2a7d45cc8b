// Key slots: standard assignments, texts cut to their field, and the caption
// each kind of slot shows.
#include "dialogs/FormEdit.h"
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileRecord.h"
#include "pages/KeyAssignment.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {
// A record with no names, paths or texts, and with each slot set to "Button off". A test then
// fills in just the slots it is about.
ProfileRecord Blank()
{
    ProfileRecord record;
    std::memset(&record, 0, sizeof record);
    for (MacroRecord& slot : record.keySlots)
        slot.data = KeyDisabledTemplate();
    return record;
}
} // namespace

TEST(KeyAssignment, StandardItemReplacesOnlyTheAssignmentData)
{
    ProfileRecord record = Blank();
    record.keySlots[4].name.SetText(u"Kept");
    const KeyFunctionItem* item = FindMenuItem("Copy");
    ASSERT_TRUE(item);
    ASSERT_TRUE(AssignSlot(*item, 4, &record));
    // The assignment is compared byte for byte, and the slot's name, which lies outside that data,
    // must come through unchanged.
    EXPECT_EQ(std::memcmp(&record.keySlots[4].data, &item->assignment, sizeof(AssignmentData)), 0);
    EXPECT_EQ(record.keySlots[4].name.Text(), "Kept");
    EXPECT_EQ(SlotCaption(&record, 4), GetText(TextId::Copy));
    // No slot, no change.
    EXPECT_FALSE(AssignSlot(*item, 10, &record));
    // A null record is refused with false as well, even though slot 0 would be valid.
    EXPECT_FALSE(AssignSlot(*item, 0, nullptr));
}

TEST(KeyAssignment, TextsLongerThan520UnitsAreCut)
{
    ProfileRecord record = Blank();
    record.SetLaunchPath(1, QString(600, u'x'));
    // 600 units are cut to 520. The unit after them still reads 0, so the text stays terminated at
    // its full length.
    EXPECT_EQ(record.launchPaths[1].Length(), 520u);
    EXPECT_EQ(record.launchPaths[1].At(520), 0);
    // A shorter text later clears the rest of the old one.
    record.SetLaunchPath(1, QStringLiteral("/usr/bin/abc"));
    // The new text has 12 units where 520 stood before. Any of the old ones left behind it would
    // show up here.
    EXPECT_EQ(record.launchPaths[1].Text(), "/usr/bin/abc");
}

TEST(KeyAssignment, CaptionsByKind)
{
    ProfileRecord record = Blank();
    // These are copies of the items' data. Two slots below get the same copy, so their captions
    // can differ only through the path or text stored for each slot.
    const auto launch = FindMenuItem("AssignLaunch")->assignment;
    const auto text = FindMenuItem("AssignString")->assignment;
    record.keySlots[0].data = launch;
    // The caption leaves out the folders: "/opt/games/start.sh" shows as "start.sh".
    record.SetLaunchPath(0, QStringLiteral("/opt/games/start.sh"));
    record.keySlots[1].data = launch; // no path stored
    // Without a path there is no file name to show, so the caption falls back to the menu item's
    // own text. Slot 3 does the same for a missing send text.
    record.keySlots[2].data = text;
    record.SetSendText(2, QStringLiteral("gg wp"));
    record.keySlots[3].data = text;
    record.keySlots[4].data = FindMenuItem("NextTrack")->assignment;
    // Key 5 keeps "Button off".
    struct Case {
        int key;
        QString caption;
    } cases[] = {
        {0, "start.sh"}, {1, GetText(TextId::LaunchProgram)}, {2, "gg wp"}, {3, GetText(TextId::AssignString)}, {4, GetText(TextId::NextTrack)}, {5, GetText(TextId::ButtonOff)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotCaption(&record, c.key), c.caption) << c.key;
    // An index past the slots gives an empty caption.
    EXPECT_TRUE(SlotCaption(&record, 10).isEmpty());
}

TEST(KeyAssignment, TextDialogsShowTheItemAsTitleAndTheirHintsInPlace)
{
    // The dialogs need the skins to build their pages. The folders are shared by the whole
    // process, so they are emptied again at the end for the tests that follow.
    SetProgramFolders(QString(), QStringLiteral(VX_BIN_DIR "/skins/"), QString());
    struct Case {
        const char* item;
        TextId hint;
    } cases[] = {{"AssignLaunch", TextId::EnterOrSelectProgram}, {"AssignString", TextId::EnterString}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const KeyFunctionItem* item = FindMenuItem(QString::fromLatin1(c.item));
        ASSERT_TRUE(item);
        QStringList shown;
        // The hook gets the open form, reads its captions and closes it, so AssignSlot returns
        // without a user.
        SetFormEditTestHook([&shown](TFormEdit* f) {
            for (const char* name : {"Caption Title", "Hint Caption", "Hint1 Caption"}) {
                const TSkinButton* b = FindButton(f->page(), QString::fromLatin1(name));
                // Each name adds two entries, the caption and whether it was cut. A missing
                // element adds an empty caption, which then fails the comparison below.
                shown << (b ? b->caption : QString()) << (b && b->truncated ? "cut" : "whole");
            }
            // Closing with 2 does not confirm the dialog, so AssignSlot must return false.
            f->done(2);
        });
        ProfileRecord record = Blank();
        EXPECT_FALSE(AssignSlot(*item, 0, &record));
        // The hook holds a reference to shown, which ends with this pass of the loop, so it must
        // be removed before then.
        SetFormEditTestHook(nullptr);
        EXPECT_EQ(shown, (QStringList{GetText(item->captionText), "whole", GetText(c.hint), "whole", GetText(TextId::SetupNeededNote), "whole"}));
    }
    SetProgramFolders(QString(), QString(), QString());
}
