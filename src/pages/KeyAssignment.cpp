/*
 * Carries out a choice from the assignment menu on one key slot and works out the caption that the
 * slot shows afterwards. AssignSlot checks its arguments, then the item's name decides the path: a
 * text dialog, the macro window, or a plain copy of the item's template. The two dialog paths
 * write to the record only after their dialog has succeeded, so a false result leaves the record
 * as it was. SlotCaption reads the same slots, launch paths and texts back.
 */
#include "pages/KeyAssignment.h"

#include "pages/DialogLinks.h"
#include "texts/TextTables.h"

#include <QFileInfo>
#include <cstring>
#include <optional>

namespace {

struct TextItem {
    const char* name;
    const char* skinFile;
    TextId hintText;
    bool launch;
};
constexpr TextItem kTextItems[] = {
    {"AssignLaunch", "skin_lanuch_program.ini", TextId::EnterOrSelectProgram, true},
    {"AssignString", "skin_send_string.ini", TextId::EnterString, false},
};

struct MacroWindowItem {
    const char* name;
    KeyFunctionMode mode;
};
constexpr MacroWindowItem kMacroWindowItems[] = {
    {"HotKey", KeyFunctionMode::ComboKey},
    {"MouseBtnRepeat", KeyFunctionMode::FireButton},
    {"KeyboardRepeat", KeyFunctionMode::FireKey},
    {"MacroManagement", KeyFunctionMode::MacroManager},
    {"MacroSelect", KeyFunctionMode::MacroSelect},
};

std::optional<KeyFunctionMode> MacroWindowMode(const QString& name)
{
    for (const MacroWindowItem& item : kMacroWindowItems)
        if (name == QLatin1String(item.name))
            return item.mode;
    return std::nullopt;
}

const TextItem* TextItemFor(const QString& name)
{
    for (const TextItem& item : kTextItems)
        if (name == QLatin1String(item.name))
            return &item;
    return nullptr;
}

bool AssignText(const TextItem& textItem, const KeyFunctionItem& item, int key, ProfileRecord& record)
{
    // The dialog opens with what the key already holds, cut to kSlotTextUnits.
    const auto& entry = textItem.launch ? record.launchPaths[key] : record.sendTexts[key];
    QString text;
    // An empty answer counts as no change, so a stored path or text cannot be cleared this way.
    if (!RunTextDialogFor(QString::fromLatin1(textItem.skinFile), entry.Text().left(kSlotTextUnits),
                          GetText(item.captionText), GetText(textItem.hintText), GetText(TextId::SetupNeededNote), text)
        || text.isEmpty())
        return false;
    if (textItem.launch)
        record.SetLaunchPath(key, text);
    else
        record.SetSendText(key, text);
    AssignmentData data = item.assignment;
    // The key number is OR-ed into the first event, which keeps the bits the template has there: a
    // template event of 0x0100 becomes 0x0103 for key 3.
    data.events[0] = uint16_t(data.events[0] | uint16_t(key));
    record.SetKeyAssignment(key, data);
    return true;
}

bool AssignThroughMacroWindow(KeyFunctionMode mode, const KeyFunctionItem& item, int key, ProfileRecord& record)
{
    const MacroRecord& slot = record.keySlots[key];
    MacroRecord working;
    // The fire modes copy only the data part of the slot, so the rest of the working record has to
    // start as zeros.
    std::memset(&working, 0, sizeof working);
    if (mode == KeyFunctionMode::FireButton || mode == KeyFunctionMode::FireKey)
        working.data = slot.data;
    else
        working = slot;
    // A different caption means the slot holds another function now; the window then starts from
    // the item's template instead of the slot's old settings.
    if (item.assignment.caption != working.data.caption)
        working.data = item.assignment;
    if (!ShowKeyFunctionFor(mode, working))
        return false;
    // The window edits a copy, so the slot changes only here, after it was accepted.
    record.SetKeySlot(key, working);
    return true;
}

// The caption the macro window gives a kind, if it is one of its kinds.
std::optional<KeyFunctionMode> CaptionMode(int kind)
{
    switch (kind) {
    case 2: return KeyFunctionMode::FireButton;
    case 3: return KeyFunctionMode::ComboKey;
    case 4: return KeyFunctionMode::FireKey;
    case 8: return KeyFunctionMode::MacroSelect;
    default: return std::nullopt;
    }
}
} // namespace

bool AssignSlot(const KeyFunctionItem& item, int key, ProfileRecord* record)
{
    if (!record || key < 0 || key >= kKeySlotCount || !item.hasTemplate)
        return false;
    if (const TextItem* textItem = TextItemFor(item.name))
        return AssignText(*textItem, item, key, *record);
    if (const auto mode = MacroWindowMode(item.name))
        return AssignThroughMacroWindow(*mode, item, key, *record);
    record->SetKeyAssignment(key, item.assignment);
    return true;
}

QString SlotCaption(const ProfileRecord* record, int key)
{
    if (!record || key < 0 || key >= kKeySlotCount)
        return {};
    const MacroRecord& slot = record->keySlots[key];
    // Kinds 2, 3, 4 and 8 get their caption from the macro window's own text; the others are told
    // apart by the text id in the slot.
    if (const auto mode = CaptionMode(slot.data.Kind()))
        return KeyFunctionTextFor(*mode, slot);
    switch (TextId(slot.data.caption)) {
    case TextId::TableChineseName:
        return slot.data.eventCount == 0 ? GetText(TextId::ButtonOff) : GetText(TextId::TableChineseName);
    case TextId::LaunchProgram: {
        const QString path = record->launchPaths[key].Text().left(kSlotTextUnits);
        // Only the file name is shown, so "/usr/bin/gedit" reads "gedit".
        return path.isEmpty() ? GetText(TextId::LaunchProgram) : QFileInfo(path).fileName();
    }
    case TextId::AssignString: {
        const QString text = record->sendTexts[key].Text().left(kSlotTextUnits);
        return text.isEmpty() ? GetText(TextId::AssignString) : text;
    }
    default: return GetText(TextId(slot.data.caption));
    }
}
