// The macro window's recording, event list and insert pages.
#include "dialogs/FormSetup.h"

#include "dialogs/FormSetupInternal.h"
#include "dialogs/MacroLists.h"
#include "platform/KeyTap.h"
#include "skin/CenterEdit.h"
#include "skin/SkinImage.h"
#include "skin/UnitHint.h"
#include "texts/TextTables.h"
#include "util/KeyTable.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

using namespace setup;

// ---- Keystrokes ----

bool TFormSetup::KeyCaptureActive() const
{
    // The key field captures while it has the focus (or would have it when
    // the window is active), so the number fields still take digits.
    return (mode_ == ComboKey || mode_ == FireKey) && keyEdit_->isVisible() && focusWidget() == keyEdit_;
}

bool TFormSetup::HandleKeystroke(const TapKey& tap)
{
    // Keys go to this window only while it is the active one; a message box
    // over it ends recording (see OnTapSuspended) and gets its keys.
    // A window that has closed may still be reported active until the next
    // activation arrives; it cannot be what the user types into.
    const QWidget* active = QApplication::activeWindow();
    const bool ours = active == this || ((!active || !active->isVisible()) && isVisible());
    const bool capture = KeyCaptureActive();
    const bool recording = recorder_.recording;
    if (!ours && recording) {
        StopRecording();
        return false;
    }
    // Pause ends a recording made from the keyboard alone, where every other
    // key is recorded; it is not recorded itself.
    constexpr int kPauseScan = 0x45;
    if (ours && recording && tap.scanCode == kPauseScan && !(tap.flags & kKeyFlagExtended)) {
        if (!(tap.flags & kKeyFlagUp))
            StopRecording();
        return true;
    }
    AcceptedKey key;
    if (recorder_.Accept({tap.scanCode, tap.flags, tap.time}, key)) {
        if (capture) {
            if (key.press)
                SetKeyField(key.word);
        } else if (recording) {
            const bool room = recorder_.Record(key, DelaysInForce(), events_);
            RefreshEventList();
            if (!room)
                StopRecording();
        }
    }
    return ours && (capture || recording);
}

void TFormSetup::OnTapSuspended()
{
    recorder_.Reset();
}

RecordDelays TFormSetup::DelaysInForce() const
{
    return RecordDelays::FromRecord(insertOpen_ ? insertHeader_ : GetMacroStore().workingRecord);
}

// ---- Recording ----

void TFormSetup::ToggleRecording()
{
    if (recorder_.recording) {
        StopRecording();
        return;
    }
    if (selectedMacro_ < 0) {
        ShowRecordingState();
        ShowMessageBox(kMessageHintSkin, GetText(TextId::SelectMacroBeforeRecording), QString(), QString());
        return;
    }
    StartRecording();
}

void TFormSetup::StartRecording()
{
    MacroStore& store = GetMacroStore();
    if (recorder_.insertPosition < 0) {
        store.workingRecord.data = MacroTemplate();
        events_.Clear();
    }
    if (store.NameAt(selectedMacro_).isEmpty()) {
        store.NameUnnamed(false);
        ShowDropDownName(store.NameAt(selectedMacro_));
    }
    recorder_.Reset();
    recorder_.recording = true;
    tap_->SetWanted(true);
    RefreshEventList();
    UpdateMacroButtons();
    UpdateEditButtons();
    UpdateInsertPage();
    FlushImage(page_.get(), false);
}

void TFormSetup::StopRecording()
{
    const int top = eventList_->TopRow();
    std::vector<int> selection;
    for (int i = 0; i < events_.Count(); ++i)
        if (events_.IsSelected(i))
            selection.push_back(i);
    const int focus = events_.Focus();
    recorder_.Reset();
    recorder_.recording = false;
    tap_->SetWanted(mode_ == ComboKey || mode_ == FireKey);
    if (events_.Count() > 0)
        WriteBack(false);
    // Reload the macro from its slot: a fresh recording without keys leaves it as it was.
    if (selectedMacro_ >= 0)
        SelectMacroRow(selectedMacro_);
    SelectEvents(selection, focus);
    eventList_->SetTopRow(top);
    UpdateMacroButtons();
    UpdateEditButtons();
    UpdateInsertPage();
    FlushImage(page_.get(), false);
}

void TFormSetup::ShowRecordingState()
{
    TSkin* page = page_.get();
    if (!page || mode_ != MacroManager)
        return;
    const bool rec = recorder_.recording;
    SetButtonOn(page, S("BUTTON_Start_Record"), rec && !insertOpen_);
    SetButtonText(page, S("BUTTON_Start_Record"), GetText(rec && !insertOpen_ ? TextId::Stop : TextId::Start));
    const bool selected = selectedMacro_ >= 0;
    SetButtonEnabled(page, S("BUTTON_Start_Record"), !insertOpen_);
    SetButtonEnabled(page, S("BUTTON_Record_Start"), selected && !rec && !insertOpen_);
    SetButtonEnabled(page, S("BUTTON_Record_Stop"), selected && rec && !insertOpen_);
}

// ---- Event list ----

void TFormSetup::RefreshEventList()
{
    const QSignalBlocker block(eventList_);
    const int count = events_.Count();
    // Rows are reused; only the difference in number is created or dropped.
    while (eventList_->count() > count)
        delete eventList_->takeItem(eventList_->count() - 1);
    while (eventList_->count() < count)
        eventList_->addItem(new QListWidgetItem());
    for (int i = 0; i < count; ++i) {
        QListWidgetItem* item = eventList_->item(i);
        const MacroListEntry& e = events_.At(i);
        if (item->text() != e.text)
            item->setText(e.text);
        item->setData(Qt::UserRole, e.tag);
        item->setSelected(events_.IsSelected(i));
    }
    if (events_.FocusValid())
        eventList_->setCurrentRow(events_.Focus(), QItemSelectionModel::NoUpdate);
    events_.SetVisibleRows(eventList_->VisibleRows());
    eventList_->SetTopRow(events_.TopRow());
}

void TFormSetup::SelectEvents(const std::vector<int>& rows, int focus)
{
    events_.SelectOnly(-1);
    for (int r : rows)
        events_.SetSelected(r, true);
    events_.SetFocus(focus < events_.Count() ? focus : -1);
    events_.SetTopRow(eventList_->TopRow());
    RefreshEventList();
    UpdateEditButtons();
}

void TFormSetup::OnEventSelectionChanged()
{
    for (int i = 0; i < eventList_->count(); ++i)
        events_.SetSelected(i, eventList_->item(i)->isSelected());
    events_.SetFocus(eventList_->currentRow());
    if (events_.SelectedCount() == 1 && !events_.IsSelected(events_.Focus()))
        events_.SetFocus(events_.FirstSelected());
    events_.SetTopRow(eventList_->TopRow());
    if (delayEditRow_ >= 0)
        FinishDelayEdit(true, delayEdit_->text());
    UpdateEditButtons();
}

void TFormSetup::OnEventContextMenu(const QPoint& pos)
{
    QListWidgetItem* item = eventList_->itemAt(pos);
    if (!item)
        return;
    const int row = eventList_->row(item);
    if (!events_.IsSelected(row))
        events_.SelectOnly(row);
    events_.SetFocus(row);
    events_.SetTopRow(eventList_->TopRow());
    RefreshEventList();
    eventList_->setFocus();
    UpdateEditButtons();
    if (IsButtonEnabled(page_.get(), S("Macro_Item_Delete")) || events_.Count() == 0)
        editMenu_->popup(eventList_->viewport()->mapToGlobal(pos));
}

void TFormSetup::UpdateEditButtons()
{
    TSkin* page = page_.get();
    if (!page || mode_ != MacroManager)
        return;
    // The insert page works on the entry chosen before it opened; the list stays as it is meanwhile.
    const bool allowed = selectedMacro_ >= 0 && !recorder_.recording && !insertOpen_ &&
                         (events_.Count() == 0 || events_.FocusValid());
    const bool one = events_.CanInsertAtFocus();
    const bool insertPages = insertPage_ && insertDelayPage_;
    SetButtonEnabled(page, S("Insert_Delay"), allowed && one);
    SetButtonEnabled(page, S("Macro_Item_Delete"), allowed && events_.SelectedCount() > 0);
    SetButtonEnabled(page, S("Macro_Item_Up"), allowed && events_.CanMoveUp());
    SetButtonEnabled(page, S("Macro_Item_Down"), allowed && events_.CanMoveDown());
    SetButtonEnabled(page, S("Macro_Item_Insert"), insertOpen_ || (allowed && insertPages && one));
    SetButtonEnabled(page, S("Macro_Item_Delete_All"),
                     selectedMacro_ >= 0 && !recorder_.recording && events_.Count() > 0 && !insertOpen_);
    for (QAction* action : editMenu_->actions()) {
        const QString c = action->objectName();
        bool visible = allowed;
        if (c.startsWith(S("InsertDelay")) || c.startsWith(S("StartRecord")))
            visible = allowed && one;
        else if (c == u"EditDelay")
            visible = allowed && events_.FocusIsDelay();
        else if (c == u"Delete")
            visible = allowed && events_.SelectedCount() > 0;
        action->setVisible(visible);
    }
    FlushImage(page, false);
}

void TFormSetup::RunEditCommand(const QString& command)
{
    if (selectedMacro_ < 0 || recorder_.recording || insertOpen_)
        return;
    events_.SetTopRow(eventList_->TopRow());
    if (command == u"Delete") {
        events_.DeleteSelected();
    } else if (command == u"InsertDelay" || command == u"InsertDelay1") {
        const int row = events_.InsertDelay(command == u"InsertDelay1");
        if (row >= 0) {
            WriteBack(false);
            RefreshEventList();
            StartDelayEdit(row);
            UpdateEditButtons();
            return;
        }
    } else if (command == u"EditDelay") {
        if (events_.FocusIsDelay())
            StartDelayEdit(events_.Focus());
        return;
    } else if (command == u"StartRecordBefore" || command == u"StartRecordAfter") {
        const int focus = events_.FocusValid() ? events_.Focus() : -1;
        recorder_.insertPosition = focus < 0 ? -1 : (command == u"StartRecordAfter" ? focus + 1 : focus);
        ToggleRecording();
        return;
    }
    events_.SelectOnly(events_.Focus());
    WriteBack(false);
    RefreshEventList();
    UpdateEditButtons();
}

void TFormSetup::StartDelayEdit(int row)
{
    if (row < 0 || row >= events_.Count() || events_.At(row).Kind() != kEntryDelay)
        return;
    delayEditRow_ = row;
    eventList_->scrollToItem(eventList_->item(row));
    const QRect r = eventList_->visualItemRect(eventList_->item(row));
    const EventColumns& c = eventList_->Columns();
    const int height = std::min(r.height(), delayEdit_->fontMetrics().height() + 4);
    const QPoint topLeft = eventList_->viewport()->mapTo(this, QPoint(r.left() + c.keyLeft, r.top() + (r.height() - height) / 2));
    delayEdit_->setGeometry(QRect(topLeft, QSize(std::max(c.keyWidth, 40), height)));
    delayEdit_->setText(events_.At(row).text);
    eventList_->setEnabled(false);
    delayEdit_->show();
    delayEdit_->raise();
    delayEdit_->setFocus();
    delayEdit_->selectAll();
}

void TFormSetup::FinishDelayEdit(bool commit, const QString& text)
{
    const int row = delayEditRow_;
    if (row < 0)
        return;
    delayEditRow_ = -1;
    const int top = eventList_->TopRow();
    if (commit && row < events_.Count()) {
        events_.SetDelay(row, DelayFromText(text));
        WriteBack(false);
    }
    delayEdit_->hide();
    eventList_->setEnabled(!recorder_.recording && !insertOpen_);
    events_.SetTopRow(top);
    RefreshEventList();
    eventList_->setFocus();
}

bool TFormSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (watched == delayEdit_) {
            FinishDelayEdit(false, QString());
            return true;
        }
        if (watched == nameEdit_) {
            CancelMacroName();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Insert pages ----

void TFormSetup::OpenInsertPage(int choice)
{
    TSkinButton* area = FindButton(page_.get(), S("Page Insert Option"));
    if (!area || recorder_.recording)
        return;
    insertChoice_ = std::clamp(choice, 0, 3);
    CreateInsertPages(page_.get());
    if (!insertPage_)
        return;
    insertOpen_ = true;
    const bool delayChoice = insertChoice_ >= 2;
    static const TextId choiceTexts[] = {TextId::StartRecordBefore, TextId::StartRecordAfter, TextId::InsertDelayBefore, TextId::InsertDelayAfter};
    for (TSkin* page : {insertPage_.get(), insertDelayPage_.get()}) {
        if (!page)
            continue;
        SetButtonTextStyle(page, S("Insert Mode Select"), GetText(choiceTexts[insertChoice_]),
                           {.align = -1, .looks = StateLooks(10, STYLE_BOLD, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0x4B4B4B)});
        ButtonCaption(page, S("Ok"), GetText(TextId::SaveButton));
        ButtonCaption(page, S("Cancel"), GetText(TextId::Cancel));
        ButtonCaption(page, S("BUTTON_Start_Record"), GetText(TextId::Start), 11);
        Label(page, S("Caption Delay Time"), GetText(TextId::DelayTime), 10, -1, true);
        Label(page, S("Caption Delay On"), GetText(TextId::RecordDelay));
        Label(page, S("Caption Delay Off"), GetText(TextId::WithoutDelay));
        Label(page, S("Caption Delay Fixed"), GetText(TextId::FixedDelay));
        Label(page, S("Caption Edit Delay"), S("ms"));
        MakeToggle(page, {S("BUTTON_Delay_ON"), S("BUTTON_Delay_OFF"), S("BUTTON_Delay_ON_FIXED")}, 2);
        MakeToggle(page, S("BUTTON_Delay_ON_OFF"), -1, false);
        MakeToggle(page, S("BUTTON_Start_Record"), -1, false);
    }
    ShowDelayRadios(insertPage_.get(), insertHeader_);
    Label(page_.get(), S("Caption Insert Option"), GetText(TextId::Insert), 10, -1, true);
    SetButtonOn(page_.get(), S("Macro_Item_Insert"), true);
    insertImage_->show();
    insertImage_->raise();
    repeatEdit_->hide();
    fixedDelayEdit_->hide();
    if (delayChoice && insertDelayPage_) {
        insertDelayImage_->show();
        insertDelayImage_->raise();
        LayOutNumberField(insertDelayPage_.get(), S("Edit_Fixed_Delay"), S("Caption Delay Fixed"),
                          S("Macro_DelayEdit.bmp"), insertDelayEdit_);
        if (insertDelayEdit_->text().isEmpty())
            insertDelayEdit_->setText(QString::number(kDefaultInsertedDelay));
        fixedDelay1Edit_->hide();
    } else {
        insertDelayImage_->hide();
        insertDelayEdit_->hide();
        LayOutNumberField(insertPage_.get(), S("Edit_Fixed_Delay"), S("Caption Delay Fixed"), S("Macro_DelayEdit.bmp"),
                          fixedDelay1Edit_);
        fixedDelay1Edit_->setText(QString::number(std::clamp(int(insertHeader_.fixedDelay), 1, 1000)));
    }
    // The list rests while the page is open; its focus goes to the window, not to a field.
    if (eventList_->hasFocus())
        setFocus();
    UpdateMacroButtons();
    UpdateEditButtons();
    UpdateInsertPage();
}

void TFormSetup::CreateInsertPages(const TSkin* mainPage)
{
    const TSkinButton* area = FindButton(const_cast<TSkin*>(mainPage), S("Page Insert Option"));
    if (!area)
        return;
    const QPoint at(area->main.rect.left, area->main.rect.top);
    auto onClick = [this](TSkin* p, TSkinButton* b) { OnInsertPageClick(p, b); };
    if (!insertPage_)
        insertPage_ = CreateSkin(skinDir, S("skin_macro_insert.ini"), this, insertImage_, onClick, at.x(), at.y(), 0, 0);
    if (!insertDelayPage_)
        insertDelayPage_ = CreateSkin(skinDir, S("skin_macro_insert_delay.ini"), this, insertDelayImage_, onClick, at.x(),
                                      at.y(), 0, 0);
    if (!insertOpen_) {
        insertImage_->hide();
        insertDelayImage_->hide();
    }
}

void TFormSetup::UpdateInsertPage()
{
    if (!insertOpen_ || !insertPage_)
        return;
    const bool rec = recorder_.recording;
    const bool delayChoice = insertChoice_ >= 2;
    TSkin* page = insertPage_.get();
    SetButtonOn(page, S("BUTTON_Start_Record"), rec);
    SetButtonText(page, S("BUTTON_Start_Record"), GetText(rec ? TextId::Stop : TextId::Start));
    SetButtonEnabled(page, S("BUTTON_Start_Record"), !delayChoice && (rec || !events_.IsFull()));
    const bool changed = snapshot_ && snapshot_->count != events_.Count();
    SetButtonEnabled(page, S("Ok"), delayChoice || rec || changed);
    SetButtonEnabled(page, {S("Insert Mode Select"), S("BUTTON_Delay_ON"), S("BUTTON_Delay_OFF"),
                            S("BUTTON_Delay_ON_FIXED"), S("BUTTON_Delay_ON_OFF")},
                     !rec);
    fixedDelay1Edit_->setEnabled(!rec);
    FlushImage(page, false);
    if (insertDelayPage_)
        FlushImage(insertDelayPage_.get(), false);
}

void TFormSetup::PickInsertChoice(int choice)
{
    if (recorder_.recording)
        return;
    OpenInsertPage(choice);
}

void TFormSetup::OnInsertPageClick(TSkin* page, TSkinButton* button)
{
    if (!button)
        return;
    const QString& name = button->name;
    if (name == u"Insert Mode Select") {
        insertMenu_->setMinimumWidth(button->main.rect.width());
        insertMenu_->popup(mapToGlobal(QPoint(button->main.rect.left, button->main.rect.bottom) +
                                       (page->image ? page->image->pos() : QPoint())));
    } else if (name == u"BUTTON_Start_Record") {
        InsertPageStartRecord();
    } else if (name == u"Ok") {
        InsertPageOk();
    } else if (name == u"Cancel") {
        InsertPageCancel();
    } else if (name.startsWith(S("BUTTON_Delay_"))) {
        ApplyDelayRadio(page, insertHeader_, name);
    }
}

void TFormSetup::InsertPageStartRecord()
{
    if (insertChoice_ >= 2)
        return;
    if (!recorder_.recording && selectedMacro_ < 0) {
        UpdateInsertPage();
        return;
    }
    if (!snapshot_) {
        Snapshot s;
        s.record = GetMacroStore().workingRecord;
        s.topRow = eventList_->TopRow();
        for (int i = 0; i < events_.Count(); ++i)
            if (events_.IsSelected(i))
                s.selection.push_back(i);
        s.focus = events_.Focus();
        s.count = events_.Count();
        snapshot_ = s;
    }
    if (!recorder_.recording) {
        const bool after = insertChoice_ == 1;
        if (events_.FocusValid())
            recorder_.insertPosition = events_.Focus() + (after ? 1 : 0);
        else
            recorder_.insertPosition = events_.Count() == 0 ? -1 : (after ? events_.Count() : 0);
        if (recorder_.insertPosition < 0) // an empty list: record in place, keeping the macro
            recorder_.insertPosition = 0;
        StartRecording();
    } else {
        StopRecording();
    }
}

void TFormSetup::InsertPageOk()
{
    if (recorder_.recording)
        StopRecording();
    if (insertChoice_ >= 2 && events_.FocusValid()) {
        bool ok = false;
        int ms = insertDelayEdit_->text().toInt(&ok);
        if (!ok)
            ms = kDefaultInsertedDelay;
        const int at = insertChoice_ == 3 ? events_.Focus() + 1 : events_.Focus();
        if (events_.Insert(at, DelayEntry(std::clamp(ms, 1, kMaxDelayMs))))
            WriteBack(false);
    } else if (insertChoice_ >= 2 && events_.Count() == 0) {
        bool ok = false;
        const int ms = insertDelayEdit_->text().toInt(&ok);
        if (events_.Insert(-1, DelayEntry(ok ? std::clamp(ms, 1, kMaxDelayMs) : kDefaultInsertedDelay)))
            WriteBack(false);
    }
    snapshot_.reset();
    CloseInsertPage();
    RefreshEventList();
}

void TFormSetup::InsertPageCancel()
{
    if (recorder_.recording) {
        // Stop without writing back: the snapshot below restores the macro.
        recorder_.Reset();
        recorder_.recording = false;
        tap_->SetWanted(false);
    }
    if (snapshot_ && selectedMacro_ >= 0) {
        MacroStore& store = GetMacroStore();
        MacroRecord restored = snapshot_->record;
        restored.name = store.workingRecord.name;
        store.workingRecord = restored;
        store.StoreWorking(selectedMacro_);
        SelectMacroRow(selectedMacro_);
        SelectEvents(snapshot_->selection, snapshot_->focus);
        eventList_->SetTopRow(snapshot_->topRow);
    }
    snapshot_.reset();
    CloseInsertPage();
}

void TFormSetup::CloseInsertPage()
{
    if (!insertOpen_)
        return;
    if (recorder_.recording)
        StopRecording();
    insertOpen_ = false;
    insertImage_->hide();
    insertDelayImage_->hide();
    fixedDelay1Edit_->hide();
    insertDelayEdit_->hide();
    if (!page_)
        return;
    Label(page_.get(), S("Caption Insert Option"), GetText(TextId::PlaybackOption), 10, -1, true);
    SetButtonOn(page_.get(), S("Macro_Item_Insert"), false);
    LayOutNumberField(page_.get(), S("Edit_Times"), S("Caption Edit Times"), S("Macro_RepeatEdit.bmp"), repeatEdit_);
    LayOutNumberField(page_.get(), S("Edit_Fixed_Delay"), S("Caption Delay Fixed"), S("Macro_DelayEdit.bmp"),
                      fixedDelayEdit_);
    eventList_->setEnabled(true);
    UpdateMacroButtons();
    UpdateEditButtons();
}
