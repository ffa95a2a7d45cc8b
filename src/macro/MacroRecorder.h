#pragma once
// Turns keystrokes from the keyboard tap into events of the macro being
// recorded: drops auto-repeat of a held key, measures delays between
// keystrokes (or uses the fixed delay), makes up releases for keys that send
// none, and stops at a full list.
#include "macro/MacroEventList.h"

#include <QString>
#include <cstdint>

// A keystroke as the tap hands it over (hook conventions).
struct TapKeystroke {
    int scanCode = 0;
    int flags = 0;     // kKeyFlagExtended, kKeyFlagInjected, kKeyFlagUp
    uint32_t time = 0; // ms
};

// An accepted keystroke.
struct AcceptedKey {
    QString name;
    uint16_t word = 0; // the press or release event word
    bool press = true;
    bool noRelease = false; // a key that sends no release
    uint32_t delay = 0;     // ms since the previous accepted keystroke, at most 5000
};

// How recording inserts delays (record flags of the record in force).
struct RecordDelays {
    bool on = true;
    bool fixed = false;
    int fixedDelay = 20;

    static RecordDelays FromRecord(const MacroRecord& header)
    {
        return {(header.recordFlags & kRecordDelays) != 0, (header.recordFlags & kRecordFixedDelay) != 0,
                header.fixedDelay};
    }
};

constexpr uint32_t kMaxRecordedDelay = 5000;
constexpr int kNoReleaseDelay = 10;

class MacroRecorder {
public:
    bool recording = false;
    int insertPosition = -1; // -1 appends

    // Forget the last key and the time reference.
    void Reset();
    // The keystroke as a key event, or false when it is ignored (no key,
    // auto-repeat of the held key).
    bool Accept(const TapKeystroke& stroke, AcceptedKey& key);
    // Puts an accepted key (with its delay) into the list; returns false when
    // the list is full afterwards and recording must stop.
    bool Record(const AcceptedKey& key, const RecordDelays& delays, MacroEventList& list);

private:
    bool InsertEntry(const MacroListEntry& entry, MacroEventList& list);

    uint16_t lastCode_ = 0;
    int lastFlags_ = 0;
    bool timeSet_ = false;
    uint32_t lastTime_ = 0;
};
