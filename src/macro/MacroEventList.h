#pragma once
// The event list of the macro window as a model: entries (text and tag),
// selection, focus and top row, with the edit commands. The window only
// draws it and forwards input.
#include "macro/MacroRecord.h"

#include <QString>
#include <vector>

// Entry kinds (low byte of the tag).
enum MacroEntryKind : uint8_t { kEntryKeyPress = 0, kEntryKeyRelease = 1, kEntryDelay = 2, kEntryMousePress = 3,
                                kEntryMouseRelease = 4 };

constexpr int kDefaultInsertedDelay = 20;
constexpr int kMaxDelayMs = 16383;

struct MacroListEntry {
    QString text;
    uint32_t tag = 0; // MacroEvent word << 16 | kind

    uint16_t Word() const { return static_cast<uint16_t>(tag >> 16); }
    int Kind() const { return tag & 0xFF; }
    static MacroListEntry Make(const QString& text, uint16_t word, int kind)
    {
        return {text, (uint32_t(word) << 16) | uint32_t(kind)};
    }
};

// The entry a word becomes, if any: key events need a name, mouse events a
// known button, delays always have one.
bool EntryForWord(uint16_t word, MacroListEntry& entry);
MacroListEntry DelayEntry(int ms);
// The value a delay edit stores: the text up to "ms", trimmed; 10 when not a
// number; clamped to 1..16383.
int DelayFromText(const QString& text);

class MacroEventList {
public:
    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsFull() const { return Count() >= kMaxMacroEvents; }
    const MacroListEntry& At(int index) const { return entries_[index]; }
    const std::vector<MacroListEntry>& Entries() const { return entries_; }

    // Fills from a record's events (macro kind only); scrolls to the end.
    void Show(const AssignmentData& data);
    void Clear();
    // Event words in list order into data; false when more than 125 entries.
    bool WriteEvents(AssignmentData& data) const;

    // Inserts at index (-1 appends) and selects only the new entry; refused
    // when the list is full.
    bool Insert(int index, const MacroListEntry& entry);

    // Selection.
    bool IsSelected(int index) const { return index >= 0 && index < Count() && selected_[index]; }
    void SetSelected(int index, bool on);
    void SelectOnly(int index);
    int SelectedCount() const;
    int FirstSelected() const;
    int LastSelected() const;
    int Focus() const { return focus_; }
    bool FocusValid() const { return focus_ >= 0 && focus_ < Count(); }
    void SetFocus(int index) { focus_ = index; }
    int TopRow() const { return top_; }
    void SetTopRow(int row);
    void SetVisibleRows(int rows) { visibleRows_ = rows > 0 ? rows : 1; }
    int VisibleRows() const { return visibleRows_; }
    void ScrollToEnd();
    void ScrollToMiddle(int index);

    // Edit commands. Each leaves the selection on the focused entry.
    void DeleteSelected();
    // Moves the selected block by -1 or +1; false when it cannot move.
    bool MoveSelected(int direction);
    // A 20 ms delay before or after the focused entry; its index or -1.
    int InsertDelay(bool after);
    void SetDelay(int index, int ms);

    // Conditions of the edit menu and buttons.
    bool CanInsertAtFocus() const { return SelectedCount() == 1 && !IsFull(); }
    bool FocusIsDelay() const { return SelectedCount() == 1 && FocusValid() && At(focus_).Kind() == kEntryDelay; }
    bool CanMoveUp() const { return SelectedCount() > 0 && FirstSelected() > 0; }
    bool CanMoveDown() const { return SelectedCount() > 0 && LastSelected() < Count() - 1; }

private:
    std::vector<MacroListEntry> entries_;
    std::vector<char> selected_;
    int focus_ = -1;
    int top_ = 0;
    int visibleRows_ = 1;
};
