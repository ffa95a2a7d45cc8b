#include "macro/MacroRecord.h"
#include "macro/MacroStore.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(MacroRecord, TemplateAndDefaultRecordBytes)
{
    MacroRecord record = DefaultMacroRecord();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    QByteArray expected(300, '\0');
    expected[32] = 1;      // repeat count
    expected[33] = 0x05;   // record delays, mode after
    expected[34] = 20;     // fixed delay
    expected[38] = 1;      // repeat mode times
    expected[46] = 0x08;   // kind macro
    expected[47] = 0x07;   // caption "Assign Macro"
    expected[48] = 1;      // repeat count
    expected[49] = 0;      // no events
    expected[50] = 0x0A;   // first word 0xC00A
    expected[51] = char(0xC0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), 300).toHex(), expected.toHex());
}

TEST(MacroRecord, EventWordsDecodeIntoActionClassAndCode)
{
    struct Case {
        uint16_t word;
        int action;
        int cls;
        int code;
    } cases[] = {
        {0x2001, MacroEvent::kPress, MacroEvent::kMouse, 0x001},   // left press
        {0x6001, MacroEvent::kRelease, MacroEvent::kMouse, 0x001}, // left release
        {0x2010, MacroEvent::kPress, MacroEvent::kMouse, 0x010},   // forward press
        {0x1183, MacroEvent::kPress, MacroEvent::kFlaggedKey, 0x183},
    };
    for (const Case& c : cases) {
        MacroEvent e{c.word};
        EXPECT_EQ(e.ActionBits(), c.action) << std::hex << c.word;
        EXPECT_EQ(e.ClassBits(), c.cls) << std::hex << c.word;
        EXPECT_EQ(e.KeyCode(), c.code) << std::hex << c.word;
    }
    MacroEvent delay{0xC014};
    EXPECT_TRUE(delay.IsDelay());
    EXPECT_EQ(delay.DelayMs(), 20);
    EXPECT_EQ(MacroEvent::Delay(20), 0xC014);
    EXPECT_EQ(MacroEvent::Mouse(1, false), 0x2001);
    EXPECT_EQ(MacroEvent::Mouse(1, true), 0x6001);
    // A key code with the table's flag bit travels as bit 12 and comes back as bit 15.
    uint16_t word = MacroEvent::Key(0x80B5, true);
    EXPECT_EQ(word, 0x50B5);
    EXPECT_EQ(MacroEvent{word}.TableCode(), 0x80B5);
}

TEST(MacroRecord, NamesAreCutAndBoundedByTheirField)
{
    MacroRecord record{};
    record.name.SetText(CutMacroName(QStringLiteral("ABCDEFGHIJKLMNOPQRS")));
    EXPECT_EQ(record.name.Text(), QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(record.name.At(15), 0);

    // A damaged record whose name fills all 16 units without a terminator
    // reads as those 16 units and never runs into the following bytes.
    for (size_t i = 0; i < 16; ++i)
        record.name.SetAt(i, u'x');
    record.repeatCount = 'Z';
    EXPECT_EQ(record.name.Text(), QString(16, QChar(u'x')));
}

TEST(MacroRecord, SameEventsComparesOnlyTheCountedWords)
{
    AssignmentData a = MacroTemplate();
    AssignmentData b = MacroTemplate();
    a.eventCount = b.eventCount = 2;
    a.events[0] = b.events[0] = 0x0004;
    a.events[1] = b.events[1] = 0x4004;
    a.events[2] = 0x1111; // beyond the count
    b.repeatCount = 9;
    b.kind |= kKindRepeatUntilPressed;
    EXPECT_TRUE(SameEvents(a, b));
    b.events[1] = 0x4005;
    EXPECT_FALSE(SameEvents(a, b));
    b.events[1] = 0x4004;
    b.eventCount = 1;
    EXPECT_FALSE(SameEvents(a, b));

    // A damaged count above 125 compares no further than the record.
    a.eventCount = b.eventCount = 255;
    std::memcpy(b.events, a.events, sizeof a.events);
    EXPECT_TRUE(SameEvents(a, b));
}

TEST(MacroFileChecksum, AllZeroRecordSumsToStartValue)
{
    MacroRecord zero{};
    EXPECT_EQ(MacroFileChecksum(zero), 0x9999);
    MacroLibraryImage empty{};
    EXPECT_EQ(MacroLibraryChecksum(empty), 0xDBDB);
    zero.repeatCount = 0xFF;
    zero.data.caption = 0x02;
    EXPECT_EQ(MacroFileChecksum(zero), (0x9999 + 0xFF + 0x02) & 0xFFFF);
}

// Every repeat mode goes into the device part and comes back as it was
// chosen, with the count the keyboard repeats it by.
TEST(MacroRecord, RepeatModeRoundTripsThroughTheDevicePart)
{
    struct Case {
        MacroRepeatMode mode;
        uint8_t count;
        uint8_t deviceCountBefore; // what the device part held before
        bool untilBit;
        uint8_t deviceCount;       // what the keyboard reads
        uint8_t countBack;         // the editor's count after decoding
    } cases[] = {
        {MacroRepeatMode::Times, 5, 9, false, 5, 5},
        {MacroRepeatMode::Times, 0, 9, false, 1, 1}, // 0 counts as once
        {MacroRepeatMode::Times, 255, 0, false, 255, 255},
        {MacroRepeatMode::UntilPressed, 5, 3, true, 3, 3}, // the count stays as it was
        {MacroRepeatMode::UntilPressed, 5, 0, true, 0, 1},
        {MacroRepeatMode::WhileHeld, 5, 3, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        MacroRecord record = DefaultMacroRecord();
        record.data.kind = kKindMacro | kKindRepeatUntilPressed; // a stale bit is replaced
        record.data.repeatCount = c.deviceCountBefore;
        SetEditorRepeatMode(record, c.mode);
        record.repeatCount = c.count;
        EncodeRepeat(record);
        EXPECT_EQ(record.data.Kind(), kKindMacro);
        EXPECT_EQ(bool(record.data.kind & kKindRepeatUntilPressed), c.untilBit);
        EXPECT_EQ(record.data.repeatCount, c.deviceCount);

        MacroRecord back{};
        back.data = record.data;
        DecodeRepeat(back);
        EXPECT_EQ(EditorRepeatMode(back), c.mode);
        EXPECT_EQ(back.repeatCount, c.countBack);
        EXPECT_EQ(back.repeatTimes + back.repeatUntilPressed + back.repeatWhileHeld, 1);
    }
    // No choice made: the keyboard repeats while the key is held.
    MacroRecord none = DefaultMacroRecord();
    none.repeatTimes = 0;
    EXPECT_FALSE(EditorRepeatMode(none).has_value());
    EncodeRepeat(none);
    EXPECT_EQ(none.data.repeatCount, 0);
    DecodeRepeat(none);
    EXPECT_EQ(EditorRepeatMode(none), MacroRepeatMode::WhileHeld);
}
