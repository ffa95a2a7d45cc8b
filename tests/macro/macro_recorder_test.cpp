// Recording keystrokes into the event list: delays, the fixed delay, held
// keys, keys without release, the 125-entry limit and insertion in place.
#include "macro/MacroRecorder.h"
#include "util/KeyTable.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Scan 0xF2, fed with the extended flag in the tests, is the key for which the recorder writes a
// release by itself.
constexpr int kScanA = 0x1E, kScanB = 0x30, kScanKana = 0x72 + 0x80;

TapKeystroke Down(int scan, uint32_t time, int flags = 0) { return {scan, flags, time}; }
TapKeystroke Up(int scan, uint32_t time, int flags = 0) { return {scan, flags | kKeyFlagUp, time}; }

// Passes raw keystrokes through the same two steps for each test: Accept decides whether a stroke
// counts, Record turns it into list entries. Recorder, list and stop flag live as long as the
// object, so a second Feed continues the first one's timing and held keys.
struct RecorderRun {
    MacroRecorder recorder;
    MacroEventList list;
    RecordDelays delays;
    bool stopped = false;

    RecorderRun() { recorder.recording = true; }

    void Feed(const std::vector<TapKeystroke>& strokes)
    {
        for (const TapKeystroke& s : strokes) {
            AcceptedKey key;
            // Once stopped, the short circuit also keeps Accept from being called, so the recorder
            // stays as it was when the list filled up.
            if (stopped || !recorder.Accept(s, key))
                continue;
            // A false result means that recording has ended, and the flag is never cleared again,
            // even by a later Feed.
            if (!recorder.Record(key, delays, list))
                stopped = true;
        }
    }
    std::vector<uint16_t> Words() const
    {
        std::vector<uint16_t> words;
        for (const MacroListEntry& e : list.Entries())
            words.push_back(e.Word());
        return words;
    }
};

using Words = std::vector<uint16_t>;

} // namespace

TEST(MacroRecorder, DelaysBetweenKeystrokes)
{
    struct Case {
        const char* what;
        RecordDelays delays;
        std::vector<TapKeystroke> strokes;
        Words expected;
    };
    // Expected delays are 0xC000 plus milliseconds, and a release is the press word plus 0x4000.
    // In the wrapping case 0x10 - 0xFFFFFFF0 is 0x20 in 32-bit unsigned arithmetic, so the wait
    // counts as 32 ms.
    const Case cases[] = {
        {"measured, first keystroke without delay", {true, false, 20},
         {Down(kScanA, 1000), Up(kScanA, 1120)}, {0x0004, 0xC000 | 120, 0x4004}},
        {"long waits are cut to 5000 ms", {true, false, 20},
         {Down(kScanA, 1000), Up(kScanA, 8000)}, {0x0004, 0xC000 | 5000, 0x4004}},
        {"a clock that wraps counts forward", {true, false, 20},
         {Down(kScanA, 0xFFFFFFF0u), Up(kScanA, 0x10)}, {0x0004, 0xC000 | 0x20, 0x4004}},
        {"fixed delay replaces every measured one", {true, true, 50},
         {Down(kScanA, 100), Up(kScanA, 130), Down(kScanB, 900)}, {0x0004, 0xC032, 0x4004, 0xC032, 0x0005}},
        {"fixed delay of 0 becomes 1 ms", {true, true, 0},
         {Down(kScanA, 100), Up(kScanA, 130)}, {0x0004, 0xC001, 0x4004}},
        {"simultaneous keystrokes get no delay", {true, false, 20},
         {Down(kScanA, 100), Down(kScanB, 100)}, {0x0004, 0x0005}},
        {"delays off records keys only", {false, true, 50},
         {Down(kScanA, 100), Up(kScanA, 400)}, {0x0004, 0x4004}},
        {"media keys carry the flag bit", {false, false, 20},
         {Down(0x30, 0, kKeyFlagExtended | kKeyFlagInjected), Up(0x30, 5, kKeyFlagExtended | kKeyFlagInjected)},
         {0x10E9, 0x50E9}},
    };
    for (const Case& c : cases) {
        // A new run for each case keeps held keys and the last keystroke time of one case out of
        // the next.
        RecorderRun run;
        run.delays = c.delays;
        run.Feed(c.strokes);
        EXPECT_EQ(run.Words(), c.expected) << c.what;
    }
}

TEST(MacroRecorder, HeldKeysAndUnknownKeys)
{
    RecorderRun run;
    run.delays.on = false;
    // Auto-repeat of a held A, an unknown key in between, then a release.
    run.Feed({Down(kScanA, 0), Down(kScanA, 30), Down(kScanA, 60), Down(0x7F, 70), Down(0x1E, 80, kKeyFlagInjected),
              Up(kScanA, 90), Up(kScanA, 95)});
    // Seven strokes leave two words: the repeats at 30 and 60 and the strokes at 70 and 80 add
    // nothing, and the second release at 95 finds A already released.
    EXPECT_EQ(run.Words(), (Words{0x0004, 0x4004}));
    EXPECT_EQ(run.list.At(0).Kind(), kEntryKeyPress);
    EXPECT_EQ(run.list.At(0).text, QStringLiteral("A"));
    EXPECT_EQ(run.list.At(1).Kind(), kEntryKeyRelease);
}

TEST(MacroRecorder, KeysWithoutReleaseGetAMadeUpReleaseEveryStroke)
{
    RecorderRun run;
    run.Feed({Down(kScanKana, 0, kKeyFlagExtended), Down(kScanKana, 300, kKeyFlagExtended)});
    // The made-up release follows 10 ms (0xC00A) after its press, but the next wait is still
    // measured between the real strokes: 300 - 0 gives 300, not 290.
    EXPECT_EQ(run.Words(), (Words{0x0090, 0xC00A, 0x4090, 0xC000 | 300, 0x0090, 0xC00A, 0x4090}));

    RecorderRun noDelays;
    noDelays.delays.on = false;
    noDelays.Feed({Down(kScanKana, 0, kKeyFlagExtended), Up(kScanKana, 5, kKeyFlagExtended)});
    // With delays off the 10 ms pause disappears too. The up stroke gives a full press and release
    // pair as well, just like the down stroke.
    EXPECT_EQ(noDelays.Words(), (Words{0x0090, 0x4090, 0x0090, 0x4090}));
}

TEST(MacroRecorder, StopsWhenTheListIsFull)
{
    RecorderRun keysOnly;
    keysOnly.delays.on = false;
    std::vector<TapKeystroke> strokes;
    // 70 presses and 70 releases would need 140 entries, which is more than the 125 places.
    for (int i = 0; i < 70; ++i) {
        strokes.push_back(Down(kScanA, i * 10));
        strokes.push_back(Up(kScanA, i * 10 + 5));
    }
    keysOnly.Feed(strokes);
    EXPECT_TRUE(keysOnly.stopped);
    EXPECT_EQ(keysOnly.list.Count(), 125);
    // Presses stand on even rows here, so the last row, 124, is a press whose release no longer
    // fitted.
    EXPECT_EQ(keysOnly.list.At(124).Word(), 0x0004);

    // With delays, a delay that fills the list leaves the key out.
    RecorderRun withDelays;
    withDelays.Feed({Down(kScanB, 0)}); // B then A at once: delays land on even rows
    withDelays.Feed(strokes);
    EXPECT_TRUE(withDelays.stopped);
    EXPECT_EQ(withDelays.list.Count(), 125);
    // Rows 0 and 1 hold B and A, row 2 the 5 ms delay and row 3 the release of A. Every later even
    // row is therefore a delay, including row 124.
    EXPECT_TRUE(MacroEvent{withDelays.list.At(124).Word()}.IsDelay());
}

TEST(MacroRecorder, RecordingInPlaceKeepsTheOrder)
{
    RecorderRun run;
    run.delays.on = false;
    // Position -1 appends, so the list starts as 100 ms, 200 ms.
    run.list.Insert(-1, DelayEntry(100));
    run.list.Insert(-1, DelayEntry(200));
    run.recorder.insertPosition = 1; // record after the first entry
    run.Feed({Down(kScanA, 0), Up(kScanA, 10), Down(kScanB, 20)});
    EXPECT_EQ(run.Words(), (Words{0xC064, 0x0004, 0x4004, 0x0005, 0xC0C8}));
    // Each of the three keys moves the insert position on by one, from 1 to 4, while focus and the
    // single selection stay on the last inserted row, 3.
    EXPECT_EQ(run.recorder.insertPosition, 4);
    EXPECT_EQ(run.list.Focus(), 3);
    EXPECT_EQ(run.list.SelectedCount(), 1);
    EXPECT_TRUE(run.list.IsSelected(3));
}

TEST(MacroRecorder, ResetStartsTheDelayAgain)
{
    RecorderRun run;
    run.Feed({Down(kScanA, 100)});
    run.recorder.Reset(); // the application lost and regained activation
    run.Feed({Up(kScanA, 4000), Down(kScanA, 4040)});
    // The 3900 ms across the reset are not recorded, but the release at 4000 is the new starting
    // point: 4040 - 4000 = 40 ms, or 0xC028.
    EXPECT_EQ(run.Words(), (Words{0x0004, 0x4004, 0xC028, 0x0004}));
}
