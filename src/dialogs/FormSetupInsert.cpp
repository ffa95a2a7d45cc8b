// The macro manager's insert page.
#include "dialogs/FormSetupInsert.h"

#include "dialogs/FormSetupEvents.h"
#include "dialogs/FormSetupMacros.h"
#include "dialogs/MacroLists.h"
#include "platform/KeyTap.h"
#include "skin/CenterEdit.h"
#include "skin/SkinImage.h"
#include "texts/TextTables.h"
#include "util/KeyTable.h"
#include "util/ProcessState.h"

#include <QMenu>
#include <algorithm>

using namespace setup;

// Lays a page over the macro manager that records keys into an existing macro or inserts a single
// delay. The choice runs from 0 to 3: recording before or after the focused entry, then a delay
// before or after it, for which a second skin lies over the first. Recording itself is done by
// s_.recording, which writes the macro back when it stops; StartRecord therefore takes a snapshot
// first, and Cancel restores it. Ok keeps the result and drops the snapshot, and both end in
// Close, which gives the main page its fields back. The page's delay settings live in header_,
// apart from the macro's own record.
TSetupInsertPage::TSetupInsertPage(SetupParts& parts) : s_(parts)
{
    header_ = DefaultMacroRecord();
    // textEdited fires for typing only, so filling the field with setText in Open does not write
    // to header_.
    QObject::connect(s_.fixedDelay1Edit, &QLineEdit::textEdited, s_.window,
                     [this] { header_.fixedDelay = FieldValue(s_.fixedDelay1Edit, 1); });
}

void TSetupInsertPage::SetUpMenu()
{
    s_.insertMenu->clear();
    // The position in this array is the choice number handed to PickChoice, so the order must
    // match choiceTexts in StyleCaptions and the tests for 1, 2 and 3 elsewhere.
    const TextId choices[] = {TextId::StartRecordBefore, TextId::StartRecordAfter, TextId::InsertDelayBefore, TextId::InsertDelayAfter};
    for (int i = 0; i < 4; ++i)
        QObject::connect(s_.insertMenu->addAction(EscapeMenuText(GetText(choices[i]))), &QAction::triggered, s_.window,
                         [this, i] { PickChoice(i); });
}

TSkin* TSetupInsertPage::Page() const
{
    return open_ ? insertPage_.get() : nullptr;
}

TSkin* TSetupInsertPage::DelayPage() const
{
    return open_ && choice_ >= 2 ? insertDelayPage_.get() : nullptr;
}

// Clears the state only. Unlike Close it hides nothing, stops no recording and leaves the main
// page as it is.
void TSetupInsertPage::Forget()
{
    snapshot_.reset();
    open_ = false;
}

// CreatePages builds whatever is null, so the pages can be made again after this.
void TSetupInsertPage::ReleasePages()
{
    insertPage_.reset();
    insertDelayPage_.reset();
}

void TSetupInsertPage::StyleCaptions(TSkin* page)
{
    static const TextId choiceTexts[] = {TextId::StartRecordBefore, TextId::StartRecordAfter, TextId::InsertDelayBefore, TextId::InsertDelayAfter};
    // choice_ indexes the array directly and must lie between 0 and 3; Open clamps it before
    // calling this.
    SetButtonTextStyle(page, S("Insert Mode Select"), GetText(choiceTexts[choice_]),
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

// Opens the page, or switches an open one to another choice. Nothing happens while recording or
// when the main skin has no area for the page.
void TSetupInsertPage::Open(int choice)
{
    TSkinButton* area = FindButton(s_.page.get(), S("Page Insert Option"));
    if (!area || s_.recorder.recording)
        return;
    // Out-of-range choices go to the nearest end: -1 becomes 0 and 7 becomes 3.
    choice_ = std::clamp(choice, 0, 3);
    CreatePages(s_.page.get());
    // The insert page is required, whereas the delay page may be missing and is checked wherever
    // it is used.
    if (!insertPage_)
        return;
    open_ = true;
    const bool delayChoice = choice_ >= 2;
    for (TSkin* page : {insertPage_.get(), insertDelayPage_.get()})
        if (page)
            StyleCaptions(page);
    ShowDelayRadios(insertPage_.get(), header_);
    Label(s_.page.get(), S("Caption Insert Option"), GetText(TextId::Insert), 10, -1, true);
    SetButtonOn(s_.page.get(), S("Macro_Item_Insert"), true);
    s_.insertImage->show();
    s_.insertImage->raise();
    // These two fields belong to the main page's playback options, whose place the insert page
    // takes; Close lays them out again.
    s_.repeatEdit->hide();
    s_.fixedDelayEdit->hide();
    if (delayChoice && insertDelayPage_) {
        s_.insertDelayImage->show();
        s_.insertDelayImage->raise();
        LayOutNumberField(insertDelayPage_.get(), S("Edit_Fixed_Delay"), S("Caption Delay Fixed"),
                          S("Macro_DelayEdit.bmp"), s_.insertDelayEdit);
        // A delay typed earlier is offered again; the default only fills an empty field.
        if (s_.insertDelayEdit->text().isEmpty())
            s_.insertDelayEdit->setText(QString::number(kDefaultInsertedDelay));
        s_.fixedDelay1Edit->hide();
    } else {
        s_.insertDelayImage->hide();
        s_.insertDelayEdit->hide();
        LayOutNumberField(insertPage_.get(), S("Edit_Fixed_Delay"), S("Caption Delay Fixed"), S("Macro_DelayEdit.bmp"),
                          s_.fixedDelay1Edit);
        // The clamp affects the shown text only: a stored 0 appears as 1 and 2500 as 1000, while
        // header_ keeps its value until the user types.
        s_.fixedDelay1Edit->setText(QString::number(std::clamp(int(header_.fixedDelay), 1, 1000)));
    }
    // The list rests while the page is open; its focus goes to the window, not to a field.
    if (s_.eventList->hasFocus())
        s_.window->setFocus();
    // Both updates ask whether the page is open, so they come after open_ has been set.
    s_.macros->UpdateMacroButtons();
    s_.recording->UpdateEditButtons();
    Update();
}

void TSetupInsertPage::CreatePages(const TSkin* mainPage)
{
    const TSkinButton* area = FindButton(const_cast<TSkin*>(mainPage), S("Page Insert Option"));
    if (!area)
        return;
    // Both skins start at the top left corner of the main page's reserved area, so the delay page
    // covers the insert page.
    const QPoint at(area->main.rect.left, area->main.rect.top);
    auto onClick = [this](TSkin* p, TSkinButton* b) { OnClick(p, b); };
    if (!insertPage_)
        insertPage_ = CreateSkin(skinDir, S("skin_macro_insert.ini"), s_.window, s_.insertImage, onClick, at.x(), at.y(),
                                 0, 0);
    if (!insertDelayPage_)
        insertDelayPage_ = CreateSkin(skinDir, S("skin_macro_insert_delay.ini"), s_.window, s_.insertDelayImage, onClick,
                                      at.x(), at.y(), 0, 0);
    // Pages can be created ahead of being opened, and must then not show.
    if (!open_) {
        s_.insertImage->hide();
        s_.insertDelayImage->hide();
    }
}

void TSetupInsertPage::Update()
{
    if (!open_ || !insertPage_)
        return;
    const bool rec = s_.recorder.recording;
    const bool delayChoice = choice_ >= 2;
    TSkin* page = insertPage_.get();
    SetButtonOn(page, S("BUTTON_Start_Record"), rec);
    SetButtonText(page, S("BUTTON_Start_Record"), GetText(rec ? TextId::Stop : TextId::Start));
    // A full list blocks starting a recording but never stopping one.
    SetButtonEnabled(page, S("BUTTON_Start_Record"), !delayChoice && (rec || !s_.events.IsFull()));
    // Compares with the number of entries before the first recording: 5 then and 7 now means there
    // is something to save. Without a snapshot nothing has been recorded, and Ok stays disabled
    // unless a delay is to be inserted.
    const bool changed = snapshot_ && snapshot_->count != s_.events.Count();
    SetButtonEnabled(page, S("Ok"), delayChoice || rec || changed);
    // The delay settings are read anew for each recorded key, so they are locked to keep one
    // recording uniform.
    SetButtonEnabled(page, {S("Insert Mode Select"), S("BUTTON_Delay_ON"), S("BUTTON_Delay_OFF"),
                            S("BUTTON_Delay_ON_FIXED"), S("BUTTON_Delay_ON_OFF")},
                     !rec);
    s_.fixedDelay1Edit->setEnabled(!rec);
    FlushImage(page, false);
    if (insertDelayPage_)
        FlushImage(insertDelayPage_.get(), false);
}

void TSetupInsertPage::PickChoice(int choice)
{
    if (s_.recorder.recording)
        return;
    Open(choice);
}

void TSetupInsertPage::OnToggleClick(const QString& name)
{
    // The button's state is taken as the one after the click: on opens the page with the last
    // choice, off closes it.
    if (IsButtonOn(s_.page.get(), name))
        Open(choice_);
    else
        Close();
}

void TSetupInsertPage::ClickElement(const QString& name)
{
    TSkin* page = nullptr;
    // The delay page is tried first because it lies on top, so a name found on both pages goes to
    // it. It only counts for the delay choices, and with the page closed no candidate fits.
    for (TSkin* candidate : {insertDelayPage_.get(), insertPage_.get()})
        if (!page && candidate && FindButton(candidate, name) && open_ &&
            (candidate == insertPage_.get() || choice_ >= 2))
            page = candidate;
    PressElement(page, name);
}

void TSetupInsertPage::OnClick(TSkin* page, TSkinButton* button)
{
    if (!button)
        return;
    const QString& name = button->name;
    if (name == u"Insert Mode Select") {
        s_.insertMenu->setMinimumWidth(button->main.rect.width());
        // The button's rectangle is relative to its page, so the page image's position in the
        // window is added: a bottom edge of 40 on an image at 200 puts the menu at 240.
        s_.insertMenu->popup(s_.window->mapToGlobal(QPoint(button->main.rect.left, button->main.rect.bottom) +
                                                    (page->image ? page->image->pos() : QPoint())));
    } else if (name == u"BUTTON_Start_Record") {
        StartRecord();
    } else if (name == u"Ok") {
        Ok();
    } else if (name == u"Cancel") {
        Cancel();
    } else if (name.startsWith(S("BUTTON_Delay_"))) {
        ApplyDelayRadio(page, header_, name);
    }
}

void TSetupInsertPage::StartRecord()
{
    if (choice_ >= 2)
        return;
    MacroEventList& events = s_.events;
    MacroRecorder& recorder = s_.recorder;
    // No macro is selected, so nothing starts, and Update sets the button back to Start.
    if (!recorder.recording && s_.macros->SelectedMacro() < 0) {
        Update();
        return;
    }
    // The snapshot is taken once and kept over further recordings, so Cancel undoes all of them
    // and not just the last.
    if (!snapshot_) {
        Snapshot s;
        s.record = GetMacroStore().workingRecord;
        s.topRow = s_.eventList->TopRow();
        for (int i = 0; i < events.Count(); ++i)
            if (events.IsSelected(i))
                s.selection.push_back(i);
        s.focus = events.Focus();
        s.count = events.Count();
        snapshot_ = s;
    }
    if (!recorder.recording) {
        const bool after = choice_ == 1;
        // With the focus on entry 3, before gives 3 and after gives 4. Without a focus, a list of
        // 5 entries takes the keys at 0 or at 5.
        if (events.FocusValid())
            recorder.insertPosition = events.Focus() + (after ? 1 : 0);
        else
            recorder.insertPosition = events.Count() == 0 ? -1 : (after ? events.Count() : 0);
        if (recorder.insertPosition < 0) // an empty list: record in place, keeping the macro
            recorder.insertPosition = 0;
        s_.recording->StartRecording();
    } else {
        s_.recording->StopRecording();
    }
}

void TSetupInsertPage::Ok()
{
    MacroEventList& events = s_.events;
    // Stopping first writes the recorded keys back, so they are kept when the snapshot is dropped.
    if (s_.recorder.recording)
        s_.recording->StopRecording();
    if (choice_ >= 2 && events.FocusValid()) {
        bool ok = false;
        int ms = s_.insertDelayEdit->text().toInt(&ok);
        // Text that is not a number gives the default delay; a number is clamped, so 0 becomes 1.
        if (!ok)
            ms = kDefaultInsertedDelay;
        // With the focus on entry 3, choice 2 inserts at 3 and choice 3 at 4, behind the focused
        // entry.
        const int at = choice_ == 3 ? events.Focus() + 1 : events.Focus();
        if (events.Insert(at, DelayEntry(std::clamp(ms, 1, kMaxDelayMs))))
            s_.macros->WriteBack(false);
    } else if (choice_ >= 2 && events.Count() == 0) {
        bool ok = false;
        const int ms = s_.insertDelayEdit->text().toInt(&ok);
        if (events.Insert(-1, DelayEntry(ok ? std::clamp(ms, 1, kMaxDelayMs) : kDefaultInsertedDelay)))
            s_.macros->WriteBack(false);
    }
    snapshot_.reset();
    Close();
    s_.recording->RefreshEventList();
}

void TSetupInsertPage::Cancel()
{
    if (s_.recorder.recording) {
        // Stop without writing back: the snapshot below restores the macro.
        s_.recorder.Reset();
        s_.recorder.recording = false;
        // The insert page belongs to the macro manager, which has no use for the tap outside a
        // recording.
        s_.tap->SetWanted(false);
    }
    const int selected = s_.macros->SelectedMacro();
    // Without a snapshot no recording was started from this page, so there is nothing to put back.
    if (snapshot_ && selected >= 0) {
        MacroStore& store = GetMacroStore();
        MacroRecord restored = snapshot_->record;
        // The current name is kept, because StartRecording may have named an unnamed macro after
        // the snapshot was taken.
        restored.name = store.workingRecord.name;
        store.workingRecord = restored;
        // The slot is written before the row is selected: selecting reloads the macro from its
        // slot and would otherwise bring the recorded keys back.
        store.StoreWorking(selected);
        s_.macros->SelectMacroRow(selected);
        s_.recording->SelectEvents(snapshot_->selection, snapshot_->focus);
        s_.eventList->SetTopRow(snapshot_->topRow);
    }
    snapshot_.reset();
    Close();
}

void TSetupInsertPage::Close()
{
    if (!open_)
        return;
    // A recording still running is ended and written back, while open_ is still set.
    if (s_.recorder.recording)
        s_.recording->StopRecording();
    open_ = false;
    s_.insertImage->hide();
    s_.insertDelayImage->hide();
    s_.fixedDelay1Edit->hide();
    s_.insertDelayEdit->hide();
    TSkin* page = s_.page.get();
    // Without a main page there are no captions or fields to restore.
    if (!page)
        return;
    Label(page, S("Caption Insert Option"), GetText(TextId::PlaybackOption), 10, -1, true);
    SetButtonOn(page, S("Macro_Item_Insert"), false);
    LayOutNumberField(page, S("Edit_Times"), S("Caption Edit Times"), S("Macro_RepeatEdit.bmp"), s_.repeatEdit);
    LayOutNumberField(page, S("Edit_Fixed_Delay"), S("Caption Delay Fixed"), S("Macro_DelayEdit.bmp"),
                      s_.fixedDelayEdit);
    s_.eventList->setEnabled(true);
    // These follow the change of open_, which they read to enable the main page's buttons again.
    s_.macros->UpdateMacroButtons();
    s_.recording->UpdateEditButtons();
}
