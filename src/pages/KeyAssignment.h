#pragma once
// What a choice in the assignment menu does to a key slot of a profile, and
// the caption a key button shows for its slot.
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileRecord.h"

#include <QString>

// Launch paths and texts longer than this are cut.
constexpr int kSlotTextUnits = kPathUnits;

// Applies the menu item to key slot `key` of the record: launch and text items
// ask for the text first, combo, fire, repeat and macro items open the macro
// window, every other item puts its template into the slot's AssignmentData.
// True when the slot changed.
bool AssignSlot(const KeyFunctionItem& item, int key, ProfileRecord* record);

// The caption of key `key` of the record.
QString SlotCaption(const ProfileRecord* record, int key);
