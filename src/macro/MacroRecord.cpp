/*
 * Builds default macro records, compares their events and translates the repeat mode between the
 * editor's three flags and the form held in AssignmentData. There the mode is carried by a bit in
 * kind and by repeatCount, where 0 stands for repeating while held. EncodeRepeat and DecodeRepeat
 * must agree on this.
 */
#include "macro/MacroRecord.h"

#include <cstring>

AssignmentData MacroTemplate()
{
    AssignmentData data{};
    data.kind = kKindMacro;
    data.caption = 7; // "Assign Macro"
    data.repeatCount = 1;
    data.eventCount = 0;
    // With eventCount 0 this delay does not count as an event.
    data.events[0] = MacroEvent::Delay(10);
    return data;
}

MacroRecord DefaultMacroRecord()
{
    MacroRecord record{};
    record.repeatCount = 1;
    record.recordFlags = kRecordDelays | kRecordModeAfter;
    record.fixedDelay = 20;
    record.repeatTimes = 1;
    record.data = MacroTemplate();
    return record;
}

QString CutMacroName(const QString& name) { return name.left(kMacroNameUnits); }

// Compares the counted words alone, so leftovers behind them, the caption and the repeat settings
// do not matter. Three events compare 6 bytes.
bool SameEvents(const AssignmentData& a, const AssignmentData& b)
{
    if (a.eventCount != b.eventCount)
        return false;
    const auto* wordsA = reinterpret_cast<const uint8_t*>(&a) + offsetof(AssignmentData, events);
    const auto* wordsB = reinterpret_cast<const uint8_t*>(&b) + offsetof(AssignmentData, events);
    return std::memcmp(wordsA, wordsB, static_cast<size_t>(a.BoundedEventCount()) * 2) == 0;
}

std::optional<MacroRepeatMode> EditorRepeatMode(const MacroRecord& record)
{
    // If several flags are set, the first one tested here wins.
    if (record.repeatTimes)
        return MacroRepeatMode::Times;
    if (record.repeatUntilPressed)
        return MacroRepeatMode::UntilPressed;
    if (record.repeatWhileHeld)
        return MacroRepeatMode::WhileHeld;
    return std::nullopt;
}

void SetEditorRepeatMode(MacroRecord& record, MacroRepeatMode mode)
{
    record.repeatTimes = mode == MacroRepeatMode::Times;
    record.repeatUntilPressed = mode == MacroRepeatMode::UntilPressed;
    record.repeatWhileHeld = mode == MacroRepeatMode::WhileHeld;
}

void EncodeRepeat(MacroRecord& record)
{
    AssignmentData& data = record.data;
    // Cleared first so that the bit does not survive a change to another mode.
    data.kind &= ~kKindRepeatUntilPressed;
    switch (EditorRepeatMode(record).value_or(MacroRepeatMode::WhileHeld)) {
    // A count of 0 would decode as WhileHeld, so it becomes 1.
    case MacroRepeatMode::Times: data.repeatCount = record.repeatCount ? record.repeatCount : 1; break;
    case MacroRepeatMode::UntilPressed: data.kind |= kKindRepeatUntilPressed; break;
    case MacroRepeatMode::WhileHeld: data.repeatCount = 0; break;
    }
}

void DecodeRepeat(MacroRecord& record)
{
    const AssignmentData& data = record.data;
    record.repeatCount = data.repeatCount ? data.repeatCount : 1;
    // Tested before the count, because EncodeRepeat leaves repeatCount as it was in this mode.
    if (data.kind & kKindRepeatUntilPressed)
        SetEditorRepeatMode(record, MacroRepeatMode::UntilPressed);
    else
        SetEditorRepeatMode(record, data.repeatCount != 0 ? MacroRepeatMode::Times : MacroRepeatMode::WhileHeld);
}
