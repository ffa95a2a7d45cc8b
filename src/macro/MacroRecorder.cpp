/*
 * Filters tapped keystrokes and writes the accepted ones into a macro's event list. Accept looks
 * up the key, drops repeats and measures the time since the previous accepted keystroke; Record
 * takes that result and inserts a delay, the key event and, for some keys, a release. Accept
 * compares with the remembered key, flags and time, so Reset belongs before a new sequence.
 */
#include "macro/MacroRecorder.h"

#include "util/KeyTable.h"

namespace {

bool SendsNoRelease(uint16_t code)
{
    return code == 0x90 || code == 0x91;
}

} // namespace

void MacroRecorder::Reset()
{
    lastCode_ = 0;
    lastFlags_ = 0;
    timeSet_ = false;
    lastTime_ = 0;
}

bool MacroRecorder::Accept(const TapKeystroke& stroke, AcceptedKey& key)
{
    const KeyFromEvent found = KeyFromHookEvent(stroke.scanCode, stroke.flags);
    key.name = found.name;
    key.noRelease = SendsNoRelease(found.code);
    key.press = key.noRelease || !(stroke.flags & kKeyFlagUp);
    const int flags = stroke.flags & (kKeyFlagExtended | kKeyFlagInjected | kKeyFlagUp);
    if (found.code == 0)
        return false;
    if (found.code == lastCode_ && (flags & 0x91) == lastFlags_)
        return false; // a held key repeating
    // A key without a release would look held for good, so it is forgotten at once and its next
    // press is accepted too.
    lastCode_ = key.noRelease ? 0 : found.code;
    lastFlags_ = flags & 0x91;

    if (!timeSet_) {
        timeSet_ = true;
        lastTime_ = stroke.time;
    }
    // Unsigned subtraction stays right when the millisecond counter wraps; the first keystroke
    // gives 0.
    const uint32_t elapsed = stroke.time - lastTime_;
    key.delay = elapsed < kMaxRecordedDelay ? elapsed : kMaxRecordedDelay;
    lastTime_ = stroke.time;
    key.word = MacroEvent::Key(found.code, !key.press);
    return true;
}

bool MacroRecorder::InsertEntry(const MacroListEntry& entry, MacroEventList& list)
{
    if (!list.Insert(insertPosition, entry))
        return false;
    if (insertPosition < 0) {
        list.ScrollToEnd();
    } else {
        list.ScrollToMiddle(insertPosition);
        ++insertPosition;
    }
    return true;
}

bool MacroRecorder::Record(const AcceptedKey& key, const RecordDelays& delays, MacroEventList& list)
{
    uint32_t delay = key.delay;
    // A zero delay stays zero, so the first keystroke gets no delay even in fixed mode.
    if (delays.on && delays.fixed && delay != 0)
        delay = delays.fixedDelay > 0 ? static_cast<uint32_t>(delays.fixedDelay) : 1;
    if (delays.on && delay != 0)
        InsertEntry(DelayEntry(static_cast<int>(delay)), list);
    const int kind = key.press ? kEntryKeyPress : kEntryKeyRelease;
    if (InsertEntry(MacroListEntry::Make(key.name, key.word, kind), list) && key.noRelease) {
        if (delays.on)
            InsertEntry(DelayEntry(kNoReleaseDelay), list);
        // Keeps class and code and swaps the action bits: press 0x0090 becomes release 0x4090.
        const uint16_t release = static_cast<uint16_t>((key.word & 0x3FFF) | 0x4000);
        InsertEntry(MacroListEntry::Make(key.name, release, kEntryKeyRelease), list);
    }
    return !list.IsFull();
}
