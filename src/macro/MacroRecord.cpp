#include "macro/MacroRecord.h"

#include <cstring>

AssignmentData MacroTemplate()
{
    AssignmentData data{};
    data.kind = kKindMacro;
    data.caption = 7; // "Assign Macro"
    data.repeatCount = 1;
    data.eventCount = 0;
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

bool SameEvents(const AssignmentData& a, const AssignmentData& b)
{
    if (a.eventCount != b.eventCount)
        return false;
    const auto* wordsA = reinterpret_cast<const uint8_t*>(&a) + offsetof(AssignmentData, events);
    const auto* wordsB = reinterpret_cast<const uint8_t*>(&b) + offsetof(AssignmentData, events);
    return std::memcmp(wordsA, wordsB, static_cast<size_t>(a.BoundedEventCount()) * 2) == 0;
}
