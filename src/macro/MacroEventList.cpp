/*
 * Turns the event words of a macro into list entries, edits them and writes them back. Show
 * decodes the words through EntryForWord, and WriteEvents takes them from the upper half of each
 * tag, so the text serves for display alone. entries_ and selected_ are parallel vectors and must
 * grow, shrink and swap together, while focus_ and top_ are indexes into them that the edit
 * commands adjust.
 */
#include "macro/MacroEventList.h"

#include "util/KeyTable.h"

#include <algorithm>

namespace {

// Knows single-button masks only; a combination such as 3 gives an empty name, which makes
// EntryForWord reject the word.
QString MouseButtonName(int mask)
{
    switch (mask) {
    case 1: return QStringLiteral("Left");
    case 2: return QStringLiteral("Right");
    case 4: return QStringLiteral("Middle");
    case 8: return QStringLiteral("Backward");
    case 16: return QStringLiteral("Forward");
    default: return QString();
    }
}

} // namespace

MacroListEntry DelayEntry(int ms)
{
    return MacroListEntry::Make(QStringLiteral("%1 ms").arg(ms), MacroEvent::Delay(ms), kEntryDelay);
}

// On false, entry is left untouched.
bool EntryForWord(uint16_t word, MacroListEntry& entry)
{
    const MacroEvent event{word};
    if (event.IsDelay()) {
        entry = MacroListEntry::Make(QStringLiteral("%1 ms").arg(event.DelayMs()), word, kEntryDelay);
        return true;
    }
    if (event.ActionBits() == 2)
        return false;
    const bool release = event.IsRelease();
    if (event.ClassBits() == MacroEvent::kMouse) {
        const QString name = MouseButtonName(event.MouseMask());
        if (name.isEmpty())
            return false;
        entry = MacroListEntry::Make(name, word, release ? kEntryMouseRelease : kEntryMousePress);
        return true;
    }
    if (event.ClassBits() != MacroEvent::kKey && event.ClassBits() != MacroEvent::kFlaggedKey)
        return false;
    const QString name = KeyNameFromCode(event.TableCode()).name;
    if (name.isEmpty())
        return false;
    entry = MacroListEntry::Make(name, word, release ? kEntryKeyRelease : kEntryKeyPress);
    return true;
}

// "250 ms" gives 250, "0" gives 1 and "99999" gives 16383. Parsing as long long lets numbers too
// big for an int reach the clamp instead of failing.
int DelayFromText(const QString& text)
{
    const qsizetype cut = text.indexOf(QLatin1String("ms"));
    bool ok = false;
    const long long value = (cut >= 0 ? text.left(cut) : text).trimmed().toLongLong(&ok);
    if (!ok)
        return 10;
    return static_cast<int>(std::clamp<long long>(value, 1, kMaxDelayMs));
}

// visibleRows_ stays, as it does not depend on the entries.
void MacroEventList::Clear()
{
    entries_.clear();
    selected_.clear();
    focus_ = -1;
    top_ = 0;
}

void MacroEventList::Show(const AssignmentData& data)
{
    Clear();
    if (data.Kind() != kKindMacro)
        return;
    for (int i = 0; i < data.BoundedEventCount(); ++i) {
        MacroListEntry entry;
        // Words without an entry are dropped, so a later WriteEvents can store fewer events than
        // were read.
        if (EntryForWord(data.events[i], entry)) {
            entries_.push_back(entry);
            selected_.push_back(0);
        }
    }
    ScrollToEnd();
}

bool MacroEventList::WriteEvents(AssignmentData& data) const
{
    // Tested before the first write, so a refusal leaves data unchanged. On success, words past
    // the new count keep their old values.
    if (Count() > kMaxMacroEvents)
        return false;
    for (int i = 0; i < Count(); ++i)
        data.events[i] = entries_[i].Word();
    data.eventCount = static_cast<uint8_t>(Count());
    return true;
}

bool MacroEventList::Insert(int index, const MacroListEntry& entry)
{
    if (IsFull())
        return false;
    if (index < 0 || index > Count())
        index = Count();
    entries_.insert(entries_.begin() + index, entry);
    selected_.insert(selected_.begin() + index, 0);
    SelectOnly(index);
    focus_ = index;
    return true;
}

void MacroEventList::SetSelected(int index, bool on)
{
    // Stores exactly 0 or 1, which SelectedCount and FirstSelected rely on when they look for 1.
    if (index >= 0 && index < Count())
        selected_[index] = on;
}

void MacroEventList::SelectOnly(int index)
{
    // An index outside the list, such as -1, just clears the selection.
    std::fill(selected_.begin(), selected_.end(), 0);
    SetSelected(index, true);
}

int MacroEventList::SelectedCount() const
{
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

int MacroEventList::FirstSelected() const
{
    const auto it = std::find(selected_.begin(), selected_.end(), 1);
    return it == selected_.end() ? -1 : static_cast<int>(it - selected_.begin());
}

int MacroEventList::LastSelected() const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (selected_[i])
            return i;
    return -1;
}

void MacroEventList::SetTopRow(int row)
{
    top_ = std::clamp(row, 0, std::max(0, Count() - 1));
}

void MacroEventList::ScrollToEnd()
{
    // With 30 entries and 12 rows the top row is 18; a list shorter than the window gives a
    // negative value, which is clamped to 0.
    SetTopRow(Count() - visibleRows_);
}

void MacroEventList::ScrollToMiddle(int index)
{
    SetTopRow(index - visibleRows_ / 2);
}

void MacroEventList::DeleteSelected()
{
    const int first = FirstSelected();
    if (first < 0)
        return;
    // Runs from the back so that an erase does not shift the indexes still to be visited.
    for (int i = Count() - 1; i >= 0; --i) {
        if (selected_[i]) {
            entries_.erase(entries_.begin() + i);
            selected_.erase(selected_.begin() + i);
        }
    }
    // Focus goes to the entry that followed the first deleted one: deleting 2 and 3 of six focuses
    // the old entry 4, now at 2. An emptied list gives -1.
    focus_ = std::min(first, Count() - 1);
    SelectOnly(focus_);
    SetTopRow(top_);
}

bool MacroEventList::MoveSelected(int direction)
{
    if (Count() < 2 || !FocusValid() || SelectedCount() == 0)
        return false;
    if ((direction < 0 && FirstSelected() == 0) || (direction > 0 && LastSelected() == Count() - 1))
        return false;
    const int n = Count();
    const auto moveOne = [&](int i) {
        const int j = i + direction;
        std::swap(entries_[i], entries_[j]);
        std::swap(selected_[i], selected_[j]);
        if (focus_ == i)
            focus_ = j;
        else if (focus_ == j)
            focus_ = i;
    };
    // The walk starts at the end the block moves towards. Moving 2 and 3 up swaps 2 with 1, then 3
    // with the unselected entry now at 2; the other order would swap the two selected entries with
    // each other.
    if (direction < 0) {
        for (int i = 1; i < n; ++i)
            if (selected_[i])
                moveOne(i);
    } else {
        for (int i = n - 2; i >= 0; --i)
            if (selected_[i])
                moveOne(i);
    }
    // Keep the moved block in view.
    const int first = FirstSelected();
    const int last = LastSelected();
    const int rows = visibleRows_;
    // A block leaving at the top is placed at the bottom of the window, and one leaving at the
    // bottom at its top. With top row 5 and 10 rows, a block now at 13..15 sets the top row to 5 +
    // 10 - 3 + 1 = 13.
    const int length = std::min(last - first + 1, rows);
    if (first < top_)
        SetTopRow(first + length - rows);
    else if ((last - first + 1 > rows ? first + rows - 1 : last) >= top_ + rows)
        SetTopRow(top_ + rows - length + 1);
    return true;
}

int MacroEventList::InsertDelay(bool after)
{
    if (!CanInsertAtFocus() || !FocusValid())
        return -1;
    // Inserting before takes the focused entry's own index and pushes it down one; Insert then
    // focuses the new delay.
    const int index = after ? focus_ + 1 : focus_;
    return Insert(index, DelayEntry(kDefaultInsertedDelay)) ? index : -1;
}

void MacroEventList::SetDelay(int index, int ms)
{
    if (index < 0 || index >= Count())
        return;
    ms = std::clamp(ms, 1, kMaxDelayMs);
    // Replaces the entry whole, so its text and tag keep showing the same delay.
    entries_[index] = DelayEntry(ms);
}
