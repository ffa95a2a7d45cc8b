#include "dialogs/FormSetup.h"
#include "texts/RefusalTexts.h"

#include "dialogs/FormSetupInternal.h"
#include "dialogs/MacroLists.h"
#include "platform/KeyTap.h"
#include "skin/CenterEdit.h"
#include "skin/SkinColours.h"
#include "skin/SkinImage.h"
#include "skin/SkinMenu.h"
#include "skin/UnitHint.h"
#include "texts/TextTables.h"
#include "util/KeyTable.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <utility>

using namespace setup;
using namespace skin_colour;

namespace {

std::function<void(TFormSetup*)> testHook;

const char* SkinFileOf(int mode)
{
    static const char* const files[] = {"skin_shortcut.ini", "skin_fire_button.ini", "skin_fire_keyboard.ini",
                                        "skin_macro_manager.ini", "skin_select_macro.ini"};
    return files[mode];
}

TextId TitleOf(int mode)
{
    static const TextId titles[] = {TextId::ComboKey, TextId::MouseClick, TextId::KeyboardKeys, TextId::MacroManager,
                                 TextId::SelectAMacro};
    return titles[mode];
}

// The main window's rectangle, found by its class name (the window sits above
// this layer).
QRect MainWindowRect()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (QLatin1String(widget->metaObject()->className()) == QLatin1String("TForm1") && widget->isVisible())
            return widget->frameGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The part of the page's picture that a list covers.
QImage PageUnder(const TSkin* page, const TSkinButton* area)
{
    const TRect& r = area->main.rect;
    return page->normalBitmap->wrap().copy(QRect(r.left, r.top, r.width(), r.height()));
}

bool IsMacroMode(int mode)
{
    return mode == MacroManager || mode == MacroSelect;
}

} // namespace

namespace setup {

void Label(TSkin* page, const QString& name, const QString& text, int size, int align, bool bold)
{
    SetButtonTextStyle(page, name, text,
                       {.align = align,
                        .looks = UniformLooks(size, bold ? STYLE_BOLD : 0, kWhite),
                        .disabled = true,
                        .wordWrap = true,
                        .hitFollowsCaption = true});
}

void ButtonCaption(TSkin* page, const QString& name, const QString& text, int size)
{
    SetButtonTextStyle(page, name, text, {.looks = StateLooks(size, STYLE_BOLD, kSilver, kWhite, kWhite, kDarkGrey)});
}

} // namespace setup

void TFormSetup::SetTestHook(std::function<void(TFormSetup*)> hook)
{
    testHook = std::move(hook);
}

TFormSetup::TFormSetup(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setModal(true);
    image_ = new TSkinImage(this);
    insertImage_ = new TSkinImage(this);
    insertDelayImage_ = new TSkinImage(this);
    insertImage_->hide();
    insertDelayImage_->hide();

    macroList_ = new TMacroNameList(this);
    eventList_ = new TMacroDataList(this);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setMaxLength(kMacroNameUnits);
    nameEdit_->setFrame(false);
    nameEdit_->hide();
    delayEdit_ = new QLineEdit(this);
    delayEdit_->setFrame(false);
    delayEdit_->hide();
    delayEdit_->installEventFilter(this);
    nameEdit_->installEventFilter(this);
    auto makeNumber = [this] {
        auto* edit = new TCenterEdit(this);
        edit->hide();
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ClampField(edit); });
        return edit;
    };
    repeatEdit_ = makeNumber();
    fixedDelayEdit_ = makeNumber();
    speedEdit_ = makeNumber();
    fixedDelay1Edit_ = makeNumber();
    insertDelayEdit_ = makeNumber();
    keyEdit_ = new TTntCenterEdit(this);
    keyEdit_->setReadOnly(true);
    keyEdit_->hide();
    // It names the captured key; a selection there would look like text to edit.
    connect(keyEdit_, &QLineEdit::selectionChanged, keyEdit_, [edit = keyEdit_] {
        if (edit->hasSelectedText())
            edit->deselect();
    });

    popup_ = new TSkinMenu(this);
    editMenu_ = new TSkinMenu(this);
    insertMenu_ = new TSkinMenu(this);

    tap_ = new TKeyTap([this](const TapKey& key) { return HandleKeystroke(key); }, [this] { OnTapSuspended(); }, this);
    insertHeader_ = DefaultMacroRecord();
    // Another window of the program taking the keyboard (a message box, a
    // file dialog) ends recording.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (recorder_.recording && window && window != windowHandle())
            StopRecording();
    });

    connect(macroList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        OnMacroRowClicked(macroList_->row(item));
    });
    connect(macroList_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OpenNameEditor(macroList_->row(item)); });
    connect(nameEdit_, &QLineEdit::textEdited, this, &TFormSetup::OnNameTextChanged);
    connect(nameEdit_, &QLineEdit::returnPressed, this, &TFormSetup::CommitMacroName);
    connect(eventList_, &QListWidget::itemSelectionChanged, this, &TFormSetup::OnEventSelectionChanged);
    connect(eventList_, &TSkinRowList::rightClicked, this, &TFormSetup::OnEventContextMenu);
    connect(eventList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = eventList_->row(item);
        if (events_.SelectedCount() == 1 && events_.At(row).Kind() == kEntryDelay)
            StartDelayEdit(row);
    });
    connect(delayEdit_, &QLineEdit::returnPressed, this, [this] { FinishDelayEdit(true, delayEdit_->text()); });
    connect(delayEdit_, &QLineEdit::editingFinished, this, [this] {
        if (delayEditRow_ >= 0)
            FinishDelayEdit(true, delayEdit_->text());
    });
    connect(fixedDelayEdit_, &QLineEdit::textEdited, this, [this] {
        GetMacroStore().workingRecord.fixedDelay = FieldValue(fixedDelayEdit_, 1);
    });
    connect(fixedDelay1Edit_, &QLineEdit::textEdited, this,
            [this] { insertHeader_.fixedDelay = FieldValue(fixedDelay1Edit_, 1); });
}

TFormSetup::~TFormSetup()
{
    if (GetMacroStore().ListView() == this)
        GetMacroStore().SetListView(nullptr);
}

TSkin* TFormSetup::InsertPage() const
{
    return insertOpen_ ? insertPage_.get() : nullptr;
}

TSkin* TFormSetup::InsertDelayPage() const
{
    return insertOpen_ && insertChoice_ >= 2 ? insertDelayPage_.get() : nullptr;
}

void TFormSetup::reject()
{
    done(2);
}

// ---- Opening and closing ----

bool TFormSetup::OpenPage(int mode)
{
    page_ = CreateSkin(skinDir, S(SkinFileOf(mode)), this, image_, [this](TSkin* p, TSkinButton* b) { OnPageClick(p, b); },
                       0, 0, 0, 0);
    if (!page_)
        return false;
    PlaceWindow(page_.get(), MainWindowRect(), true, kWhite);
    macroList_->clear();
    eventList_->clear();
    return true;
}

void TFormSetup::ClosePages()
{
    HideControls();
    CloseInsertPage();
    insertPage_.reset();
    insertDelayPage_.reset();
    page_.reset();
}

void TFormSetup::HideControls()
{
    for (QWidget* w : std::initializer_list<QWidget*>{macroList_, eventList_, nameEdit_, delayEdit_, repeatEdit_,
                                                      fixedDelayEdit_, speedEdit_, fixedDelay1Edit_, insertDelayEdit_,
                                                      keyEdit_})
        w->hide();
    delayEditRow_ = -1;
}

void TFormSetup::StyleFrame()
{
    TSkin* page = page_.get();
    Label(page, S("Caption Title"), GetText(TitleOf(mode_)), 16, 0, true);
    ButtonCaption(page, S("Ok"), GetText(mode_ == MacroManager ? TextId::SaveButton : TextId::Ok));
    ButtonCaption(page, S("Cancel"), GetText(TextId::Cancel));
}

int TFormSetup::ShowKeyFunction(int mode, MacroRecord& record)
{
    if (mode < ComboKey || mode > MacroSelect)
        return 2;
    MacroStore& store = GetMacroStore();
    NoteDialogOpen(true);
    shown_ = true;
    store.workingRecord = record;
    mode_ = mode;
    snapshot_.reset();
    insertOpen_ = false;
    store.SetListView(this);
    int result = 2;
    if (OpenPage(mode)) {
        StyleFrame();
        recorder_.recording = false;
        recorder_.Reset();
        tap_->SetWanted(false);
        bool opens = true;
        switch (mode) {
        case ComboKey: SetUpCombo(); break;
        case FireButton:
        case FireKey: SetUpFire(); break;
        case MacroManager: SetUpManager(); break;
        case MacroSelect:
            SetUpSelect();
            opens = store.Count() > 0;
            break;
        }
        if (opens) {
            if (mode == ComboKey || mode == FireKey)
                tap_->SetWanted(true);
            RefreshButtons(page_.get(), QString(), false);
            FocusOnOpening();
            if (testHook) {
                QPointer<TFormSetup> self(this);
                QTimer::singleShot(0, this, [self] {
                    if (self && testHook)
                        testHook(self);
                });
            }
            result = exec() == 1 ? 1 : 2;
            if (result == 1)
                record = store.workingRecord;
        }
    }
    if (recorder_.recording)
        StopRecording();
    tap_->SetWanted(false);
    ClosePages();
    hide();
    shown_ = false;
    pendingReloads_ = 0;
    NoteDialogOpen(false);
    return result;
}

// In the manager the first key typed must not overwrite a value: the focus
// starts on the macro list. (The key modes give it to their key field.)
void TFormSetup::FocusOnOpening()
{
    if (mode_ == MacroManager && !macroList_->isHidden())
        macroList_->setFocus();
}

// ---- Controls over elements ----

void TFormSetup::PlaceOn(TSkin* page, const QString& element, QWidget* control, bool focus)
{
    TSkinButton* button = FindButton(page, element);
    if (!button || !page) {
        control->hide();
        return;
    }
    const QPoint origin = page->image ? page->image->pos() : QPoint();
    const TRect& r = button->main.rect;
    QRect rect(r.left + origin.x(), r.top + origin.y(), r.width(), r.height());
    const TCaptionLook& look = button->looks[LOOK_NORMAL];
    QFont font = control->font();
    font.setPointSize(look.size > 0 ? std::max(look.size, 9) : 9);
    control->setFont(font);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        uint32_t back = button->backColour;
        if (page->workBitmap && page->workBitmap->rect().contains(QPoint(r.left + r.width() / 2, r.top + r.height() / 2)))
            back = page->workBitmap->colourAt(r.left + r.width() / 2, r.top + r.height() / 2);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
        p.setColor(QPalette::Text, Qt::white);
        edit->setPalette(p);
        const int textHeight = QFontMetrics(font).height();
        const int margin = std::max(0, (rect.height() - textHeight) / 2 - 1);
        rect.adjust(3, margin, -3, -margin);
    }
    SetButtonEnabled(page, element, false);
    control->setGeometry(rect);
    control->show();
    control->raise();
    if (focus)
        control->setFocus();
}

void TFormSetup::LayOutNumberField(TSkin* page, const QString& field, const QString& caption, const QString& picture,
                                   QWidget* control)
{
    TSkinButton* element = FindButton(page, field);
    TSkinButton* label = FindButton(page, caption);
    if (!element || !label) {
        control->hide();
        return;
    }
    // Beside the caption's text, but not beyond the caption's own right edge.
    const int captionRight = label->elementRect.right;
    int left = label->main.rect.right + 8;
    const int width = element->main.rect.width();
    if (left + width > captionRight)
        left = captionRight - width;
    const int dx = left - element->main.rect.left;
    element->main.rect.left += dx;
    element->main.rect.right += dx;
    element->textRect.left += dx;
    element->textRect.right += dx;
    SetButtonImages(page, field, skinDir, picture, picture, picture, picture, false);
    PlaceOn(page, field, control);
    // The unit caption ("ms") follows its field.
    if (field == u"Edit_Fixed_Delay")
        if (TSkinButton* unit = FindButton(page, S("Caption Edit Delay"))) {
            const int shift = element->main.rect.right + 4 - unit->main.rect.left;
            if (shift == 0)
                return;
            // Wipe it where it was drawn before it moves.
            SetButtonVisible(page, unit->name, false);
            for (TRect* r : {&unit->main.rect, &unit->textRect, &unit->elementRect}) {
                r->left += shift;
                r->right += shift;
            }
            SetButtonVisible(page, unit->name, true);
            RefreshButtons(page, QString(), false);
        }
}

TCenterEdit* TFormSetup::NumberEdit(const QString& field) const
{
    if (field == u"repeat" || field == u"times")
        return repeatEdit_;
    if (field == u"fixed")
        return fixedDelayEdit_;
    if (field == u"speed")
        return speedEdit_;
    if (field == u"fixed1")
        return fixedDelay1Edit_;
    if (field == u"insert")
        return insertDelayEdit_;
    return nullptr;
}

void TFormSetup::SetNumberField(const QString& field, const QString& text)
{
    if (TCenterEdit* edit = NumberEdit(field)) {
        edit->setText(text);
        emit edit->textEdited(text);
    }
}

QString TFormSetup::NumberField(const QString& field) const
{
    const TCenterEdit* edit = NumberEdit(field);
    return edit ? edit->text() : QString();
}

int TFormSetup::FieldValue(TCenterEdit* edit, int fallback) const
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value : fallback;
}

// Numbers only, clamped to the field's range on every change.
void TFormSetup::ClampField(TCenterEdit* edit)
{
    int low = 0, high = 255;
    if (edit == repeatEdit_ && mode_ == MacroManager)
        low = 1;
    else if (edit == speedEdit_)
        low = 1;
    else if (edit == fixedDelayEdit_ || edit == fixedDelay1Edit_ || edit == insertDelayEdit_)
        low = 1, high = 1000;
    QString digits;
    for (QChar c : edit->text())
        if (c.isDigit())
            digits += c;
    bool ok = false;
    const long long value = digits.left(9).toLongLong(&ok);
    const int clamped = ok ? static_cast<int>(std::clamp<long long>(value, low, high)) : low;
    const QString text = QString::number(clamped);
    if (edit->text() != text)
        edit->setText(text);
}

void TFormSetup::ClickElement(const QString& name)
{
    TSkinButton* button = FindButton(page_.get(), name);
    if (!button || !button->enabled)
        return;
    if (button->kind == KIND_TOGGLE) {
        if (button->group < 0)
            button->on = !button->on;
        else
            SetButtonOn(page_.get(), name, true);
    }
    ClickButton(page_.get(), name);
}

void TFormSetup::ClickInsertElement(const QString& name)
{
    TSkin* page = nullptr;
    for (TSkin* candidate : {insertDelayPage_.get(), insertPage_.get()})
        if (!page && candidate && FindButton(candidate, name) && insertOpen_ &&
            (candidate == insertPage_.get() || insertChoice_ >= 2))
            page = candidate;
    TSkinButton* button = FindButton(page, name);
    if (!button || !button->enabled)
        return;
    if (button->kind == KIND_TOGGLE) {
        if (button->group < 0)
            button->on = !button->on;
        else
            SetButtonOn(page, name, true);
    }
    ClickButton(page, name);
}

// ---- Page clicks ----

void TFormSetup::OnPageClick(TSkin*, TSkinButton* button)
{
    if (!button)
        return;
    if (delayEditRow_ >= 0)
        FinishDelayEdit(true, delayEdit_->text());
    const QString& name = button->name;
    if (name == u"Ok") {
        if (IsMacroMode(mode_)) {
            const bool ok = WriteBack(mode_ == MacroManager);
            done(ok ? 1 : 2);
        } else {
            done(KeyModeOk() ? 1 : 2);
        }
        return;
    }
    if (name == u"Cancel" || name == u"Exit") {
        done(2);
        return;
    }
    if (mode_ == ComboKey) {
        OnComboClick(name);
        return;
    }
    if (mode_ == FireButton && name == u"btn") {
        TSkinButton* b = FindButton(page_.get(), name);
        popup_->setMinimumWidth(b->main.rect.width()); // drops down as wide as its field
        popup_->popup(mapToGlobal(QPoint(b->main.rect.left, b->main.rect.bottom)));
        return;
    }
    if (!IsMacroMode(mode_))
        return;
    MacroRecord& w = GetMacroStore().workingRecord;
    if (NameEditorOpen() && !namePermanent_) {
        if (name == u"BUTTON_New")
            return;
        if (name == u"Macro_Select")
            CancelMacroName();
        else
            CommitMacroName();
    }
    if (name == u"BUTTON_New")
        NewMacro();
    else if (name == u"BUTTON_Delete")
        DeleteMacro();
    else if (name == u"BUTTON_Copy")
        CopyMacro();
    else if (name == u"BUTTON_ExportMacro")
        ExportMacro();
    else if (name == u"BUTTON_ImportMacro")
        ImportMacro();
    else if (name == u"BUTTON_Start_Record" || name == u"BUTTON_Record_Start" || name == u"BUTTON_Record_Stop") {
        recorder_.insertPosition = -1;
        ToggleRecording();
        eventList_->setFocus();
    } else if (name == u"BUTTON_Delay_ON_OFF" || name == u"BUTTON_Delay_ON" || name == u"BUTTON_Delay_OFF" ||
               name == u"BUTTON_Delay_ON_FIXED") {
        ApplyDelayRadio(page_.get(), w, name);
    } else if (name == u"Record After" || name == u"Record Before") {
        w.recordFlags = (w.recordFlags & ~kRecordModeAfter) |
                        (IsButtonOn(page_.get(), S("Record After")) ? kRecordModeAfter : 0);
    } else if (name == u"BUTTON_LoopTimes" || name == u"Repeat Times") {
        w.repeatTimes = 1, w.repeatUntilPressed = 0, w.repeatWhileHeld = 0;
    } else if (name == u"BUTTON_LoopTimes_Until_Press" || name == u"Repeat Always") {
        w.repeatTimes = 0, w.repeatUntilPressed = 1, w.repeatWhileHeld = 0;
    } else if (name == u"BUTTON_LoopTimes_Until_Release" || name == u"Repeat Break") {
        w.repeatTimes = 0, w.repeatUntilPressed = 0, w.repeatWhileHeld = 1;
    } else if (name == u"Macro_Select" || name == u"Macro Select") {
        TSkinButton* b = FindButton(page_.get(), name);
        popup_->setMinimumWidth(b->main.rect.width()); // drops down as wide as its field
        popup_->popup(mapToGlobal(QPoint(b->main.rect.left, b->main.rect.bottom)));
    } else if (name == u"Insert_Delay") {
        RunEditCommand(S("InsertDelay"));
    } else if (name == u"Macro_Item_Delete") {
        RunEditCommand(S("Delete"));
    } else if (name == u"Macro_Item_Delete_All") {
        if (ShowMessageBox(kMessageSkin, GetText(TextId::DeleteMacroContentQuestion), QString(), QString()) == MESSAGE_CONFIRM) {
            events_.Clear();
            WriteBack(false);
            RefreshEventList();
        }
    } else if (name == u"Macro_Item_Up" || name == u"Macro_Item_Down") {
        events_.SetVisibleRows(eventList_->VisibleRows());
        events_.SetTopRow(eventList_->TopRow());
        if (events_.MoveSelected(name == u"Macro_Item_Up" ? -1 : +1))
            WriteBack(false);
        RefreshEventList();
    } else if (name == u"Macro_Item_Insert") {
        if (IsButtonOn(page_.get(), name))
            OpenInsertPage(insertChoice_);
        else
            CloseInsertPage();
    }
    UpdateEditButtons();
}

// ---- Macro modes ----

void TFormSetup::SetUpManager()
{
    TSkin* page = page_.get();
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

    // Lists and fields over their elements.
    TSkinButton* listArea = FindButton(page, S("BUTTON_List_MacroName"));
    const TSkinButton* itemHeight = FindButton(page, S("BUTTON_List_MacroName ItemHeight"));
    macroList_->SetRowHeight(itemHeight ? itemHeight->main.rect.height() : 16);
    PlaceOn(page, S("BUTTON_List_MacroName"), macroList_);
    if (listArea && page->normalBitmap)
        macroList_->SetBackground(PageUnder(page, listArea), QPoint());
    TSkinButton* eventArea = FindButton(page, S("BUTTON_List_key_sequence_ex"));
    if (eventArea) {
        EventColumns c;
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
        eventList_->SetColumns(c);
        const TSkinButton* key = FindButton(page, S("BUTTON_List_key_sequence_ex_Key"));
        eventList_->SetRowHeight(key && key->main.rect.height() > 0 ? key->main.rect.height() : 16);
        eventList_->LoadIcons(skinDir);
        PlaceOn(page, S("BUTTON_List_key_sequence_ex"), eventList_);
        if (page->normalBitmap)
            eventList_->SetBackground(PageUnder(page, eventArea), QPoint());
    }
    namePermanent_ = FindButton(page, S("Edit_Macro_Name")) != nullptr;
    if (namePermanent_)
        PlaceOn(page, S("Edit_Macro_Name"), nameEdit_);
    LayOutNumberField(page, S("Edit_Times"), S("Caption Edit Times"), S("Macro_RepeatEdit.bmp"), repeatEdit_);
    LayOutNumberField(page, S("Edit_Fixed_Delay"), S("Caption Delay Fixed"), S("Macro_DelayEdit.bmp"), fixedDelayEdit_);

    editMenu_->clear();
    const std::pair<const char*, TextId> items[] = {{"StartRecordBefore", TextId::StartRecordBefore},
                                                 {"StartRecordAfter", TextId::StartRecordAfter},
                                                 {"InsertDelay", TextId::InsertDelayBefore},
                                                 {"InsertDelay1", TextId::InsertDelayAfter},
                                                 {"EditDelay", TextId::EditDelay},
                                                 {"Delete", TextId::Delete}};
    for (const auto& [command, text] : items) {
        QAction* action = editMenu_->addAction(EscapeMenuText(GetText(text)));
        action->setObjectName(S(command));
        connect(action, &QAction::triggered, this, [this, c = S(command)] { RunEditCommand(c); });
    }
    insertMenu_->clear();
    const TextId choices[] = {TextId::StartRecordBefore, TextId::StartRecordAfter, TextId::InsertDelayBefore, TextId::InsertDelayAfter};
    for (int i = 0; i < 4; ++i)
        connect(insertMenu_->addAction(EscapeMenuText(GetText(choices[i]))), &QAction::triggered, this,
                [this, i] { PickInsertChoice(i); });

    CreateInsertPages(page);
    store.Load(true);
    const int index = store.FindByName(store.workingRecord.name.Text());
    ShowDropDownName(index >= 0 ? store.NameAt(index) : QString());
    RebuildMacroMenu();
    SelectMacroRow(index);
}

void TFormSetup::SetUpSelect()
{
    TSkin* page = page_.get();
    MacroStore& store = GetMacroStore();
    Label(page, S("Caption Macro Select"), GetText(TextId::SelectMacroFromList), 10, -1, true);
    Label(page, S("Caption Repeat Times"), GetText(TextId::Repeat));
    Label(page, S("Caption Repeat Always"), GetText(TextId::RepeatUntilKeyPress));
    Label(page, S("Caption Repeat Break"), GetText(TextId::RepeatUntilKeyRelease));
    SetButtonTextStyle(page, S("Macro Select"), QString(),
                       {.align = -1, .looks = StateLooks(11, STYLE_BOLD, kSilver, kWhite, kWhite, kDarkGrey)});
    MakeToggle(page, {S("Repeat Times"), S("Repeat Always"), S("Repeat Break")}, 1);
    store.Load(true);
    if (store.Count() == 0)
        return;
    const int index = store.FindByName(store.workingRecord.name.Text());
    ShowDropDownName(index >= 0 ? store.NameAt(index) : QString());
    RebuildMacroMenu();
    SelectMacroRow(index);
}

void TFormSetup::ShowDropDownName(const QString& name)
{
    if (!page_)
        return;
    for (const QString& element : {S("Macro Select"), S("Macro_Select")})
        if (TSkinButton* b = FindButton(page_.get(), element))
            SetButtonText(page_.get(), element, name), (void)b;
    if (!namePermanent_)
        return;
    nameEdit_->setText(name);
    OnNameTextChanged(name);
}

void TFormSetup::RebuildMacroMenu()
{
    if (!IsMacroMode(mode_))
        return;
    popup_->clear();
    MacroStore& store = GetMacroStore();
    for (int i = 0; i < store.Count(); ++i)
        connect(popup_->addAction(EscapeMenuText(store.NameAt(i))), &QAction::triggered, this,
                [this, i] { PickMenuItem(i); });
}

void TFormSetup::PickMenuItem(int index)
{
    if (mode_ == FireButton) {
        fireChoice_ = std::clamp(index, 0, 2);
        static const TextId texts[] = {TextId::LeftButtonClick, TextId::RightButtonClick, TextId::MiddleButtonClick};
        SetButtonText(page_.get(), S("btn"), GetText(texts[fireChoice_]));
        FlushImage(page_.get(), false);
        return;
    }
    MacroStore& store = GetMacroStore();
    if (index < 0 || index >= store.Count())
        return;
    ShowDropDownName(store.NameAt(index));
    SelectMacroRow(index);
    FlushImage(page_.get(), false);
}

void TFormSetup::SetMacroNames(const QStringList& names)
{
    macroList_->clear();
    macroList_->addItems(names);
}

void TFormSetup::AppendMacroName(const QString& name)
{
    macroList_->addItem(name);
}

void TFormSetup::SetMacroName(int index, const QString& name)
{
    if (QListWidgetItem* item = macroList_->item(index))
        item->setText(name);
}

void TFormSetup::RemoveMacroName(int index)
{
    delete macroList_->takeItem(index);
    if (selectedMacro_ >= macroList_->count())
        selectedMacro_ = macroList_->count() - 1;
}

void TFormSetup::SelectMacro(int index)
{
    SelectMacroRow(index);
}

void TFormSetup::SelectMacroRow(int index)
{
    MacroStore& store = GetMacroStore();
    if (index >= store.Count())
        index = store.Count() - 1;
    selectedMacro_ = index;
    {
        const QSignalBlocker block(macroList_);
        macroList_->setCurrentRow(index);
        if (index < 0)
            macroList_->clearSelection();
    }
    MacroRecord& w = store.workingRecord;
    if (index >= 0) {
        MacroRecord settings = w;
        w = store.Slot(index);
        std::memcpy(reinterpret_cast<char*>(&w) + kMacroSettingsOffset,
                    reinterpret_cast<const char*>(&settings) + kMacroSettingsOffset, kMacroSettingsSize);
    } else {
        w = DefaultMacroRecord();
    }
    ShowWorking();
}

void TFormSetup::ShowWorking()
{
    if (!page_)
        return;
    TSkin* page = page_.get();
    const MacroRecord& w = GetMacroStore().workingRecord;
    repeatEdit_->setText(QString::number(w.repeatCount ? w.repeatCount : 1));
    fixedDelayEdit_->setText(QString::number(std::clamp(int(w.fixedDelay), 1, 1000)));
    if (namePermanent_) {
        nameEdit_->setText(w.name.Text());
        OnNameTextChanged(nameEdit_->text());
    }
    events_.Show(w.data);
    // A macro with delays was recorded with them.
    for (const MacroListEntry& e : events_.Entries())
        if (e.Kind() == kEntryDelay) {
            GetMacroStore().workingRecord.recordFlags |= kRecordDelays;
            break;
        }
    ShowDelayRadios(page, w);
    ChooseRadio(page, {S("Record Before"), S("Record After")}, (w.recordFlags & kRecordModeAfter) ? 1 : 0);
    const int repeatMode = w.repeatTimes ? 0 : w.repeatUntilPressed ? 1 : w.repeatWhileHeld ? 2 : -1;
    ChooseRadio(page, {S("BUTTON_LoopTimes"), S("BUTTON_LoopTimes_Until_Press"), S("BUTTON_LoopTimes_Until_Release")},
                repeatMode);
    ChooseRadio(page, {S("Repeat Times"), S("Repeat Always"), S("Repeat Break")}, repeatMode);
    if (mode_ == MacroManager) {
        RefreshEventList();
        UpdateMacroButtons();
        UpdateEditButtons();
    }
    FlushImage(page, false);
}

void TFormSetup::ShowDelayRadios(TSkin* page, const MacroRecord& header)
{
    const bool on = header.recordFlags & kRecordDelays;
    const bool fixed = header.recordFlags & kRecordFixedDelay;
    SetButtonOn(page, S("BUTTON_Delay_ON_OFF"), on);
    ChooseRadio(page, {S("BUTTON_Delay_ON"), S("BUTTON_Delay_OFF"), S("BUTTON_Delay_ON_FIXED")}, !on ? 1 : fixed ? 2 : 0);
}

// One radio of a group on (switching one off would clear the whole group).
void TFormSetup::ChooseRadio(TSkin* page, const QStringList& names, int chosen)
{
    if (chosen >= 0 && chosen < names.size())
        SetButtonOn(page, names[chosen], true);
    else
        for (const QString& name : names)
            if (IsButtonOn(page, name))
                SetButtonOn(page, name, false);
}

void TFormSetup::ApplyDelayRadio(TSkin* page, MacroRecord& header, const QString& name)
{
    uint8_t& flags = header.recordFlags;
    if (name == u"BUTTON_Delay_ON_OFF")
        flags = (flags & ~kRecordDelays) | (IsButtonOn(page, name) ? kRecordDelays : 0);
    else if (name == u"BUTTON_Delay_ON")
        flags = (flags & ~(kRecordDelays | kRecordFixedDelay)) | kRecordDelays;
    else if (name == u"BUTTON_Delay_OFF")
        flags = flags & ~(kRecordDelays | kRecordFixedDelay);
    else if (name == u"BUTTON_Delay_ON_FIXED")
        flags = flags | kRecordDelays | kRecordFixedDelay;
    ShowDelayRadios(page, header);
    FlushImage(page, false);
}

void TFormSetup::UpdateMacroButtons()
{
    TSkin* page = page_.get();
    if (!page || mode_ != MacroManager)
        return;
    const MacroStore& store = GetMacroStore();
    const bool selected = selectedMacro_ >= 0;
    const bool idle = !insertOpen_ && !recorder_.recording;
    SetButtonEnabled(page, S("BUTTON_Delete"), idle && selected);
    SetButtonEnabled(page, S("BUTTON_ExportMacro"), idle && selected && !store.workingRecord.name.IsEmpty());
    // New, Copy and Import stay clickable at the limit so that they can say why
    // nothing is added.
    SetButtonEnabled(page, S("BUTTON_Copy"), idle && selected);
    SetButtonEnabled(page, {S("BUTTON_New"), S("BUTTON_ImportMacro")}, idle);
    const bool editable = selected && !insertOpen_;
    SetButtonEnabled(page, {S("BUTTON_LoopTimes"), S("BUTTON_LoopTimes_Until_Press"),
                            S("BUTTON_LoopTimes_Until_Release"), S("BUTTON_Delay_ON"), S("BUTTON_Delay_OFF"),
                            S("BUTTON_Delay_ON_FIXED"), S("BUTTON_Delay_ON_OFF"), S("Record After"),
                            S("Record Before")},
                     editable && !recorder_.recording);
    repeatEdit_->setEnabled(editable && !recorder_.recording);
    fixedDelayEdit_->setEnabled(editable && !recorder_.recording);
    nameEdit_->setEnabled(!insertOpen_ && !recorder_.recording);
    SetButtonEnabled(page, S("Macro_Select"), store.Count() > 0 && !insertOpen_ && !recorder_.recording);
    macroList_->setEnabled(!insertOpen_ && !recorder_.recording);
    eventList_->setEnabled(!insertOpen_ && !recorder_.recording && delayEditRow_ < 0);
    SetButtonEnabled(page, S("Ok"), !recorder_.recording);
    ShowRecordingState();
}

// ---- Write-back and library commands ----

bool TFormSetup::WriteBack(bool save)
{
    MacroStore& store = GetMacroStore();
    MacroRecord& w = store.workingRecord;
    const bool ok = events_.Count() <= kMaxMacroEvents && selectedMacro_ >= 0;
    if (ok) {
        events_.WriteEvents(w.data);
        w.data.kind &= ~kKindRepeatUntilPressed;
        if (mode_ == MacroManager)
            w.repeatCount = static_cast<uint8_t>(FieldValue(repeatEdit_, 1));
        const uint8_t repeat = w.repeatCount ? w.repeatCount : 1;
        if (w.repeatTimes)
            w.data.repeatCount = repeat;
        else if (w.repeatUntilPressed)
            w.data.kind |= kKindRepeatUntilPressed;
        else
            w.data.repeatCount = 0;
        store.StoreWorking(selectedMacro_);
    }
    if (save && mode_ == MacroManager) {
        store.NameUnnamed(true);
        store.Save();
    }
    return ok;
}

bool TFormSetup::SayIfLibraryFull(bool unnamedSlotCounts)
{
    const MacroStore& store = GetMacroStore();
    if (!store.IsFull() || (unnamedSlotCounts && store.FindByName(QString()) >= 0))
        return false;
    ShowMessageBox(kMessageHintSkin, GetText(TextId::MacroLibraryFull), QString(), QString());
    return true;
}

void TFormSetup::NewMacro()
{
    MacroStore& store = GetMacroStore();
    if (SayIfLibraryFull(true))
        return;
    listReturnIndex_ = selectedMacro_;
    const QString typed = namePermanent_ ? nameEdit_->text().left(kMacroNameUnits) : QString();
    int slot = -1;
    if (!typed.isEmpty() && store.FindByName(typed) < 0) {
        slot = store.FindByName(QString());
        if (slot >= 0) {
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
    if (namePermanent_) {
        nameEdit_->setFocus();
        nameEdit_->selectAll();
    } else {
        OpenNameEditor(slot);
    }
}

void TFormSetup::DeleteMacro()
{
    if (selectedMacro_ < 0)
        return;
    if (ShowMessageBox(kMessageSkin, GetText(TextId::DeleteMacroQuestion), QString(), QString()) != MESSAGE_CONFIRM)
        return;
    GetMacroStore().Delete(selectedMacro_);
    RebuildMacroMenu();
    SelectMacroRow(selectedMacro_);
}

void TFormSetup::CopyMacro()
{
    MacroStore& store = GetMacroStore();
    if (selectedMacro_ < 0 || SayIfLibraryFull(false))
        return;
    const QString name = store.CopyName();
    if (name.isEmpty())
        return;
    WriteBack(false);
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

void TFormSetup::ImportMacro()
{
    MacroStore& store = GetMacroStore();
    // The store takes no import at the limit, even into an unnamed slot.
    if (SayIfLibraryFull(false))
        return;
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("Macro (*%1)").arg(S(kMacroFileExtension)));
    if (path.isEmpty())
        return;
    FileRefusal refusal = FileRefusal::None;
    const int index = store.ImportMacroFromFile(path, &refusal);
    if (index < 0) {
        if (refusal != FileRefusal::None)
            ShowMessageBox(kMessageHintSkin, FileRefusalText(refusal), QString(), QFileInfo(path).fileName());
        return;
    }
    SelectMacroRow(index);
    ShowDropDownName(store.NameAt(index));
    FlushImage(page_.get(), false);
}

void TFormSetup::ExportMacro()
{
    MacroStore& store = GetMacroStore();
    WriteBack(false);
    if (!store.CanExport(selectedMacro_))
        return;
    QString path = QFileDialog::getSaveFileName(this, QString(), store.workingRecord.name.Text() + S(kMacroFileExtension),
                                                QStringLiteral("Macro (*%1)").arg(S(kMacroFileExtension)));
    if (path.isEmpty())
        return;
    if (!path.endsWith(S(kMacroFileExtension), Qt::CaseInsensitive))
        path += S(kMacroFileExtension);
    store.ExportMacroToFile(path);
}

void TFormSetup::StoreChanged()
{
    if (!shown_ || !IsMacroMode(mode_))
        return;
    if (!isVisible()) {
        ++pendingReloads_;
        return;
    }
    ReloadStore();
}

void TFormSetup::ReloadStore()
{
    pendingReloads_ = 0;
    if (recorder_.recording)
        StopRecording();
    CloseInsertPage();
    snapshot_.reset();
    MacroStore& store = GetMacroStore();
    store.Load(true);
    RebuildMacroMenu();
    const int index = store.FindByName(store.workingRecord.name.Text());
    ShowDropDownName(QString());
    if (namePermanent_)
        nameEdit_->clear();
    SelectMacroRow(index);
}

// ---- Naming ----

bool TFormSetup::NameEditorOpen() const
{
    return nameEdit_->isVisible() && nameEdit_->hasFocus();
}

void TFormSetup::OnMacroRowClicked(int row)
{
    if (NameEditorOpen() && !namePermanent_)
        CommitMacroName();
    SelectMacroRow(row);
    ShowDropDownName(row >= 0 ? GetMacroStore().NameAt(row) : QString());
}

void TFormSetup::OpenNameEditor(int row)
{
    if (row < 0 || row >= macroList_->count() || recorder_.recording)
        return;
    SelectMacroRow(row);
    listReturnIndex_ = row;
    if (!namePermanent_) {
        const QRect r = macroList_->visualItemRect(macroList_->item(row));
        nameEdit_->setGeometry(QRect(macroList_->viewport()->mapTo(this, r.topLeft()), r.size()));
        QPalette p = nameEdit_->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        nameEdit_->setPalette(p);
        nameEdit_->show();
        nameEdit_->raise();
    }
    nameEdit_->setText(GetMacroStore().NameAt(row));
    nameEdit_->setFocus();
    nameEdit_->selectAll();
}

void TFormSetup::TypeMacroName(const QString& text)
{
    nameEdit_->setText(text.left(kMacroNameUnits));
    OnNameTextChanged(nameEdit_->text());
}

void TFormSetup::OnNameTextChanged(const QString& text)
{
    const MacroStore& store = GetMacroStore();
    const int found = store.FindByName(text);
    const bool taken = !text.isEmpty() && found >= 0 && found != selectedMacro_;
    QPalette p = nameEdit_->palette();
    p.setColor(QPalette::Text, taken ? QColor(255, 0, 255) : (namePermanent_ ? QColor(Qt::white) : QColor(Qt::black)));
    nameEdit_->setPalette(p);
}

void TFormSetup::HideNameEditor()
{
    if (!namePermanent_)
        nameEdit_->hide();
}

void TFormSetup::CommitMacroName()
{
    MacroStore& store = GetMacroStore();
    const QString text = nameEdit_->text().left(kMacroNameUnits);
    HideNameEditor();
    if (selectedMacro_ < 0 || recorder_.recording)
        return;
    const int found = store.FindByName(text);
    if (text.isEmpty()) {
        if (store.NameAt(selectedMacro_).isEmpty())
            store.NameUnnamed(false);
    } else if (found < 0) {
        store.Rename(selectedMacro_, text, true);
        RebuildMacroMenu();
    } else if (found != selectedMacro_) {
        int target = found;
        if (store.NameAt(selectedMacro_).isEmpty()) {
            store.Delete(selectedMacro_);
            if (found > selectedMacro_)
                --target;
        }
        RebuildMacroMenu();
        SelectMacroRow(target);
    }
    ShowDropDownName(selectedMacro_ >= 0 ? store.NameAt(selectedMacro_) : QString());
    UpdateMacroButtons();
    FlushImage(page_.get(), false);
}

void TFormSetup::CancelMacroName()
{
    MacroStore& store = GetMacroStore();
    HideNameEditor();
    if (selectedMacro_ >= 0 && store.NameAt(selectedMacro_).isEmpty()) {
        store.Delete(selectedMacro_);
        RebuildMacroMenu();
        SelectMacroRow(std::min(listReturnIndex_, store.Count() - 1));
    } else if (namePermanent_) {
        nameEdit_->setText(selectedMacro_ >= 0 ? store.NameAt(selectedMacro_) : QString());
    }
}

// ---- Process-wide window ----

TFormSetup* FormSetup()
{
    static QPointer<TFormSetup> form;
    if (!form)
        form = new TFormSetup(); // a top-level window living until the program ends
    return form;
}
