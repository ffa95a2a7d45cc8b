// The record's named edits keep its sums right, and each edit of the five
// records is announced once: first to those who show it, then to those who
// preview it.
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileEdits.h"
#include "keyboard/ProfileRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {
// Tests edits at two levels: the setters of a single profile record, and ProfileEdits, which
// applies them to one of five records and tells its followers. DefaultRecord supplies a record
// with correct sums, and SumsHold checks after an edit that the inner blocks and the whole record
// still agree with theirs. The ProfileEdits test writes each announcement into one list of
// strings, so that the list shows order, number and content at once. Edits that are refused must
// leave both the bytes and that list untouched.
std::unique_ptr<ProfileRecord> DefaultRecord()
{
    auto record = std::make_unique<ProfileRecord>();
    FillProfileDefaults(*record, 0);
    UpdateRecordSum(*record);
    return record;
}

bool SumsHold(const ProfileRecord& r)
{
    bool slotSums = true;
    // Each key slot image carries its own sum; the result is accumulated, so one bad image is
    // enough to fail.
    for (const SlotImage& image : r.slotImages)
        slotSums &= HasValidBlockSum(image);
    // The record's sum has to be renewed after the sums inside it, or it would no longer fit the
    // bytes it covers.
    return HasValidBlockSum(r.deviceSettings) && HasValidBlockSum(r.keyColourMap) && slotSums && HasValidRecordSum(r);
}
} // namespace

// Some rows also pin a rule beyond the plain value: a colour of 9 given to key 21 reads back as 0,
// while 4 on key 20 is kept.
TEST(ProfileRecordEdits, EachEditChangesItsFieldAndKeepsTheSums)
{
    AssignmentData mute = FindMenuItem("Mute")->assignment;
    MacroRecord macro = DefaultMacroRecord();
    macro.name.SetText(u"Burst");
    // The edit and its check are separate functions, so the loop can test the sums the same way
    // for each row.
    struct Case {
        const char* name;
        std::function<void(ProfileRecord&)> edit;
        std::function<bool(const ProfileRecord&)> changed;
    } cases[] = {
        {"effect", [](ProfileRecord& r) { r.SetUserMode(true); r.SetEffect(4, 2); },
         [](const ProfileRecord& r) {
             // User mode was switched on just before, so the 0 shows that choosing an effect
             // leaves it. The variant is stored per group: variant 2 lands in entry 4, the chosen
             // group.
             const DeviceSettings& s = r.deviceSettings.settings;
             return s.effectGroup == 4 && s.groupVariant[4] == 2 && s.userMode == 0;
         }},
        {"side effect", [](ProfileRecord& r) { r.SetSideEffect(9); },
         [](const ProfileRecord& r) { return r.deviceSettings.settings.sideEffect == 9; }},
        {"effect colour", [](ProfileRecord& r) { r.SetEffectColour(3); },
         [](const ProfileRecord& r) { return r.deviceSettings.settings.effectColour == 3; }},
        {"brightness", [](ProfileRecord& r) { r.deviceSettings.settings.lightingTouched = 0; r.SetBrightness(2); },
         [](const ProfileRecord& r) {
             // The flag was cleared by a direct write, so a 1 can only come from the setter. That
             // write also made the block sum stale, which the setter has to put right.
             return r.deviceSettings.settings.brightness == 2 && r.deviceSettings.settings.lightingTouched == 1;
         }},
        {"speed", [](ProfileRecord& r) { r.deviceSettings.settings.lightingTouched = 0; r.SetEffectSpeed(4); },
         [](const ProfileRecord& r) {
             return r.deviceSettings.settings.effectSpeed == 4 && r.deviceSettings.settings.lightingTouched == 1;
         }},
        {"rollover", [](ProfileRecord& r) { r.SetRolloverMode(false); },
         [](const ProfileRecord& r) { return r.deviceSettings.settings.rolloverMode == 0; }},
        {"game mode and option", [](ProfileRecord& r) { r.SetGameMode(true); r.SetGameOption(kGameSwapWasd, true); r.SetGameOption(kGameNoAltF4, false); },
         [](const ProfileRecord& r) {
             // Comparing the whole option value shows that each call changes just its own bit:
             // swap is set, the Alt+F4 bit is cleared, and no other bit remains.
             return r.deviceSettings.settings.gameMode == 1 && r.deviceSettings.settings.gameOptions == kGameSwapWasd;
         }},
        {"keyboard's settings", [](ProfileRecord& r) { DeviceSettings s = r.deviceSettings.settings; s.brightness = 1; r.TakeSettings(s); },
         [](const ProfileRecord& r) { return r.deviceSettings.settings.brightness == 1; }},
        {"key colour", [](ProfileRecord& r) { r.SetKeyColour(20, 4); r.SetKeyColour(21, 9); },
         [](const ProfileRecord& r) { return r.KeyColour(20) == 4 && r.KeyColour(21) == 0; }},
        {"paint colour", [](ProfileRecord& r) { r.SetPaintColour(6); }, [](const ProfileRecord& r) { return r.userColour == 6; }},
        {"repeat", [](ProfileRecord& r) { r.SetRepeatDelay(3); r.SetRepeatRate(7); },
         [](const ProfileRecord& r) { return r.repeatDelay == 3 && r.repeatRate == 7; }},
        {"key assignment", [&](ProfileRecord& r) { r.SetKeyAssignment(3, mute); },
         [&](const ProfileRecord& r) {
             // A key's function is held twice, in the slot record and in the slot image; an edit
             // must write both, or the two would disagree about the key.
             return std::memcmp(&r.keySlots[3].data, &mute, sizeof mute) == 0
                 && std::memcmp(&r.slotImages[3].data, &mute, sizeof mute) == 0;
         }},
        {"key slot", [&](ProfileRecord& r) { r.SetKeySlot(9, macro); },
         [&](const ProfileRecord& r) {
             // Only the macro's data goes into the image; the name stays in the slot record.
             return r.keySlots[9].name.Text() == "Burst"
                 && std::memcmp(&r.slotImages[9].data, &macro.data, sizeof macro.data) == 0;
         }},
        {"launch path and text", [](ProfileRecord& r) { r.SetLaunchPath(0, QString(600, u'x')); r.SetSendText(1, u"gg"); },
         [](const ProfileRecord& r) {
             // The 600 characters given are cut to the entry's capacity instead of running into
             // the next field.
             return r.launchPaths[0].Length() == size_t(kPathUnits) && r.sendTexts[1].Text() == "gg";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each row keeps an earlier edit from hiding a setter that does
        // nothing.
        auto record = DefaultRecord();
        c.edit(*record);
        EXPECT_TRUE(c.changed(*record));
        EXPECT_TRUE(SumsHold(*record));
    }
}

// The map has 8 rows of 13 columns: a code past the last column (or a
// negative one) names no entry; it must neither reach past the map nor land
// on another row's key.
TEST(ProfileRecordEdits, KeyColoursOutsideTheMapChangeNothing)
{
    auto record = DefaultRecord();
    auto before = std::make_unique<ProfileRecord>(*record);
    // Eight rows of 13 make 104 entries, so 13 * 8 = 104 is the first code beyond the map.
    for (int code : {-1, 13 * 8, 0xF7, 0xFD, 1000}) {
        record->SetKeyColour(code, 5);
        // Reading such a code gives 0 instead of touching memory outside the map.
        EXPECT_EQ(record->KeyColour(code), 0) << code;
    }
    // Slot 10 and path -1 are just outside their arrays and must be ignored in the same way.
    record->SetKeySlot(10, DefaultMacroRecord());
    record->SetLaunchPath(-1, u"x");
    // The comparison spans the whole record, so a refused edit may not alter a sum either.
    EXPECT_EQ(std::memcmp(record.get(), before.get(), sizeof(ProfileRecord)), 0);
}

TEST(ProfileEditsTest, EachEditIsAnnouncedOnceToShowThenToPreview)
{
    // ProfileEdits works on these records in place, as the checks through the array show, so they
    // must outlive it.
    auto records = std::make_unique<std::array<ProfileRecord, kProfileCount>>();
    for (int i = 0; i < kProfileCount; ++i)
        FillProfileDefaults((*records)[size_t(i)], i);
    ProfileEdits edits(*records);
    std::vector<std::string> heard;
    // The previewer starts following first, as the keyboard does; it still hears last.
    edits.Follow(ProfileEdits::Stage::Preview, [&](const ProfileChange& c) {
        heard.push_back("preview " + std::to_string(c.profile) + " " + std::to_string(c.parts));
    });
    // The returned number identifies this follower and is needed later to unfollow it.
    const int shower = edits.Follow(ProfileEdits::Stage::Show, [&](const ProfileChange& c) {
        heard.push_back("show " + std::to_string(c.profile) + " " + std::to_string(c.parts));
    });

    edits.SetBrightness(2, 1);
    // The first number is the profile, the second a bit mask of the changed parts; here both
    // happen to be 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"show 2 2", "preview 2 2"}));
    EXPECT_EQ((*records)[2].deviceSettings.settings.brightness, 1);
    EXPECT_TRUE(HasValidBlockSum((*records)[2].deviceSettings));

    // Painting with nothing selected changes only the painting colour.
    heard.clear();
    edits.PaintKeys(0, 3, {}, 4);
    edits.PaintKeys(0, 3, {20, 21}, 4);
    // Painting selected keys reports 48, which is 16 for the painting colour plus 32 for the key
    // colours, in one announcement rather than two.
    EXPECT_EQ(heard, (std::vector<std::string>{"show 0 16", "preview 0 16", "show 0 48", "preview 0 48"}));
    EXPECT_EQ((*records)[0].KeyColour(21), 4);

    // A cancelled dialog changes nothing and says nothing; no profile, no edit.
    heard.clear();
    // The callback's result decides: false means cancelled. Key 10 and profile 5 are refused for
    // their index, even where the callback would return true.
    EXPECT_FALSE(edits.EditKeySlot(1, 4, [](ProfileRecord&) { return false; }));
    EXPECT_FALSE(edits.EditKeySlot(1, 10, [](ProfileRecord&) { return true; }));
    edits.SetGameMode(5, true);
    EXPECT_TRUE(heard.empty());
    ProfileChange slot;
    // Keeps the whole change, because the strings in heard do not include the key. This follower
    // stays registered, so slot has to live as long as edits are made.
    edits.Follow(ProfileEdits::Stage::Show, [&](const ProfileChange& c) { slot = c; });
    EXPECT_TRUE(edits.EditKeySlot(1, 4, [](ProfileRecord& r) {
        r.SetKeyAssignment(4, FindMenuItem("Mute")->assignment);
        return true;
    }));
    EXPECT_EQ(slot.parts, uint32_t(kPartKeySlot));
    EXPECT_EQ(slot.key, 4);

    // One who stops following while an edit is announced hears no more.
    heard.clear();
    // Joins after the shower, so the first edit reaches the shower before it is removed; the
    // second reaches only the previewer. Unfollow then runs again with a number already gone,
    // which must do no harm.
    edits.Follow(ProfileEdits::Stage::Show, [&](const ProfileChange&) { edits.Unfollow(shower); });
    edits.SetRepeatRate(0, 5);
    edits.SetRepeatRate(0, 6);
    EXPECT_EQ(heard, (std::vector<std::string>{"show 0 128", "preview 0 128", "preview 0 128"}));
}
