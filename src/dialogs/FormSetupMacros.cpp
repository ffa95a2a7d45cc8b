// The macro modes: setting up the manager and the picker, the selected
// macro and the library commands.
#include "dialogs/FormSetupMacros.h"

#include "dialogs/FormSetupEvents.h"
#include "dialogs/FormSetupInsert.h"
#include "dialogs/MacroLists.h"
#include "skin/CenterEdit.h"
#include "skin/SkinColours.h"
#include "skin/UnitHint.h"
#include "texts/RefusalTexts.h"
#include "texts/TextTables.h"
#include "util/KeyTable.h"
#include "util/ProcessState.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <cstring>

using namespace setup;
using namespace skin_colour;

// Keeps the macro library, the selected macro and the page in step for the manager and the picker.
// The store's working record is the copy being edited: SelectMacroRow loads a slot into it,
// ShowWorking displays it, and WriteBack collects the events and repeat count and stores it again.
// Library commands change the store first, then rebuild the menu where needed and select the
// resulting slot. selectedMacro_, the list rows and the menu entries use the store's slot index,
// with -1 for no selection. Events and recording are left to s_.recording, and insertion to
// s_.insert.
TSetupMacroMode::TSetupMacroMode(SetupParts& parts) : s_(parts)
{
    QObject::connect(s_.macroList, &QListWidget::itemClicked, s_.window,
                     [this](QListWidgetItem* item) { OnMacroRowClicked(s_.macroList->row(item)); });
    QObject::connect(s_.macroList, &QListWidget::itemDoubleClicked, s_.window,
                     [this](QListWidgetItem* item) { OpenNameEditor(s_.macroList->row(item)); });
    // textEdited reports typing but not setText, so code that fills the name field calls
    // OnNameTextChanged itself.
    QObject::connect(s_.nameEdit, &QLineEdit::textEdited, s_.window,
                     [this](const QString& text) { OnNameTextChanged(text); });
    QObject::connect(s_.nameEdit, &QLineEdit::returnPressed, s_.window, [this] { CommitMacroName(); });
    // Typing goes straight into the working record; a field that holds no number counts as 1.
    QObject::connect(s_.fixedDelayEdit, &QLineEdit::textEdited, s_.window,
                     [this] { GetMacroStore().workingRecord.fixedDelay = FieldValue(s_.fixedDelayEdit, 1); });
}

void TSetupMacroMode::SetUpManager()
{
    // The order matters here: captions come before the number fields that are placed beside them,
    // and the store is loaded before the menu and the selection that read it. Selecting comes last
    // because it fills the finished page from the record.
    TSkin* page = s_.page.get();
    MacroStore& store = GetMacroStore();
    Label(page, S("Caption Macro Select"), GetText(TextId::MacroSelect), 10, -1, true);
    Label(page, S("Caption Macro Name"), GetText(TextId::AssignMacroTitle), 10, -1, true);
    Label(page, S("Caption Macro Data"), GetText(TextId::KeyCombination), 10, -1, true);
    Label(page, S("Caption Key SeqEx NO"), GetText(TextId::ColumnNumber), 8, 0, true);
    Label(page, S("Caption Key SeqEx Device"), GetText(TextId::ColumnDevice), 8, 0, true);
    Label(page, S("Caption Key SeqEx Action"), GetText(TextId::ColumnAction), 8, 0, true);
    Label(page, S("Caption Key SeqEx Key"), GetText(TextId::ColumnKey), 8, -1, true);
    Label(page, S("Caption Insert Option"), GetText(TextId::PlaybackOption), 10, -1, true);
    Label(page, S("Caption Edit Times"), GetText(TextId::Repeat));
    Label(page, S("Caption BUTTON_LoopTimes_Until_Press"), GetText(TextId::RepeatUntilKeyPress));
    Label(page, S("Caption BUTTON_LoopTimes_Until_Release"), GetText(TextId::RepeatUntilKeyRelease));
    Label(page, S("Caption Delay Time"), GetText(TextId::DelayTime), 10, -1, true);
    Label(page, S("Caption Delay On"), GetText(TextId::RecordDelay));
    Label(page, S("Caption Delay Off"), GetText(TextId::WithoutDelay));
    Label(page, S("Caption Delay Fixed"), GetText(TextId::FixedDelay));
    Label(page, S("Caption Edit Delay"), S("ms"));
    Label(page, S("Caption Record Mode"), GetText(TextId::RecordMode), 10, -1, true);
    Label(page, S("Caption Record After"), GetText(TextId::StartRecordAfter));
    Label(page, S("Caption Record Before"), GetText(TextId::StartRecordBefore));
    SetButtonTextStyle(page, S("Macro_Select"), QString(),
                       {.align = -1, .looks = StateLooks(10, STYLE_BOLD, kSilver, kWhite, kWhite, kDarkGrey)});
    // Toggles with the same group number exclude one another, giving three separate radio groups;
    // -1 marks toggles that stand alone.
    MakeToggle(page, {S("BUTTON_LoopTimes"), S("BUTTON_LoopTimes_Until_Press"), S("BUTTON_LoopTimes_Until_Release")}, 1);
    MakeToggle(page, {S("BUTTON_Delay_ON"), S("BUTTON_Delay_OFF"), S("BUTTON_Delay_ON_FIXED")}, 2);
    MakeToggle(page, {S("Record After"), S("Record Before")}, 3);
    MakeToggle(page, S("BUTTON_Delay_ON_OFF"), -1, false);
    MakeToggle(page, S("BUTTON_Start_Record"), -1, false);
    MakeToggle(page, S("Macro_Item_Insert"), -1, false);
    ButtonCaption(page, S("BUTTON_Start_Record"), GetText(TextId::Start), 11);

    // Places of the insert pages and of the list columns; the pointer goes to what lies on them.
    SetButtonPassThrough(page,
                         {S("Page Insert Option"), S("BUTTON_List_MacroName ItemHeight"),
                          S("BUTTON_List_key_sequence_ex_No"), S("BUTTON_List_key_sequence_ex_Device"),
                          S("BUTTON_List_key_sequence_ex_Action"), S("BUTTON_List_key_sequence_ex_Key")},
                         true);

    PlaceLists(page);
    // The page decides how names are edited: with this element the name field stays on the page,
    // without it the editor is opened for a row of the list when needed.
    namePermanent_ = FindButton(page, S("Edit_Macro_Name")) != nullptr;
    if (namePermanent_)
        PlaceOn(page, S("Edit_Macro_Name"), s_.nameEdit);
    // Both fields take their position from captions labelled above.
    LayOutNumberField(page, S("Edit_Times"), S("Caption Edit Times"), S("Macro_RepeatEdit.bmp"), s_.repeatEdit);
    LayOutNumberField(page, S("Edit_Fixed_Delay"), S("Caption Delay Fixed"), S("Macro_DelayEdit.bmp"), s_.fixedDelayEdit);


    s_.recording->SetUpEditMenu();
    s_.insert->SetUpMenu();

    s_.insert->CreatePages(page);
    store.Load(true);
    // The macro is found again by name. If the name is not in the library the index is negative,
    // so the drop-down is blank and the selection falls back to a default record.
    const int index = store.FindByName(store.workingRecord.name.Text());
    ShowDropDownName(index >= 0 ? store.NameAt(index) : QString());
    RebuildMacroMenu();
    SelectMacroRow(index);
}

// The macro list and the event list over their elements, with their columns and rows.
void TSetupMacroMode::PlaceLists(TSkin* page)
{
    TSkinButton* listArea = FindButton(page, S("BUTTON_List_MacroName"));
    const TSkinButton* itemHeight = FindButton(page, S("BUTTON_List_MacroName ItemHeight"));
    // Pages without the height element use rows of 16 pixels.
    s_.macroList->SetRowHeight(itemHeight ? itemHeight->main.rect.height() : 16);
    PlaceOn(page, S("BUTTON_List_MacroName"), s_.macroList);
    // The list paints the part of the page it covers as its own background, so the picture appears
    // to run on beneath it.
    if (listArea && page->normalBitmap)
        s_.macroList->SetBackground(PageUnder(page, listArea), QPoint());
    TSkinButton* eventArea = FindButton(page, S("BUTTON_List_key_sequence_ex"));
    if (eventArea) {
        EventColumns c;
        // Columns are measured from the list's left edge: a list at 300 with a column element at
        // 340 gives 40. Without the element the column keeps the defaults of EventColumns.
        auto column = [&](const char* suffix, int& left, int& width) {
            const TSkinButton* b = FindButton(page, S("BUTTON_List_key_sequence_ex") + QString::fromLatin1(suffix));
            if (b) {
                left = b->main.rect.left - eventArea->main.rect.left;
                width = b->main.rect.width();
            }
        };
        column("_No", c.noLeft, c.noWidth);
        column("_Device", c.deviceLeft, c.deviceWidth);
        column("_Action", c.actionLeft, c.actionWidth);
        column("_Key", c.keyLeft, c.keyWidth);
        s_.eventList->SetColumns(c);
        const TSkinButton* key = FindButton(page, S("BUTTON_List_key_sequence_ex_Key"));
        // The key column's element also sets the height of the event rows; a missing or flat one
        // gives 16.
        s_.eventList->SetRowHeight(key && key->main.rect.height() > 0 ? key->main.rect.height() : 16);
        s_.eventList->LoadIcons(skinDir);
        PlaceOn(page, S("BUTTON_List_key_sequence_ex"), s_.eventList);
        if (page->normalBitmap)
            s_.eventList->SetBackground(PageUnder(page, eventArea), QPoint());
    }
}

// The picker's elements are spelled differently from the manager's ("Macro Select" against
// "Macro_Select"), so methods serving both pages test for both spellings.
void TSetupMacroMode::SetUpSelect()
{
    TSkin* page = s_.page.get();
    MacroStore& store = GetMacroStore();
    Label(page, S("Caption Macro Select"), GetText(TextId::SelectMacroFromList), 10, -1, true);
    Label(page, S("Caption Repeat Times"), GetText(TextId::Repeat));
    Label(page, S("Caption Repeat Always"), GetText(TextId::RepeatUntilKeyPress));
    Label(page, S("Caption Repeat Break"), GetText(TextId::RepeatUntilKeyRelease));
    SetButtonTextStyle(page, S("Macro Select"), QString(),
                       {.align = -1, .looks = StateLooks(11, STYLE_BOLD, kSilver, kWhite, kWhite, kDarkGrey)});
    MakeToggle(page, {S("Repeat Times"), S("Repeat Always"), S("Repeat Break")}, 1);
    store.Load(true);
    // With an empty library there is nothing to pick, so the menu and the selection are not
    // touched.
    if (store.Count() == 0)
        return;
    const int index = store.FindByName(store.workingRecord.name.Text());
    ShowDropDownName(index >= 0 ? store.NameAt(index) : QString());
    RebuildMacroMenu();
    SelectMacroRow(index);
}

void TSetupMacroMode::ShowDropDownName(const QString& name)
{
    if (!s_.page)
        return;
    // The drop-down has one name in the manager and another in the picker; the one this page lacks
    // is skipped.
    for (const QString& element : {S("Macro Select"), S("Macro_Select")})
        if (TSkinButton* b = FindButton(s_.page.get(), element))
            SetButtonText(s_.page.get(), element, name), (void)b;
    if (!namePermanent_)
        return;
    s_.nameEdit->setText(name);
    // Called by hand because setText does not raise the textEdited signal.
    OnNameTextChanged(name);
}

// Entries carry the slot index they were built with, so the menu has to be rebuilt when slots are
// added or removed. In other modes the shared popup belongs to the fire mode and is left alone.
void TSetupMacroMode::RebuildMacroMenu()
{
    if (!IsMacroMode(s_.mode))
        return;
    s_.popup->clear();
    MacroStore& store = GetMacroStore();
    for (int i = 0; i < store.Count(); ++i)
        QObject::connect(s_.popup->addAction(EscapeMenuText(store.NameAt(i))), &QAction::triggered, s_.window,
                [window = s_.window, i] { window->PickMenuItem(i); });
}

// An index outside the library is ignored, which covers an entry that outlived its macro.
void TSetupMacroMode::PickMacro(int index)
{
    MacroStore& store = GetMacroStore();
    if (index < 0 || index >= store.Count())
        return;
    ShowDropDownName(store.NameAt(index));
    SelectMacroRow(index);
    FlushImage(s_.page.get(), false);
}

// ---- Page clicks ----

void TSetupMacroMode::OnClick(const QString& name)
{
    // A name editor opened over the list is settled before the click takes effect: New is ignored,
    // the drop-down cancels the edit, and other elements commit it. The click then carries on
    // below.
    if (NameEditorOpen() && !namePermanent_) {
        if (name == u"BUTTON_New")
            return;
        if (name == u"Macro_Select")
            CancelMacroName();
        else
            CommitMacroName();
    }
    if (name == u"BUTTON_Start_Record" || name == u"BUTTON_Record_Start" || name == u"BUTTON_Record_Stop") {
        // Cleared before the toggle so that a position set for an earlier insertion does not carry
        // over into this recording.
        s_.recorder.insertPosition = -1;
        s_.recording->ToggleRecording();
        s_.eventList->setFocus();
    } else if (name == u"Macro_Item_Insert") {
        // Clicks are offered in turn: recording, insertion, settings and commands, and finally the
        // event list for names that OnSettingsClick does not know.
        s_.insert->OnToggleClick(name);
    } else if (!OnSettingsClick(name)) {
        s_.recording->OnListClick(name);
    }
    s_.recording->UpdateEditButtons();
}

// Returns true when the name was handled here, even if the command itself did nothing, so that the
// click is not passed on to the event list.
bool TSetupMacroMode::OnSettingsClick(const QString& name)
{
    MacroRecord& w = GetMacroStore().workingRecord;
    TSkin* page = s_.page.get();
    if (name == u"BUTTON_New") {
        NewMacro();
    } else if (name == u"BUTTON_Delete") {
        DeleteMacro();
    } else if (name == u"BUTTON_Copy") {
        CopyMacro();
    } else if (name == u"BUTTON_ExportMacro") {
        ExportMacro();
    } else if (name == u"BUTTON_ImportMacro") {
        ImportMacro();
    } else if (name == u"BUTTON_Delay_ON_OFF" || name == u"BUTTON_Delay_ON" || name == u"BUTTON_Delay_OFF" ||
               name == u"BUTTON_Delay_ON_FIXED") {
        ApplyDelayRadio(page, w, name);
    } else if (name == u"Record After" || name == u"Record Before") {
        // The toggles have already changed when the click arrives, so reading Record After alone
        // settles the flag for either button.
        w.recordFlags = (w.recordFlags & ~kRecordModeAfter) | (IsButtonOn(page, S("Record After")) ? kRecordModeAfter : 0);
    } else if (name == u"BUTTON_LoopTimes" || name == u"Repeat Times") {
        SetEditorRepeatMode(w, MacroRepeatMode::Times);
    } else if (name == u"BUTTON_LoopTimes_Until_Press" || name == u"Repeat Always") {
        SetEditorRepeatMode(w, MacroRepeatMode::UntilPressed);
    } else if (name == u"BUTTON_LoopTimes_Until_Release" || name == u"Repeat Break") {
        SetEditorRepeatMode(w, MacroRepeatMode::WhileHeld);
    } else if (name == u"Macro_Select" || name == u"Macro Select") {
        TSkinButton* b = FindButton(page, name);
        // The menu opens at the lower left corner of the field.
        s_.popup->setMinimumWidth(b->main.rect.width()); // drops down as wide as its field
        s_.popup->popup(s_.window->mapToGlobal(QPoint(b->main.rect.left, b->main.rect.bottom)));
    } else {
        return false;
    }
    return true;
}

// Rows must stay in the order of the store's slots, because a row number is used directly as a
// slot index.
void TSetupMacroMode::SetMacroNames(const QStringList& names)
{
    s_.macroList->clear();
    s_.macroList->addItems(names);
}

void TSetupMacroMode::AppendMacroName(const QString& name)
{
    s_.macroList->addItem(name);
}

void TSetupMacroMode::SetMacroName(int index, const QString& name)
{
    // An index without a row gives null and is ignored.
    if (QListWidgetItem* item = s_.macroList->item(index))
        item->setText(name);
}

void TSetupMacroMode::RemoveMacroName(int index)
{
    // takeItem hands the row over to the caller, who has to delete it; for a bad index it gives
    // null, which delete accepts.
    delete s_.macroList->takeItem(index);
    // Keeps the selection inside the list: with five rows and row 4 selected, removing one leaves
    // 3, and removing the last row leaves -1.
    if (selectedMacro_ >= s_.macroList->count())
        selectedMacro_ = s_.macroList->count() - 1;
}

void TSetupMacroMode::SelectMacro(int index)
{
    SelectMacroRow(index);
}

// Replaces the working record without storing the old one, so call WriteBack first where edits
// have to survive. An index past the end selects the last macro, and with an empty library that
// comes to -1, which loads a default record.
void TSetupMacroMode::SelectMacroRow(int index)
{
    MacroStore& store = GetMacroStore();
    if (index >= store.Count())
        index = store.Count() - 1;
    selectedMacro_ = index;
    {
        // Moving the current row here must not be reported as a change of selection, hence the
        // blocked signals.
        const QSignalBlocker block(s_.macroList);
        s_.macroList->setCurrentRow(index);
        if (index < 0)
            s_.macroList->clearSelection();
    }
    MacroRecord& w = store.workingRecord;
    if (index >= 0) {
        // The settings block belongs to the working record and not to the macro picked, so it is
        // saved, the whole slot is copied over the record, and the block is put back. The byte
        // copy relies on MacroRecord being plain data and on the offset and size constants
        // matching its layout.
        MacroRecord settings = w;
        w = store.Slot(index);
        std::memcpy(reinterpret_cast<char*>(&w) + kMacroSettingsOffset,
                    reinterpret_cast<const char*>(&settings) + kMacroSettingsOffset, kMacroSettingsSize);
    } else {
        w = DefaultMacroRecord();
    }
    ShowWorking();
}

// Refreshes the page from the working record. The events are decoded first, because the delay
// radios depend on whether the macro contains delays.
void TSetupMacroMode::ShowWorking()
{
    if (!s_.page)
        return;
    TSkin* page = s_.page.get();
    const MacroRecord& w = GetMacroStore().workingRecord;
    // A stored count of 0 is shown as 1, the lowest the manager's field accepts.
    s_.repeatEdit->setText(QString::number(w.repeatCount ? w.repeatCount : 1));
    s_.fixedDelayEdit->setText(QString::number(std::clamp(int(w.fixedDelay), 1, 1000)));
    if (namePermanent_) {
        s_.nameEdit->setText(w.name.Text());
        OnNameTextChanged(s_.nameEdit->text());
    }
    s_.events.Show(w.data);
    // A macro with delays was recorded with them.
    for (const MacroListEntry& e : s_.events.Entries())
        if (e.Kind() == kEntryDelay) {
            // Set through the store because w is a const view of the same record, so
            // ShowDelayRadios below already sees the flag.
            GetMacroStore().workingRecord.recordFlags |= kRecordDelays;
            break;
        }
    ShowDelayRadios(page, w);
    ChooseRadio(page, {S("Record Before"), S("Record After")}, (w.recordFlags & kRecordModeAfter) ? 1 : 0);
    // A record without a recognised repeat mode gives -1, which leaves the radios of the group
    // off.
    const std::optional<MacroRepeatMode> shownMode = EditorRepeatMode(w);
    const int repeatMode = shownMode ? int(*shownMode) : -1;
    ChooseRadio(page, {S("BUTTON_LoopTimes"), S("BUTTON_LoopTimes_Until_Press"), S("BUTTON_LoopTimes_Until_Release")},
                repeatMode);
    // The manager's and the picker's radios have different names, so both sets are addressed with
    // the same choice.
    ChooseRadio(page, {S("Repeat Times"), S("Repeat Always"), S("Repeat Break")}, repeatMode);
    if (s_.mode == MacroManager) {
        s_.recording->RefreshEventList();
        UpdateMacroButtons();
        s_.recording->UpdateEditButtons();
    }
    FlushImage(page, false);
}

// Derives what may be used from three facts: whether a macro is selected, whether the insert page
// is open and whether a recording runs. Call it after one of these changes. It does nothing
// outside the manager.
void TSetupMacroMode::UpdateMacroButtons()
{
    TSkin* page = s_.page.get();
    if (!page || s_.mode != MacroManager)
        return;
    const MacroStore& store = GetMacroStore();
    const bool selected = selectedMacro_ >= 0;
    const bool idle = !s_.insert->IsOpen() && !s_.recorder.recording;
    SetButtonEnabled(page, S("BUTTON_Delete"), idle && selected);
    // Export also needs a name, which is offered as the file name.
    SetButtonEnabled(page, S("BUTTON_ExportMacro"), idle && selected && !store.workingRecord.name.IsEmpty());
    // New, Copy and Import stay clickable at the limit so that they can say why
    // nothing is added.
    SetButtonEnabled(page, S("BUTTON_Copy"), idle && selected);
    // These two need no selected macro, so they work in an empty library as well.
    SetButtonEnabled(page, {S("BUTTON_New"), S("BUTTON_ImportMacro")}, idle);
    const bool editable = selected && !s_.insert->IsOpen();
    SetButtonEnabled(page, {S("BUTTON_LoopTimes"), S("BUTTON_LoopTimes_Until_Press"),
                            S("BUTTON_LoopTimes_Until_Release"), S("BUTTON_Delay_ON"), S("BUTTON_Delay_OFF"),
                            S("BUTTON_Delay_ON_FIXED"), S("BUTTON_Delay_ON_OFF"), S("Record After"),
                            S("Record Before")},
                     editable && !s_.recorder.recording);
    s_.repeatEdit->setEnabled(editable && !s_.recorder.recording);
    s_.fixedDelayEdit->setEnabled(editable && !s_.recorder.recording);
    s_.nameEdit->setEnabled(!s_.insert->IsOpen() && !s_.recorder.recording);
    SetButtonEnabled(page, S("Macro_Select"), store.Count() > 0 && !s_.insert->IsOpen() && !s_.recorder.recording);
    s_.macroList->setEnabled(!s_.insert->IsOpen() && !s_.recorder.recording);
    // The event list is also locked while a delay is edited in one of its rows, which delayEditRow
    // marks with 0 or more.
    s_.eventList->setEnabled(!s_.insert->IsOpen() && !s_.recorder.recording && s_.delayEditRow < 0);
    // Unlike the other controls, Ok stays usable while the insert page is open and is locked just
    // during a recording.
    SetButtonEnabled(page, S("Ok"), !s_.recorder.recording);
    s_.recording->ShowRecordingState();
}

// Stores the edited macro in its slot and returns false, storing nothing, when none is selected or
// there are more than kMaxMacroEvents events.
bool TSetupMacroMode::WriteBack(bool save)
{
    MacroStore& store = GetMacroStore();
    MacroRecord& w = store.workingRecord;
    const bool ok = s_.events.Count() <= kMaxMacroEvents && selectedMacro_ >= 0;
    if (ok) {
        s_.events.WriteEvents(w.data);
        // The count is read from the field in the manager; the picker keeps the record's value.
        // ClampField limits the field to 1 to 255, so it fits the byte.
        if (s_.mode == MacroManager)
            w.repeatCount = static_cast<uint8_t>(FieldValue(s_.repeatEdit, 1));
        // Works on the record as it stands, so it has to come after the count is set and before
        // the record is stored.
        EncodeRepeat(w);
        store.StoreWorking(selectedMacro_);
    }
    // Saving does not depend on ok: the other macros are written even when the selected one could
    // not be stored.
    if (save && s_.mode == MacroManager) {
        store.NameUnnamed(true);
        store.Save();
    }
    return ok;
}

// Returns true when the message was shown and the caller should stop. With unnamedSlotCounts a
// full library is still accepted if it holds an unnamed slot, which NewMacro can reuse.
bool TSetupMacroMode::SayIfLibraryFull(bool unnamedSlotCounts)
{
    const MacroStore& store = GetMacroStore();
    if (!store.IsFull() || (unnamedSlotCounts && store.FindByName(QString()) >= 0))
        return false;
    ShowMessageBox(kMessageHintSkin, GetText(TextId::MacroLibraryFull), QString(), QString());
    return true;
}

void TSetupMacroMode::NewMacro()
{
    MacroStore& store = GetMacroStore();
    if (SayIfLibraryFull(true))
        return;
    // Noted before the selection moves to the new slot.
    listReturnIndex_ = selectedMacro_;
    const QString typed = namePermanent_ ? s_.nameEdit->text().left(kMacroNameUnits) : QString();
    int slot = -1;
    // A typed name that is not yet taken goes to the new macro. An empty or existing name, such as
    // that of the macro now shown, leads to an unnamed slot instead, so no name is used twice
    // here.
    if (!typed.isEmpty() && store.FindByName(typed) < 0) {
        slot = store.FindByName(QString());
        if (slot >= 0) {
            // The reused slot starts from a default record, so nothing of its former content
            // remains under the new name.
            store.workingRecord = DefaultMacroRecord();
            store.workingRecord.name.SetText(typed);
            store.StoreWorking(slot);
        } else {
            slot = store.AddEmpty(typed);
        }
    } else {
        slot = store.FindByName(QString());
        if (slot < 0)
            slot = store.AddEmpty(QString());
    }
    if (slot < 0)
        return;
    RebuildMacroMenu();
    SelectMacroRow(slot);
    // With a permanent field the text is selected so that typing replaces it; otherwise an editor
    // opens for the new row.
    if (namePermanent_) {
        s_.nameEdit->setFocus();
        s_.nameEdit->selectAll();
    } else {
        OpenNameEditor(slot);
    }
}

void TSetupMacroMode::DeleteMacro()
{
    if (selectedMacro_ < 0)
        return;
    if (ShowMessageBox(kMessageSkin, GetText(TextId::DeleteMacroQuestion), QString(), QString()) != MESSAGE_CONFIRM)
        return;
    GetMacroStore().Delete(selectedMacro_);
    RebuildMacroMenu();
    // After the deletion the same index means the macro that followed, and SelectMacroRow moves it
    // back if the last one was removed. Deleting index 2 of 0 to 4 shows the former 3; deleting 4
    // shows 3.
    SelectMacroRow(selectedMacro_);
}

void TSetupMacroMode::CopyMacro()
{
    MacroStore& store = GetMacroStore();
    if (selectedMacro_ < 0 || SayIfLibraryFull(false))
        return;
    const QString name = store.CopyName();
    if (name.isEmpty())
        return;
    // Stores the edits on the page first, so the copy and its source both contain them.
    WriteBack(false);
    // Held in a local so that the content to copy does not depend on what the working record holds
    // after AddEmpty. It is then put back, renamed and stored in the new slot, and the source
    // keeps its own name.
    MacroRecord copy = store.workingRecord;
    const int slot = store.AddEmpty(QString());
    if (slot < 0)
        return;
    store.workingRecord = copy;
    store.workingRecord.name.SetText(name);
    store.StoreWorking(slot);
    RebuildMacroMenu();
    SelectMacroRow(slot);
    OpenNameEditor(slot);
}

void TSetupMacroMode::ImportMacro()
{
    MacroStore& store = GetMacroStore();
    // The store takes no import at the limit, even into an unnamed slot.
    if (SayIfLibraryFull(false))
        return;
    const QString path = QFileDialog::getOpenFileName(s_.window, QString(), QString(),
                                                      QStringLiteral("Macro (*%1)").arg(S(kMacroFileExtension)));
    if (path.isEmpty())
        return;
    FileRefusal refusal = FileRefusal::None;
    const int index = store.ImportMacroFromFile(path, &refusal);
    if (index < 0) {
        // A failure without a stated reason passes silently; a refusal is explained together with
        // the file's name.
        if (refusal != FileRefusal::None)
            ShowMessageBox(kMessageHintSkin, FileRefusalText(refusal), QString(), QFileInfo(path).fileName());
        return;
    }
    // The imported macro is selected first, then its name is put into the drop-down, which
    // ShowWorking does not fill.
    SelectMacroRow(index);
    ShowDropDownName(store.NameAt(index));
    FlushImage(s_.page.get(), false);
}

void TSetupMacroMode::ExportMacro()
{
    MacroStore& store = GetMacroStore();
    // Writes the page's edits into the slot before the export, without saving the library.
    WriteBack(false);
    if (!store.CanExport(selectedMacro_))
        return;
    QString path = QFileDialog::getSaveFileName(s_.window, QString(), store.workingRecord.name.Text() + S(kMacroFileExtension),
                                                QStringLiteral("Macro (*%1)").arg(S(kMacroFileExtension)));
    if (path.isEmpty())
        return;
    // Adds the extension if the chosen name lacks it; one already there in other letter case is
    // accepted, so it is not doubled.
    if (!path.endsWith(S(kMacroFileExtension), Qt::CaseInsensitive))
        path += S(kMacroFileExtension);
    store.ExportMacroToFile(path);
}

void TSetupMacroMode::StoreChanged()
{
    // A hidden window has nothing to show; it loads the library when it opens.
    if (!s_.shown || !IsMacroMode(s_.mode) || !s_.window->isVisible())
        return;
    ReloadStore();
}

// Loads the library afresh while the window is open. Recording and insertion refer to the macro as
// it was, so both are ended before the store is loaded.
void TSetupMacroMode::ReloadStore()
{
    if (s_.recorder.recording)
        s_.recording->StopRecording();
    s_.insert->Close();
    // The snapshot holds the macro from before the reload and must not be brought back by a later
    // Cancel.
    s_.insert->DropSnapshot();
    MacroStore& store = GetMacroStore();
    store.Load(true);
    RebuildMacroMenu();
    // Slots may have moved, so the macro is looked up by name and not by its old index; if it is
    // gone, the selection becomes empty.
    const int index = store.FindByName(store.workingRecord.name.Text());
    ShowDropDownName(QString());
    if (namePermanent_)
        s_.nameEdit->clear();
    SelectMacroRow(index);
}
