// The key-function menu data, template matching and the repair of slot
// images that the keyboard holds without a caption.
#include "keyboard/KeyFunctionMenu.h"
#include "texts/TextId.h"

#include <QSet>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Checks the key-function menu as a table of data, then the two functions that rely on it. Data
// and Image build expected records by hand, while Names and ForEachItem turn the menu tree into
// something that can be compared or counted. The first tests pin the order, captions and exact
// bytes of the templates, and which items a device is offered. FindTemplate is then tried with
// records that lack a caption, and RepairSlotImage with whole slot images whose sum has been
// spoiled on purpose. The last test pins positions in the key name list.
AssignmentData Data(uint8_t kind, uint8_t caption, uint8_t repeat, uint8_t count, std::vector<uint16_t> events)
{
    // Starting from zero lets a row list only its leading events. The byte comparisons further
    // down also cover the unused event words, so these must be zero rather than left unset.
    AssignmentData data{};
    data.kind = kind;
    data.caption = caption;
    data.repeatCount = repeat;
    data.eventCount = count;
    // The number of listed events is independent of eventCount. A row can say count 0 and still
    // give a first word, as the editor templates do, or claim 200 events while listing one to
    // imitate a damaged record. The list itself must fit into the events array.
    for (size_t i = 0; i < events.size(); ++i)
        data.events[i] = events[i];
    return data;
}

SlotImage Image(const AssignmentData& data)
{
    // The sum depends on the data, so it is computed after the data is in place; the 0 is only a
    // placeholder.
    SlotImage image{data, 0};
    UpdateBlockSum(image);
    return image;
}

// Takes one level of the tree only; children are not entered, so a submenu contributes just its
// own name.
QStringList Names(const std::vector<KeyFunctionItem>& items)
{
    QStringList names;
    for (const auto& item : items)
        names << item.name;
    return names;
}

// Walks depth first: an item is visited before its children, and a submenu itself is passed to fn
// as well as its leaves.
void ForEachItem(const std::vector<KeyFunctionItem>& items, const std::function<void(const KeyFunctionItem&)>& fn)
{
    for (const auto& item : items) {
        fn(item);
        ForEachItem(item.children, fn);
    }
}

const DeviceMenuCapabilities kKeyboard{}; // no mouse functions

} // namespace

// List equality is by position, so swapping two items fails just like losing one. The three
// submenus are reached by name, and a name that is not found would be dereferenced as null here.
TEST(KeyFunctionMenu, TopLevelAndSubMenuOrder)
{
    const auto& menu = KeyFunctionMenu();
    EXPECT_EQ(Names(menu),
              QStringList({"Macro", "MacroManagement", "AssignLaunch", "AssignString", "MultiMedia", "Profile", "Dpi",
                           "ReportRate", "Window", "Editor", "MouseBtnLeft", "MouseBtnRight", "MouseBtnMid",
                           "MouseBtn4B", "MouseBtn5F", "MouseBtnLDBClick", "FireButton", "MouseBtnRepeat",
                           "KeyboardRepeat", "HotKey", "ScrollUp", "ScrollDown", "TiltLeft", "TiltRight", "WindowsKey",
                           "Shift", "OpenDriver", "KeyDisabled"}));
    EXPECT_EQ(Names(FindMenuItem("Window")->children),
              QStringList({"Calculator", "Email", "Favorites", "WebForward", "WebBackward", "WebStop", "MyComputer",
                           "WebRefresh", "ACHome", "WebSearch", "Desktop", "Execute", "CloseWindow", "Max", "Min"}));
    EXPECT_EQ(Names(FindMenuItem("Editor")->children),
              QStringList({"Cut", "Copy", "Paste", "Cancel", "Repeat", "SelectAll", "Search", "New", "Save", "Open",
                           "Print"}));
    EXPECT_EQ(Names(FindMenuItem("MultiMedia")->children),
              QStringList({"MediaCenter", "PreviousTrack", "NextTrack", "PlayPause", "Stop", "Mute", "VolInc",
                           "VolDec"}));
}

TEST(KeyFunctionMenu, EveryLeafCarriesATemplateWithItsCaption)
{
    // Names are the keys that FindMenuItem searches by, so a duplicate anywhere in the tree, even
    // across submenus, would make one of the two items unreachable.
    QSet<QString> names;
    int leaves = 0;
    ForEachItem(KeyFunctionMenu(), [&](const KeyFunctionItem& item) {
        EXPECT_FALSE(names.contains(item.name)) << item.name.toStdString();
        names.insert(item.name);
        // An item either opens a submenu or carries a template, never both and never neither.
        EXPECT_EQ(item.hasTemplate, !item.IsSubMenu()) << item.name.toStdString();
        if (!item.hasTemplate)
            return;
        ++leaves;
        // Every template's caption byte is the item's caption text, except the
        // two macro items, which share the "Assign Macro" template.
        if (item.assignment.Kind() != kKindMacro) {
            EXPECT_EQ(TextId(item.assignment.caption), item.captionText) << item.name.toStdString();
        }
        // Nothing after the last event; an editor template keeps its first 0xC00A word.
        for (int i = std::max<int>(item.assignment.eventCount, 1); i < kMaxMacroEvents; ++i) {
            // With eventCount 0 the check starts at word 1 and so skips the word an editor
            // template keeps; with eventCount 9 it starts at word 9.
            EXPECT_EQ(int(item.assignment.events[i]), 0) << item.name.toStdString() << " word " << i;
        }
    });
    // The fixed total also catches a walk that visits too little, in which case the checks above
    // would pass without testing anything. It has to be changed together with the menu.
    EXPECT_EQ(leaves, 65);
}

// Rows spell out kind, caption, repeat count, event count and events instead of reading them from
// the menu, so an accidental change of the table shows up here.
TEST(KeyFunctionMenu, TemplatesFromTheAssignmentTable)
{
    struct Case {
        const char* item;
        AssignmentData expected;
    } cases[] = {
        {"MacroSelect", Data(0x08, 0x07, 1, 0, {0xC00A})},
        {"MacroManagement", Data(0x08, 0x07, 1, 0, {0xC00A})},
        {"KeyboardRepeat", Data(0x04, 0x11, 0, 0, {0xC00A})},
        {"HotKey", Data(0x03, 0x13, 0, 0, {0xC00A})},
        {"MouseBtnLDBClick", Data(0x00, 0x10, 2, 4, {0x2001, 0xC014, 0x6001, 0xC014})},
        {"ScrollDown", Data(0x00, 0x3C, 1, 1, {0x2F00})},
        {"PlayPause", Data(0x05, 0x19, 0, 1, {0x10CD})},
        {"Search", Data(0x07, 0x31, 0, 2, {0x0100, 0x0009})},
        {"Max", Data(0x07, 0x32, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B})},
        {"Min", Data(0x07, 0x33, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x0011, 0xC00A, 0x4011})},
        {"CloseWindow", Data(0x07, 0x30, 1, 5, {0x0400, 0x003D, 0xC00A, 0x403D, 0x4400})},
        {"KeyDisabled", Data(0x07, 0x4D, 1, 0, {})},
        {"AssignLaunch", Data(0x09, 0x4C, 1, 1, {0x3080})},
        {"AssignString", Data(0x09, 0x65, 1, 1, {0x30C0})},
        {"ProfileDown", Data(0x09, 0x4B, 1, 1, {0x30F3})},
    };
    for (const Case& c : cases) {
        const KeyFunctionItem* item = FindMenuItem(c.item);
        // Stops the test at an unknown name, because the next line dereferences the item.
        ASSERT_NE(item, nullptr) << c.item;
        // Compares the whole record, so words beyond eventCount count too: MacroSelect has no
        // events but must still hold 0xC00A in its first word.
        EXPECT_EQ(std::memcmp(&item->assignment, &c.expected, sizeof(AssignmentData)), 0) << c.item;
    }
    EXPECT_EQ(std::memcmp(&KeyDisabledTemplate(), &FindMenuItem("KeyDisabled")->assignment, 254), 0);
}

// Being offered is decided per item, not per submenu: Search and Copy are shown while Repeat and
// Print from the same Editor submenu are hidden. The hidden items remain in the menu data, where
// FindMenuItem and FindTemplate still find them.
TEST(KeyFunctionMenu, KeyboardMenuOffersNoMouseDpiReportRateOrShiftItems)
{
    const char* hidden[] = {"Macro", "MacroSelect", "Profile", "ProfileCycle", "Dpi", "DpiCycle", "ReportRate",
                            "ReportRateInc", "MouseBtnLeft", "MouseBtnRight", "MouseBtnMid", "MouseBtn4B",
                            "MouseBtn5F", "MouseBtnLDBClick", "FireButton", "MouseBtnRepeat", "ScrollUp", "TiltRight",
                            "WindowsKey", "Shift", "OpenDriver", "Execute", "CloseWindow", "Max", "Min", "Repeat",
                            "Print"};
    const char* shown[] = {"MacroManagement", "KeyboardRepeat", "HotKey", "MediaCenter", "VolDec", "Copy", "Search",
                           "Open", "Calculator", "Desktop", "WebSearch", "AssignLaunch", "AssignString",
                           "KeyDisabled"};
    for (const char* name : hidden)
        EXPECT_FALSE(IsMenuItemOffered(name, kKeyboard)) << name;
    for (const char* name : shown)
        EXPECT_TRUE(IsMenuItemOffered(name, kKeyboard)) << name;

    // One of the four capabilities is off, so the device items below must differ: the DPI item is
    // offered, the report rate item is not.
    const DeviceMenuCapabilities mouse{true, true, false, true};
    EXPECT_TRUE(IsMenuItemOffered("MouseBtnLeft", mouse));
    EXPECT_TRUE(IsMenuItemOffered("DpiInc", mouse));
    EXPECT_FALSE(IsMenuItemOffered("ReportRateInc", mouse));
    EXPECT_TRUE(IsMenuItemOffered("Shift", mouse));
    EXPECT_FALSE(IsMenuItemOffered("ScrollUp", mouse)); // hidden whatever the device
    // An unknown name counts as not offered; the caller needs no lookup beforehand.
    EXPECT_FALSE(IsMenuItemOffered("NoSuchItem", mouse));
}

// A match needs the same kind, repeat count, event count and events. Only bit 7 of the kind is
// dropped: 0x85 becomes 0x05 and matches, while 0x15 keeps bit 4 and does not. Macros are the
// exception, since their events are free: 0x88 becomes 0x08 and gives the first macro item
// whatever its counts.
TEST(FindTemplate, MatchesByKindCountsAndEvents)
{
    struct Case {
        const char* what;
        AssignmentData data;
        const char* expected; // null = no match
    } cases[] = {
        {"next track without caption", Data(0x05, 0, 0, 1, {0x10B5}), "NextTrack"},
        {"caption is not compared", Data(0x05, 0x99, 0, 1, {0x10E2}), "Mute"},
        {"any macro matches the first macro item", Data(0x88, 0, 3, 2, {0x0004, 0x4004}), "MacroSelect"},
        {"ctrl+c", Data(0x06, 0, 0, 2, {0x0100, 0x0006}), "Copy"},
        {"find is a windows-kind shortcut", Data(0x07, 0, 0, 2, {0x0100, 0x0009}), "Search"},
        {"minimise", Data(0x07, 0, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x0011, 0xC00A, 0x4011}),
         "Min"},
        {"hidden profile item still matches", Data(0x09, 0, 1, 1, {0x30F2}), "ProfileUp"},
        {"bit 7 is ignored", Data(0x85, 0, 0, 1, {0x10B7}), "Stop"},
        {"button off", Data(0x07, 0, 1, 0, {}), "KeyDisabled"},
        {"repeat count differs", Data(0x05, 0, 1, 1, {0x10B5}), nullptr},
        {"unknown sequence", Data(0x07, 0, 0, 3, {0x0001, 0x0002, 0x0003}), nullptr},
        {"bits 4..6 differ", Data(0x15, 0, 0, 1, {0x10B5}), nullptr},
        {"launch of slot 2", Data(0x09, 0, 1, 1, {0x3082}), nullptr},
        {"damaged event count", Data(0x05, 0, 0, 255, {0x10B5}), nullptr},
    };
    for (const Case& c : cases) {
        const KeyFunctionItem* found = FindTemplate(c.data);
        const QString expected = c.expected ? QString(c.expected) : QStringLiteral("(none)");
        // Both sides use the same text for no match, so a null result is never dereferenced and a
        // failure prints readable names.
        EXPECT_EQ(found ? found->name : QStringLiteral("(none)"), expected) << c.what;
    }
}

// Only an image with events but no caption is a candidate for repair, and macros are left out even
// then. A candidate that matches a template receives that template's caption, here 24, which is
// 0x18; one that matches nothing is replaced by the button-off template. A count of 200 cannot be
// real, as 200 two-byte events need 400 bytes and the record has 254.
TEST(RepairSlotImage, GivesCaptionsOrFallsBackToButtonOff)
{
    struct Case {
        const char* what;
        AssignmentData in;
        bool changed;
        AssignmentData out;
    } cases[] = {
        {"next track gets caption 24", Data(0x05, 0, 0, 1, {0x10B5}), true, Data(0x05, 24, 0, 1, {0x10B5})},
        {"unknown windows sequence becomes button off", Data(0x07, 0, 0, 3, {0x0001, 0x0002, 0x0003}), true,
         KeyDisabledTemplate()},
        {"macro stays as it is", Data(0x08, 0, 1, 2, {0x0004, 0x4004}), false, Data(0x08, 0, 1, 2, {0x0004, 0x4004})},
        {"caption present: untouched", Data(0x05, 0x30, 0, 1, {0x0001}), false, Data(0x05, 0x30, 0, 1, {0x0001})},
        {"no events: untouched", Data(0x07, 0, 0, 0, {0x1234}), false, Data(0x07, 0, 0, 0, {0x1234})},
        {"damaged count becomes button off", Data(0x05, 0, 0, 200, {0x10B5}), true, KeyDisabledTemplate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotImage image = Image(c.in);
        image.blockSum ^= 0x5555; // repair renews a sum only when it changes the image
        const uint16_t staleSum = image.blockSum;
        EXPECT_EQ(RepairSlotImage(image), c.changed);
        // The 254 bytes are the assignment without the sum behind it, which is checked separately
        // below.
        EXPECT_EQ(std::memcmp(&image.data, &c.out, 254), 0);
        if (c.changed) {
            // The sum was spoiled before the call, so it can be valid now only if the repair
            // computed it again.
            EXPECT_TRUE(HasValidBlockSum(image));
        } else {
            EXPECT_EQ(image.blockSum, staleSum);
        }
    }
}

TEST(KeyList, NamesAndPositions)
{
    // If the table had fewer names than its declared size, the remaining entries would be null
    // pointers.
    for (int i = 0; i < kKeyListSize; ++i)
        ASSERT_NE(kKeyList[i], nullptr) << i;
    // Keys are identified by their index, so one name inserted or removed shifts every later key.
    // The samples bracket runs: 17 to 26 are the ten digit keys, 112 to 121 the ten G keys.
    EXPECT_STREQ(kKeyList[0], "KEY_ESC");
    EXPECT_STREQ(kKeyList[12], "KEY_F12");
    EXPECT_STREQ(kKeyList[17], "KEY_1");
    EXPECT_STREQ(kKeyList[26], "KEY_0");
    EXPECT_STREQ(kKeyList[70], "KEY_ENTER");
    EXPECT_STREQ(kKeyList[112], "KEY_G1");
    EXPECT_STREQ(kKeyList[121], "KEY_G10");
    EXPECT_STREQ(kKeyList[125], "KEY_NEXT_TRACK");
    QSet<QString> unique;
    for (const char* name : kKeyList)
        unique.insert(name);
    // A name listed twice would make the set smaller than the table.
    EXPECT_EQ(unique.size(), kKeyListSize);
    EXPECT_EQ(kPictureExtraElements.size(), 22u);
}
