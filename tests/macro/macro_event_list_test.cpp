// The event list model: filling from a record, writing back, and the edit
// commands (delete, move, insert and edit delays).
#include "macro/MacroEventList.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Exercises the macro list through plain event words: a vector becomes assignment data, Show turns
// that into entries, and the edit commands work on the selection and the focused row. WordsOf and
// SelectionOf read the state back, so content and selection can be compared as vectors. Most edit
// tests start from ten delays of 1 to 10 ms, where the length of a delay tells which row it came
// from. The event count is stored in a byte, so the vectors must stay short.
AssignmentData MacroOf(const std::vector<uint16_t>& words)
{
    AssignmentData data = MacroTemplate();
    data.eventCount = static_cast<uint8_t>(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        data.events[i] = words[i];
    return data;
}

std::vector<uint16_t> WordsOf(const MacroEventList& list)
{
    std::vector<uint16_t> words;
    for (const MacroListEntry& e : list.Entries())
        words.push_back(e.Word());
    return words;
}

// Rows come out in ascending order, whatever order they were selected in.
std::vector<int> SelectionOf(const MacroEventList& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsSelected(i))
            rows.push_back(i);
    return rows;
}

// Ten delays of 1..10 ms.
MacroEventList TenDelays()
{
    MacroEventList list;
    std::vector<uint16_t> words;
    // The delay of i ms lands at row i - 1, so row 3 holds 4 ms.
    for (int i = 1; i <= 10; ++i)
        words.push_back(MacroEvent::Delay(i));
    list.Show(MacroOf(words));
    return list;
}

void Select(MacroEventList& list, std::initializer_list<int> rows, int focus)
{
    // Row -1 matches no entry and so clears the selection; the rows wanted are then added one at a
    // time.
    list.SelectOnly(-1);
    for (int r : rows)
        list.SetSelected(r, true);
    list.SetFocus(focus);
}

} // namespace

TEST(MacroEventList, ShowMakesEntriesAndDropsWordsWithoutOne)
{
    MacroEventList list;
    // The top two bits give the action: 00 press, 01 release, 11 delay, so 0xC014 is a delay of
    // 0x14 = 20 ms. The words 0x2003, 0x00FF and 0x8004 have no entry, which leaves 7 of the 10.
    list.Show(MacroOf({0x0004, 0x4004, 0xC014, 0x2001, 0x6010, 0x2003, 0x00FF, 0x8004, 0x10E9, 0x50E9}));
    struct Expect {
        const char* text;
        int kind;
    };
    const Expect expected[] = {{"A", kEntryKeyPress},     {"A", kEntryKeyRelease},      {"20 ms", kEntryDelay},
                               {"Left", kEntryMousePress}, {"Forward", kEntryMouseRelease}, {"Volume+", kEntryKeyPress},
                               {"Volume+", kEntryKeyRelease}};
    ASSERT_EQ(list.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(list.At(i).text, QString::fromLatin1(expected[i].text)) << i;
        EXPECT_EQ(list.At(i).Kind(), expected[i].kind) << i;
    }

    // Written back, the dropped words are gone.
    AssignmentData data = MacroOf({});
    ASSERT_TRUE(list.WriteEvents(data));
    EXPECT_EQ(data.eventCount, 7);
    // This word was at index 8 in the input; the three dropped words stood before it, so it is now
    // at index 5.
    EXPECT_EQ(data.events[5], 0x10E9);

    AssignmentData combo = MacroOf({0x0004});
    // A combo key is not a macro, so its event is not listed, and the seven entries shown before
    // must be gone too.
    combo.kind = kKindComboKey;
    list.Show(combo);
    EXPECT_EQ(list.Count(), 0);
}

// The selected rows move as one, by a single step, and the focus goes with them. If any selected
// row is already at the edge in that direction, or there is no focus, nothing moves at all.
TEST(MacroEventList, MovingABlock)
{
    struct Case {
        const char* what;
        std::initializer_list<int> selected;
        int focus, direction;
        bool moves;
        std::vector<int> selectionAfter;
        int focusAfter;
    };
    const Case cases[] = {
        {"3-5 down", {3, 4, 5}, 4, +1, true, {4, 5, 6}, 5},
        {"3-5 up", {3, 4, 5}, 3, -1, true, {2, 3, 4}, 2},
        {"first entry blocks moving up", {0, 5}, 5, -1, false, {0, 5}, 5},
        {"last entry blocks moving down", {2, 9}, 2, +1, false, {2, 9}, 2},
        {"no focus", {3}, -1, +1, false, {3}, -1},
        {"gapped selection moves together", {1, 3}, 3, +1, true, {2, 4}, 4},
    };
    for (const Case& c : cases) {
        MacroEventList list = TenDelays();
        Select(list, c.selected, c.focus);
        const std::vector<uint16_t> before = WordsOf(list);
        EXPECT_EQ(list.MoveSelected(c.direction), c.moves) << c.what;
        EXPECT_EQ(SelectionOf(list), c.selectionAfter) << c.what;
        EXPECT_EQ(list.Focus(), c.focusAfter) << c.what;
        // A blocked move must not shift even the rows that had room, such as row 5 in the
        // selection {0, 5}.
        if (!c.moves) {
            EXPECT_EQ(WordsOf(list), before) << c.what;
        }
    }
    MacroEventList list = TenDelays();
    Select(list, {3, 4, 5}, 4);
    list.MoveSelected(+1);
    // The delays of 4, 5 and 6 ms now sit at rows 4..6, the 7 ms one at row 3.
    EXPECT_EQ(WordsOf(list)[3], MacroEvent::Delay(7));
    EXPECT_EQ(WordsOf(list)[4], MacroEvent::Delay(4));
}

TEST(MacroEventList, MovingScrollsTheBlockIntoView)
{
    MacroEventList list = TenDelays();
    // With four visible rows and top row 0, rows 0 to 3 are in view.
    list.SetVisibleRows(4);
    list.SetTopRow(0);
    Select(list, {3}, 3);
    list.MoveSelected(+1); // row 4 is just below the view
    // Moving down puts the moved row at the top of the view.
    EXPECT_EQ(list.TopRow(), 4);
    list.SetTopRow(5);
    Select(list, {5}, 5);
    list.MoveSelected(-1); // row 4 is above the view
    // Moving up puts it at the bottom instead: rows 1 to 4 are shown, so the top row is 4 - 4 + 1
    // = 1.
    EXPECT_EQ(list.TopRow(), 1);
}

TEST(MacroEventList, DeletingSelectsTheEntryThatTookThePlace)
{
    MacroEventList list = TenDelays();
    Select(list, {2, 3, 7}, 3);
    list.DeleteSelected();
    EXPECT_EQ(list.Count(), 7);
    // Rows 2 and 3 are gone, so the old row 4, the 5 ms delay, is the first one left after the
    // focused row and now sits at row 2.
    EXPECT_EQ(list.Focus(), 2);
    EXPECT_EQ(SelectionOf(list), std::vector<int>{2});
    EXPECT_EQ(list.At(2).Word(), MacroEvent::Delay(5));

    Select(list, {5, 6}, 6);
    list.DeleteSelected();
    // Nothing follows the deleted rows, so the focus falls back to the end of the five remaining
    // entries.
    EXPECT_EQ(list.Focus(), 4); // the new last entry
    Select(list, {0, 1, 2, 3, 4}, 0);
    list.DeleteSelected();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Focus(), -1);
    EXPECT_EQ(list.SelectedCount(), 0);
}

TEST(MacroEventList, InsertingDelays)
{
    MacroEventList list = TenDelays();
    Select(list, {9}, 9);
    // The argument true inserts after the selected row and false before it; the result is the row
    // of the new entry, which gets 20 ms.
    EXPECT_EQ(list.InsertDelay(true), 10); // after the last entry appends
    EXPECT_EQ(list.At(10).Word(), MacroEvent::Delay(20));
    Select(list, {0}, 0);
    EXPECT_EQ(list.InsertDelay(false), 0);
    EXPECT_EQ(list.At(1).Word(), MacroEvent::Delay(1));
    // The selection stays on row 0, which now holds the new delay and no longer the 1 ms one.
    EXPECT_EQ(SelectionOf(list), std::vector<int>{0});
    Select(list, {0, 1}, 0);
    EXPECT_EQ(list.InsertDelay(false), -1); // needs exactly one selected entry

    MacroEventList full;
    for (int i = 0; i < 125; ++i)
        ASSERT_TRUE(full.Insert(-1, DelayEntry(1)));
    // A macro holds at most 125 events. Once it is full, appending with -1, inserting at a row and
    // InsertDelay must all fail and leave the count alone.
    EXPECT_FALSE(full.Insert(-1, DelayEntry(1)));
    EXPECT_FALSE(full.Insert(0, DelayEntry(1)));
    Select(full, {5}, 5);
    EXPECT_EQ(full.InsertDelay(true), -1);
    EXPECT_EQ(full.Count(), 125);
}

TEST(MacroEventList, DelayEditTexts)
{
    // The number at the start of the text counts and whatever follows is ignored. It is limited to
    // 1..16383, so 0 becomes 1 and 20000 becomes 16383. Text without a number, or with one too
    // large to read, gives 10 and not the upper limit.
    const std::pair<const char*, int> cases[] = {
        {"250", 250}, {"250 ms", 250}, {" 75ms junk", 75}, {"abc", 10}, {"", 10}, {"0", 1},
        {"-5", 1},    {"20000", 16383}, {"99999999999999999999", 10}, {"16383", 16383},
    };
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(DelayFromText(QString::fromLatin1(text)), ms) << text;

    MacroEventList list = TenDelays();
    list.SetDelay(2, DelayFromText(QStringLiteral("250")));
    // 250 is 0xFA, and with the delay mark 0xC000 the word is 0xC0FA; the displayed text has to
    // change along with it.
    EXPECT_EQ(list.At(2).Word(), 0xC0FA);
    EXPECT_EQ(list.At(2).text, QStringLiteral("250 ms"));
}
