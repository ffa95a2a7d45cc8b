/*
 * Decides whether a profile record holds nothing but values the program could have written, and
 * lists what its launch and text keys would do. CheckProfileFile goes through size, sum and fields
 * in that order and stops at the first refusal. The field checks share one FieldCheck that keeps
 * the first failure as text, so the order of the calls decides which field is named. A key
 * assignment passes in one of two ways: as an exact menu function, or, for kinds with events of
 * their own, event by event.
 */
#include "keyboard/ProfileCheck.h"
#include "keyboard/KeyFunctionMenu.h"
#include "util/KeyTable.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kMaxBrightness = 5;
constexpr int kMaxSpeed = 5;
constexpr int kMaxBasicColour = 8;
constexpr int kMaxEffectGroup = 5;
constexpr int kMaxGroupVariant = 2;
constexpr int kMaxSideEffect = 11;
constexpr int kMaxRepeatDelay = 3;
constexpr int kMaxRepeatRate = 31;
constexpr int kMaxFixedDelay = 16383;
// A bit missing from this mask makes a profile that uses it count as bad, so a new game option has
// to be added here too.
constexpr uint8_t kGameOptionBits = kGameNoShiftTab | kGameNoAltTab | kGameNoAltF4 | kGameSwapWasd;
constexpr uint8_t kRecordFlagBits = kRecordDelays | kRecordFixedDelay | kRecordModeAfter;
// Launch and text keys report their event word's low byte: these bits and
// the key's own index below them.
constexpr uint16_t kLaunchWord = 0x3080;
// Differs from the launch word in bit 0x40, which lies outside the index bits, so masking the
// index off still tells the two apart.
constexpr uint16_t kSendTextWord = 0x30C0;
constexpr uint16_t kKeyIndexBits = 0x3F;

// The key index a launch or text key carries, or -1 for any other function.
int SentKeyIndex(const AssignmentData& data, uint16_t word)
{
    // The word 0x3081 masked with ~0x3F gives 0x3080, a launch word, and its low bits give key 1.
    // The count is tested before the event, so an empty assignment gives -1.
    if (data.Kind() != kKindDeviceFunction || data.eventCount != 1 || (data.events[0] & ~kKeyIndexBits) != word)
        return -1;
    const int key = data.events[0] & kKeyIndexBits;
    // Six bits reach up to 63; an index past the last slot is turned into -1, so callers get a
    // usable slot index or none.
    return key < kKeySlotCount ? key : -1;
}

// Collects the first bad field; later checks are skipped once one is found.
class FieldCheck {
public:
    // Both bounds are inclusive: 6 against 0..5 fails and is kept as "name = 6". The wide type
    // lets signed and unsigned fields be compared without wrapping.
    void Range(const QString& name, long long value, long long low, long long high)
    {
        if (bad_.isEmpty() && (value < low || value > high))
            bad_ = QStringLiteral("%1 = %2").arg(name).arg(value);
    }
    void Flag(const QString& name, long long value) { Range(name, value, 0, 1); }
    // Passes when value has no bit outside allowed. The report shows the whole value, not just the
    // stray bits: 0x12 against 0x0F is kept as "name = 0x12".
    void Bits(const QString& name, unsigned value, unsigned allowed)
    {
        if (bad_.isEmpty() && (value & ~allowed))
            bad_ = QStringLiteral("%1 = 0x%2").arg(name).arg(value, 0, 16);
    }
    void Fail(const QString& name, const QString& value)
    {
        if (bad_.isEmpty())
            bad_ = QStringLiteral("%1 = %2").arg(name, value);
    }
    bool Failed() const { return !bad_.isEmpty(); }
    QString Result() const { return bad_; }

private:
    // Empty doubles as "no failure". The texts stored here contain " = ", so a recorded failure
    // cannot be mistaken for none.
    QString bad_;
};

// Looking at the last unit is enough: a zero there ends the text inside the field, whatever stands
// before it.
template <size_t Units> bool IsTerminated(const Utf16Field<Units>& field) { return field.At(Units - 1) == 0; }

void CheckSettings(FieldCheck& check, const DeviceSettings& s)
{
    const QString p = QStringLiteral("deviceSettings.");
    check.Flag(p + "gameMode", s.gameMode);
    check.Bits(p + "gameOptions", s.gameOptions, kGameOptionBits);
    check.Range(p + "brightness", s.brightness, 0, kMaxBrightness);
    check.Flag(p + "lightingTouched", s.lightingTouched);
    check.Range(p + "effectColour", s.effectColour, 0, kMaxBasicColour);
    check.Range(p + "effectSpeed", s.effectSpeed, 0, kMaxSpeed);
    check.Range(p + "effectGroup", s.effectGroup, 0, kMaxEffectGroup);
    // Runs up to and including the highest group, so groupVariant needs kMaxEffectGroup + 1
    // entries, here six.
    for (int g = 0; g <= kMaxEffectGroup; ++g)
        check.Range(p + QStringLiteral("groupVariant[%1]").arg(g), s.groupVariant[g], 0, kMaxGroupVariant);
    check.Flag(p + "userMode", s.userMode);
    // Both bounds are 0, so no other map index is accepted.
    check.Range(p + "userMapIndex", s.userMapIndex, 0, 0);
    check.Range(p + "sideEffect", s.sideEffect, 0, kMaxSideEffect);
    check.Flag(p + "rolloverMode", s.rolloverMode);
}

bool IsKnownEvent(MacroEvent event)
{
    // Delays are taken at whatever length they have, before the action and class bits are looked
    // at.
    if (event.IsDelay())
        return true;
    if (event.ActionBits() != MacroEvent::kPress && event.ActionBits() != MacroEvent::kRelease)
        return false;
    // A key event needs a code the key table has a name for; a code without one makes the event
    // unknown.
    if (event.ClassBits() == MacroEvent::kKey || event.ClassBits() == MacroEvent::kFlaggedKey)
        return !KeyNameFromCode(event.TableCode()).name.isEmpty();
    return event.ClassBits() == MacroEvent::kMouse;
}

// Macros and the fire and combo modes carry events of the user's own; every
// other kind is one of the menu's functions exactly.
bool HasOwnEvents(uint8_t kind)
{
    return kind == kKindMacro || kind == kKindFireButton || kind == kKindFireKey || kind == kKindComboKey;
}

void CheckAssignment(FieldCheck& check, const QString& p, int key, const AssignmentData& data)
{
    const uint8_t kind = data.Kind();
    // The repeat flag is accepted beside the macro kind alone; with another kind it is reported as
    // a bad kind.
    check.Bits(p + "kind", data.kind, kind == kKindMacro ? (kKindMask | kKindRepeatUntilPressed) : kKindMask);
    check.Range(p + "eventCount", data.eventCount, 0, kMaxMacroEvents);
    // The events are judged by kind and count, so they are left alone once either is bad, or once
    // an earlier field has failed.
    if (check.Failed())
        return;
    if (!HasOwnEvents(kind)) {
        // A launch or text key carries its own index in its word: another
        // key's would start that key's program.
        AssignmentData function = data;
        // The two words exclude each other, so at least one call gives -1 and the larger result is
        // the key index, or -1 when the function is of neither sort.
        const int sent = std::max(SentKeyIndex(data, kLaunchWord), SentKeyIndex(data, kSendTextWord));
        // In slot 0 the word 0x3080 passes, while 0x3081 is reported as
        // "keySlots[0].data.events[0] & 0x3F = 1".
        if (sent >= 0) {
            check.Range(p + "events[0] & 0x3F", sent, key, key);
            // The index is cleared in the copy so that one function entry matches whichever key
            // carries it; the record itself stays as read.
            function.events[0] &= uint16_t(~kKeyIndexBits);
        }
        if (!check.Failed() && !FindTemplate(function))
            check.Fail(p + "kind", QStringLiteral("%1 (no such key function)").arg(data.kind));
        return;
    }
    // Events beyond the count are not examined. The loop runs on after a failure, but Fail keeps
    // the first one.
    for (int e = 0; e < data.BoundedEventCount(); ++e)
        if (!IsKnownEvent(MacroEvent{data.events[e]}))
            check.Fail(p + QStringLiteral("events[%1]").arg(e), QStringLiteral("0x%1").arg(data.events[e], 4, 16, QLatin1Char('0')));
}

void CheckSlot(FieldCheck& check, int k, const MacroRecord& slot)
{
    const QString p = QStringLiteral("keySlots[%1].").arg(k);
    check.Bits(p + "recordFlags", slot.recordFlags, kRecordFlagBits);
    check.Range(p + "fixedDelay", slot.fixedDelay, 0, kMaxFixedDelay);
    // Name and value travel in pairs so that the report can name the very flag that is wrong.
    for (auto [name, value] : {std::pair{"repeatTimes", slot.repeatTimes}, {"repeatUntilPressed", slot.repeatUntilPressed},
                               {"repeatWhileHeld", slot.repeatWhileHeld}, {"comboNone", slot.comboNone},
                               {"comboCtrl", slot.comboCtrl}, {"comboShift", slot.comboShift},
                               {"comboAlt", slot.comboAlt}, {"comboWin", slot.comboWin}})
        check.Flag(p + name, value);
    if (!IsTerminated(slot.name))
        check.Fail(p + "name", QStringLiteral("(not terminated)"));
    CheckAssignment(check, p + "data.", k, slot.data);
}

} // namespace

QString FirstBadProfileField(const ProfileRecord& record)
{
    FieldCheck check;
    if (!IsTerminated(record.profileName))
        check.Fail(QStringLiteral("profileName"), QStringLiteral("(not terminated)"));
    if (!IsTerminated(record.programPath))
        check.Fail(QStringLiteral("programPath"), QStringLiteral("(not terminated)"));
    // The slots come before the device settings, so a record with a bad macro and a bad brightness
    // is reported by its macro.
    for (int k = 0; k < kKeySlotCount; ++k)
        CheckSlot(check, k, record.keySlots[k]);
    for (int k = 0; k < kKeySlotCount; ++k) {
        // GKeyActions later takes these fields as text, which relies on the terminator checked
        // here.
        if (!IsTerminated(record.launchPaths[k]))
            check.Fail(QStringLiteral("launchPaths[%1]").arg(k), QStringLiteral("(not terminated)"));
        if (!IsTerminated(record.sendTexts[k]))
            check.Fail(QStringLiteral("sendTexts[%1]").arg(k), QStringLiteral("(not terminated)"));
    }
    CheckSettings(check, record.deviceSettings.settings);
    for (int i = 0; i < kKeyColourMapSize; ++i)
        check.Range(QStringLiteral("keyColourMap[%1]").arg(i), record.keyColourMap.colours[i], 0, kMaxBasicColour);
    check.Range(QStringLiteral("repeatDelay"), record.repeatDelay, 0, kMaxRepeatDelay);
    check.Range(QStringLiteral("repeatRate"), record.repeatRate, 0, kMaxRepeatRate);
    check.Range(QStringLiteral("userColour"), record.userColour, 0, kMaxBasicColour);
    return check.Result();
}

std::vector<GKeyAction> GKeyActions(const ProfileRecord& record)
{
    std::vector<GKeyAction> actions;
    for (int k = 0; k < kKeySlotCount; ++k) {
        const AssignmentData& data = record.keySlots[k].data;
        // SentKeyIndex gives -1 for other functions, which equals no slot, so the key is listed
        // when its word names its own slot. A key with an empty path or text is left out.
        if (SentKeyIndex(data, kLaunchWord) == k && !record.launchPaths[k].IsEmpty())
            actions.push_back({k, true, record.launchPaths[k].Text()});
        else if (SentKeyIndex(data, kSendTextWord) == k && !record.sendTexts[k].IsEmpty())
            actions.push_back({k, false, record.sendTexts[k].Text()});
    }
    return actions;
}

ProfileFileCheck CheckProfileFile(const QString& path)
{
    ProfileFileCheck result;
    result.refusal = ReadFixedSizeFile(path, &result.record, sizeof result.record);
    if (result.refusal != FileRefusal::None)
        return result;
    // The sum comes before the fields so that a damaged file is told as Damaged and not by some
    // random field value.
    if (!HasValidRecordSum(result.record)) {
        result.refusal = FileRefusal::Damaged;
        return result;
    }
    result.badField = FirstBadProfileField(result.record);
    if (!result.badField.isEmpty()) {
        result.refusal = FileRefusal::BadValue;
        return result;
    }
    // Filled after the checks have passed, so a refused file has no actions. Its record may still
    // hold the refused bytes: use record with refusal None.
    result.actions = GKeyActions(result.record);
    return result;
}
