// The macro window's recording and event list.
#include "dialogs/FormSetupEvents.h"

#include "dialogs/FormSetupInsert.h"
#include "dialogs/FormSetupKeys.h"
#include "dialogs/FormSetupMacros.h"
#include "dialogs/MacroLists.h"
#include "platform/KeyTap.h"
#include "skin/CenterEdit.h"
#include "skin/SkinImage.h"
#include "skin/UnitHint.h"
#include "texts/TextTables.h"
#include "util/KeyTable.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWindow>
#include <utility>

using namespace setup;

// Records keystrokes into the open macro's event list, names the key of a key mode, and edits the
// list by button, menu and in-place delay field. A keystroke enters at HandleKeystroke, is
// filtered by the recorder, and then fills the key field or becomes an entry in s_.events. That
// list is the model: RefreshEventList copies it to the widget, and OnEventSelectionChanged carries
// the user's selection back. The edits here reach the stored macro through WriteBack, so a change
// to the entries has to be followed by it. Whoever starts a recording sets the recorder's
// insertPosition first, because StartRecording decides by it whether the old entries stay.
TSetupRecorder::TSetupRecorder(SetupParts& parts) : s_(parts)
{
    // Another window of the program taking the keyboard (a message box, a
    // file dialog) ends recording.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, s_.window, [this](QWindow* window) {
        // The window is null when no window of the program has the focus, so switching to another
        // program does not end recording here; HandleKeystroke covers that case with the next key.
        if (s_.recorder.recording && window && window != s_.window->windowHandle())
            StopRecording();
    });
    QObject::connect(s_.eventList, &QListWidget::itemSelectionChanged, s_.window, [this] { OnEventSelectionChanged(); });
    QObject::connect(s_.eventList, &TSkinRowList::rightClicked, s_.window,
                     [this](const QPoint& pos) { OnEventContextMenu(pos); });
    QObject::connect(s_.eventList, &QListWidget::itemDoubleClicked, s_.window, [this](QListWidgetItem* item) {
        const int row = s_.eventList->row(item);
        if (s_.events.SelectedCount() == 1 && s_.events.At(row).Kind() == kEntryDelay)
            StartDelayEdit(row);
    });
    // Enter emits returnPressed and then editingFinished, and losing the focus emits
    // editingFinished alone. The first call to FinishDelayEdit sets delayEditRow to -1, so an edit
    // is committed once whichever signals follow.
    QObject::connect(s_.delayEdit, &QLineEdit::returnPressed, s_.window,
                     [this] { FinishDelayEdit(true, s_.delayEdit->text()); });
    QObject::connect(s_.delayEdit, &QLineEdit::editingFinished, s_.window, [this] {
        if (s_.delayEditRow >= 0)
            FinishDelayEdit(true, s_.delayEdit->text());
    });
}

// ---- Keystrokes ----

bool TSetupRecorder::KeyCaptureActive() const
{
    // The key field captures while it has the focus (or would have it when
    // the window is active), so the number fields still take digits.
    return (s_.mode == ComboKey || s_.mode == FireKey) && s_.keyEdit->isVisible() && s_.window->focusWidget() == s_.keyEdit;
}

// Returns whether the keystroke is swallowed. That depends on the window and the mode, not on
// Accept: a key the recorder refuses is still kept from other windows while this one captures or
// records.
bool TSetupRecorder::HandleKeystroke(const TapKey& tap)
{
    // Keys go to this window only while it is the active one; a message box
    // over it ends recording (the tap is suspended) and gets its keys.
    // A window that has closed may still be reported active until the next
    // activation arrives; it cannot be what the user types into.
    const QWidget* active = QApplication::activeWindow();
    // An active window that is null or hidden counts as this one as long as this one is visible; a
    // visible other window does not.
    const bool ours = active == s_.window || ((!active || !active->isVisible()) && s_.window->isVisible());
    const bool capture = KeyCaptureActive();
    const bool recording = s_.recorder.recording;
    // The key belongs to another window, so it is let through, and the recording ends before the
    // key can get into the macro.
    if (!ours && recording) {
        StopRecording();
        return false;
    }
    // Pause ends a recording made from the keyboard alone, where every other
    // key is recorded; it is not recorded itself.
    constexpr int kPauseScan = 0x45;
    // The scan code alone is not enough: 0x45 with the extended flag is a different key and is
    // recorded like the others. A release that arrives while still recording, as when Pause was
    // already held at the start, is swallowed without stopping.
    if (ours && recording && tap.scanCode == kPauseScan && !(tap.flags & kKeyFlagExtended)) {
        if (!(tap.flags & kKeyFlagUp))
            StopRecording();
        return true;
    }
    AcceptedKey key;
    // Accept sees each keystroke that gets this far, even when neither branch below uses the
    // result.
    if (s_.recorder.Accept({tap.scanCode, tap.flags, tap.time}, key)) {
        if (capture) {
            // Only the press names the key; the release is swallowed without effect.
            if (key.press)
                (s_.mode == ComboKey ? static_cast<TSetupKeyMode*>(s_.combo) : s_.fire)->SetKeyField(key.word);
        } else if (recording) {
            // When Record reports that there is no room, the list is shown first and recording
            // then ends by the normal way, which writes back what was recorded.
            const bool room = s_.recorder.Record(key, DelaysInForce(), s_.events);
            RefreshEventList();
            if (!room)
                StopRecording();
        }
    }
    // `recording` holds the state from before this key, so the key that ended a full recording is
    // swallowed too.
    return ours && (capture || recording);
}

RecordDelays TSetupRecorder::DelaysInForce() const
{
    // The insert page has delay settings of its own, so a passage recorded there can use other
    // delays than the macro's record. This is asked for each recorded key.
    return RecordDelays::FromRecord(s_.insert->IsOpen() ? s_.insert->Header() : GetMacroStore().workingRecord);
}

// ---- Recording ----

void TSetupRecorder::ToggleRecording()
{
    if (s_.recorder.recording) {
        StopRecording();
        return;
    }
    // A recording needs a slot to be written to. The buttons are set back to the recorder's state
    // before the message box comes up, so Start does not look pressed behind it.
    if (s_.macros->SelectedMacro() < 0) {
        ShowRecordingState();
        ShowMessageBox(kMessageHintSkin, GetText(TextId::SelectMacroBeforeRecording), QString(), QString());
        return;
    }
    StartRecording();
}

// Expects a selected macro and insertPosition already set. A negative position means a new
// recording that replaces the entries; zero or more means recording into the existing list at that
// place.
void TSetupRecorder::StartRecording()
{
    MacroStore& store = GetMacroStore();
    if (s_.recorder.insertPosition < 0) {
        // Only the data is replaced by the template; the name and the other settings of the
        // working record stay. The stored slot is not touched until StopRecording writes back.
        store.workingRecord.data = MacroTemplate();
        s_.events.Clear();
    }
    if (store.NameAt(s_.macros->SelectedMacro()).isEmpty()) {
        store.NameUnnamed(false);
        s_.macros->ShowDropDownName(store.NameAt(s_.macros->SelectedMacro()));
    }
    s_.recorder.Reset();
    s_.recorder.recording = true;
    // The macro manager wants the tap only while it records; StopRecording gives it up again.
    s_.tap->SetWanted(true);
    RefreshEventList();
    s_.macros->UpdateMacroButtons();
    UpdateEditButtons();
    s_.insert->Update();
    FlushImage(s_.page.get(), false);
}

// Ends the recording and keeps its keys: the list is written back, the macro is reloaded, and
// selection, focus and scroll position are restored. The insert page's Cancel does not come
// through here, because it must not write back.
void TSetupRecorder::StopRecording()
{
    // Top row, selection and focus are noted before the reload below, which fills the list anew.
    const int top = s_.eventList->TopRow();
    std::vector<int> selection;
    for (int i = 0; i < s_.events.Count(); ++i)
        if (s_.events.IsSelected(i))
            selection.push_back(i);
    const int focus = s_.events.Focus();
    s_.recorder.Reset();
    s_.recorder.recording = false;
    // The key modes capture keys without recording, so they go on needing the tap.
    s_.tap->SetWanted(s_.mode == ComboKey || s_.mode == FireKey);
    if (s_.events.Count() > 0)
        s_.macros->WriteBack(false);
    // Reload the macro from its slot: a fresh recording without keys leaves it as it was.
    if (s_.macros->SelectedMacro() >= 0)
        s_.macros->SelectMacroRow(s_.macros->SelectedMacro());
    SelectEvents(selection, focus);
    // This has to come after SelectEvents, which takes the top row from the widget as it stands
    // and would otherwise keep the position the reload left.
    s_.eventList->SetTopRow(top);
    s_.macros->UpdateMacroButtons();
    UpdateEditButtons();
    s_.insert->Update();
    FlushImage(s_.page.get(), false);
}

void TSetupRecorder::ShowRecordingState()
{
    TSkin* page = s_.page.get();
    if (!page || s_.mode != MacroManager)
        return;
    const bool rec = s_.recorder.recording;
    // While the insert page is open its own button shows the recording, so the main page's button
    // stays off, reads Start and is disabled.
    SetButtonOn(page, S("BUTTON_Start_Record"), rec && !s_.insert->IsOpen());
    SetButtonText(page, S("BUTTON_Start_Record"), GetText(rec && !s_.insert->IsOpen() ? TextId::Stop : TextId::Start));
    const bool selected = s_.macros->SelectedMacro() >= 0;
    SetButtonEnabled(page, S("BUTTON_Start_Record"), !s_.insert->IsOpen());
    SetButtonEnabled(page, S("BUTTON_Record_Start"), selected && !rec && !s_.insert->IsOpen());
    SetButtonEnabled(page, S("BUTTON_Record_Stop"), selected && rec && !s_.insert->IsOpen());
}

// ---- Event list ----

void TSetupRecorder::RefreshEventList()
{
    // Without the blocker, setSelected would call OnEventSelectionChanged halfway through the
    // loop, and it would copy the half-updated selection back over the model.
    const QSignalBlocker block(s_.eventList);
    const int count = s_.events.Count();
    // Rows are reused; only the difference in number is created or dropped.
    while (s_.eventList->count() > count)
        delete s_.eventList->takeItem(s_.eventList->count() - 1);
    while (s_.eventList->count() < count)
        s_.eventList->addItem(new QListWidgetItem());
    for (int i = 0; i < count; ++i) {
        QListWidgetItem* item = s_.eventList->item(i);
        const MacroListEntry& e = s_.events.At(i);
        if (item->text() != e.text)
            item->setText(e.text);
        item->setData(Qt::UserRole, e.tag);
        item->setSelected(s_.events.IsSelected(i));
    }
    // NoUpdate moves the current row without touching the selection that the loop has just set.
    if (s_.events.FocusValid())
        s_.eventList->setCurrentRow(s_.events.Focus(), QItemSelectionModel::NoUpdate);
    s_.events.SetVisibleRows(s_.eventList->VisibleRows());
    // The scroll position comes from the model, so a caller that wants the view to stay puts the
    // widget's TopRow into s_.events before refreshing.
    s_.eventList->SetTopRow(s_.events.TopRow());
}

void TSetupRecorder::SelectEvents(const std::vector<int>& rows, int focus)
{
    s_.events.SelectOnly(-1);
    for (int r : rows)
        s_.events.SetSelected(r, true);
    // A focus past the end becomes none: with 5 entries, 4 is kept and 5 turns into -1.
    s_.events.SetFocus(focus < s_.events.Count() ? focus : -1);
    s_.events.SetTopRow(s_.eventList->TopRow());
    RefreshEventList();
    UpdateEditButtons();
}

void TSetupRecorder::OnEventSelectionChanged()
{
    for (int i = 0; i < s_.eventList->count(); ++i)
        s_.events.SetSelected(i, s_.eventList->item(i)->isSelected());
    s_.events.SetFocus(s_.eventList->currentRow());
    // Commands act on the focus, so with a single selected row the focus must be that row. If rows
    // 2 and 4 were selected and 4 is deselected, the current row is still 4 and the focus is moved
    // to 2.
    if (s_.events.SelectedCount() == 1 && !s_.events.IsSelected(s_.events.Focus()))
        s_.events.SetFocus(s_.events.FirstSelected());
    s_.events.SetTopRow(s_.eventList->TopRow());
    // The typed delay goes to the row noted in delayEditRow, not to the newly selected one.
    if (s_.delayEditRow >= 0)
        FinishDelayEdit(true, s_.delayEdit->text());
    UpdateEditButtons();
}

void TSetupRecorder::OnEventContextMenu(const QPoint& pos)
{
    QListWidgetItem* item = s_.eventList->itemAt(pos);
    if (!item)
        return;
    const int row = s_.eventList->row(item);
    // A right click inside a selection keeps it, so Delete can act on several rows; a click on an
    // unselected row selects that row alone.
    if (!s_.events.IsSelected(row))
        s_.events.SelectOnly(row);
    s_.events.SetFocus(row);
    s_.events.SetTopRow(s_.eventList->TopRow());
    RefreshEventList();
    s_.eventList->setFocus();
    UpdateEditButtons();
    // The state of the Delete button stands for whether the list can be edited now.
    // UpdateEditButtons must have run just before, as it sets both this state and which actions
    // the menu shows.
    if (IsButtonEnabled(s_.page.get(), S("Macro_Item_Delete")) || s_.events.Count() == 0)
        s_.editMenu->popup(s_.eventList->viewport()->mapToGlobal(pos));
}

void TSetupRecorder::UpdateEditButtons()
{
    TSkin* page = s_.page.get();
    if (!page || s_.mode != MacroManager)
        return;
    // The insert page works on the entry chosen before it opened; the list stays as it is meanwhile.
    const bool allowed = s_.macros->SelectedMacro() >= 0 && !s_.recorder.recording && !s_.insert->IsOpen() &&
                         (s_.events.Count() == 0 || s_.events.FocusValid());
    // Inserting needs one definite place, so the delay, insert and record commands depend on this
    // as well as on `allowed`.
    const bool one = s_.events.CanInsertAtFocus();
    const bool insertPages = s_.insert->HasPages();
    SetButtonEnabled(page, S("Insert_Delay"), allowed && one);
    SetButtonEnabled(page, S("Macro_Item_Delete"), allowed && s_.events.SelectedCount() > 0);
    SetButtonEnabled(page, S("Macro_Item_Up"), allowed && s_.events.CanMoveUp());
    SetButtonEnabled(page, S("Macro_Item_Down"), allowed && s_.events.CanMoveDown());
    // The button stays enabled while the insert page is open because a second click on it closes
    // the page.
    SetButtonEnabled(page, S("Macro_Item_Insert"), s_.insert->IsOpen() || (allowed && insertPages && one));
    // Deleting everything needs no focused entry, so the condition is spelled out here and does
    // not use `allowed`.
    SetButtonEnabled(page, S("Macro_Item_Delete_All"),
                     s_.macros->SelectedMacro() >= 0 && !s_.recorder.recording && s_.events.Count() > 0 && !s_.insert->IsOpen());
    for (QAction* action : s_.editMenu->actions()) {
        const QString c = action->objectName();
        bool visible = allowed;
        // The prefixes cover both forms of each command: InsertDelay and InsertDelay1,
        // StartRecordBefore and StartRecordAfter.
        if (c.startsWith(S("InsertDelay")) || c.startsWith(S("StartRecord")))
            visible = allowed && one;
        else if (c == u"EditDelay")
            visible = allowed && s_.events.FocusIsDelay();
        else if (c == u"Delete")
            visible = allowed && s_.events.SelectedCount() > 0;
        action->setVisible(visible);
    }
    FlushImage(page, false);
}

void TSetupRecorder::SetUpEditMenu()
{
    // Clearing first lets the menu be set up again without doubling its entries.
    s_.editMenu->clear();
    const std::pair<const char*, TextId> items[] = {{"StartRecordBefore", TextId::StartRecordBefore},
                                                 {"StartRecordAfter", TextId::StartRecordAfter},
                                                 {"InsertDelay", TextId::InsertDelayBefore},
                                                 {"InsertDelay1", TextId::InsertDelayAfter},
                                                 {"EditDelay", TextId::EditDelay},
                                                 {"Delete", TextId::Delete}};
    for (const auto& [command, text] : items) {
        QAction* action = s_.editMenu->addAction(EscapeMenuText(GetText(text)));
        // The object name is the command itself, independent of the translated caption.
        // UpdateEditButtons compares it, so a renamed command has to be changed there and in
        // RunEditCommand too.
        action->setObjectName(S(command));
        QObject::connect(action, &QAction::triggered, s_.window, [this, c = S(command)] { RunEditCommand(c); });
    }
}

bool TSetupRecorder::OnListClick(const QString& name)
{
    MacroEventList& events = s_.events;
    if (name == u"Insert_Delay") {
        RunEditCommand(S("InsertDelay"));
    } else if (name == u"Macro_Item_Delete") {
        RunEditCommand(S("Delete"));
    } else if (name == u"Macro_Item_Delete_All") {
        if (ShowMessageBox(kMessageSkin, GetText(TextId::DeleteMacroContentQuestion), QString(), QString()) == MESSAGE_CONFIRM) {
            events.Clear();
            s_.macros->WriteBack(false);
            RefreshEventList();
        }
    } else if (name == u"Macro_Item_Up" || name == u"Macro_Item_Down") {
        // The model is told what the widget shows before the move, because the refresh afterwards
        // scrolls the widget to the model's top row.
        events.SetVisibleRows(s_.eventList->VisibleRows());
        events.SetTopRow(s_.eventList->TopRow());
        if (events.MoveSelected(name == u"Macro_Item_Up" ? -1 : +1))
            s_.macros->WriteBack(false);
        RefreshEventList();
    } else {
        return false;
    }
    return true;
}

void TSetupRecorder::RunEditCommand(const QString& command)
{
    // The same limits as for the buttons are checked again, since a command can also arrive from
    // the menu or directly through the window.
    if (s_.macros->SelectedMacro() < 0 || s_.recorder.recording || s_.insert->IsOpen())
        return;
    s_.events.SetTopRow(s_.eventList->TopRow());
    if (command == u"Delete") {
        s_.events.DeleteSelected();
    } else if (command == u"InsertDelay" || command == u"InsertDelay1") {
        // A negative row means nothing was inserted, and control then falls through to the common
        // end of the method.
        const int row = s_.events.InsertDelay(command == u"InsertDelay1");
        if (row >= 0) {
            s_.macros->WriteBack(false);
            // The widget must have the new row before StartDelayEdit, which scrolls to its item
            // and measures it.
            RefreshEventList();
            StartDelayEdit(row);
            UpdateEditButtons();
            return;
        }
    } else if (command == u"EditDelay") {
        if (s_.events.FocusIsDelay())
            StartDelayEdit(s_.events.Focus());
        return;
    } else if (command == u"StartRecordBefore" || command == u"StartRecordAfter") {
        const int focus = s_.events.FocusValid() ? s_.events.Focus() : -1;
        // With the focus on entry 3, Before records at 3 and After at 4. Without a focus the
        // position is -1, which StartRecording takes as a new recording.
        s_.recorder.insertPosition = focus < 0 ? -1 : (command == u"StartRecordAfter" ? focus + 1 : focus);
        ToggleRecording();
        return;
    }
    // After a deletion only the focused entry stays selected.
    s_.events.SelectOnly(s_.events.Focus());
    s_.macros->WriteBack(false);
    RefreshEventList();
    UpdateEditButtons();
}

void TSetupRecorder::StartDelayEdit(int row)
{
    if (row < 0 || row >= s_.events.Count() || s_.events.At(row).Kind() != kEntryDelay)
        return;
    // A row of zero or more marks the edit as open; the signal handlers and FinishDelayEdit go by
    // it.
    s_.delayEditRow = row;
    // Scrolling comes before measuring, as the rectangle depends on the scroll position.
    s_.eventList->scrollToItem(s_.eventList->item(row));
    const QRect r = s_.eventList->visualItemRect(s_.eventList->item(row));
    const EventColumns& c = s_.eventList->Columns();
    // The field is no taller than its row and is centred in it: with a font height of 16, a row of
    // 30 gives a field of 20 placed 5 below the row's top, while a row of 18 gives 18.
    const int height = std::min(r.height(), s_.delayEdit->fontMetrics().height() + 4);
    const QPoint topLeft = s_.eventList->viewport()->mapTo(s_.window, QPoint(r.left() + c.keyLeft, r.top() + (r.height() - height) / 2));
    s_.delayEdit->setGeometry(QRect(topLeft, QSize(std::max(c.keyWidth, 40), height)));
    s_.delayEdit->setText(s_.events.At(row).text);
    // The list is disabled so that the user cannot select or move rows under the open field;
    // FinishDelayEdit enables it again.
    s_.eventList->setEnabled(false);
    s_.delayEdit->show();
    s_.delayEdit->raise();
    s_.delayEdit->setFocus();
    s_.delayEdit->selectAll();
}

void TSetupRecorder::CommitOpenDelayEdit()
{
    if (s_.delayEditRow >= 0)
        FinishDelayEdit(true, s_.delayEdit->text());
}

void TSetupRecorder::FinishDelayEdit(bool commit, const QString& text)
{
    const int row = s_.delayEditRow;
    if (row < 0)
        return;
    // The edit is marked closed before anything else, because hiding the field takes its focus and
    // can emit editingFinished, which leads back here.
    s_.delayEditRow = -1;
    const int top = s_.eventList->TopRow();
    // The row is checked again in case the list has become shorter since the edit was opened.
    if (commit && row < s_.events.Count()) {
        s_.events.SetDelay(row, DelayFromText(text));
        s_.macros->WriteBack(false);
    }
    s_.delayEdit->hide();
    s_.eventList->setEnabled(!s_.recorder.recording && !s_.insert->IsOpen());
    s_.events.SetTopRow(top);
    RefreshEventList();
    s_.eventList->setFocus();
}

