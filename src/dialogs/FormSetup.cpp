/*
 * Runs one modal window that edits a mouse or key function in one of five modes: key combination,
 * mouse click, keyboard key, macro manager or macro choice. ShowKeyFunction copies the caller's
 * record into the macro store's working record, opens the mode's page and hands clicks and keys to
 * the mode objects. The working record goes back to the caller only on result 1. The controls are
 * made once and shared by all modes through one SetupParts, so each run has to reset them before
 * use and hide them at the end.
 */
#include "dialogs/FormSetup.h"

#include "dialogs/FormSetupEvents.h"
#include "dialogs/FormSetupInsert.h"
#include "dialogs/FormSetupInternal.h"
#include "dialogs/FormSetupKeys.h"
#include "dialogs/FormSetupMacros.h"
#include "dialogs/MacroLists.h"
#include "platform/KeyTap.h"
#include "skin/CenterEdit.h"
#include "skin/SkinColours.h"
#include "skin/SkinImage.h"
#include "skin/SkinMenu.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <utility>

using namespace setup;
using namespace skin_colour;

namespace {

std::function<void(TFormSetup*)> testHook;
// Turns null by itself when the window is destroyed, so FormSetup then makes a new one.
QPointer<TFormSetup> currentForm;

// The order follows the mode numbers, as in TitleOf. Neither checks the index; ShowKeyFunction
// refuses other modes before they are reached.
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

// The window's controls, made once in this order (the order gives the focus chain).
void CreateControls(TFormSetup* window, SetupParts& s)
{
    s.image = new TSkinImage(window);
    s.insertImage = new TSkinImage(window);
    s.insertDelayImage = new TSkinImage(window);
    s.insertImage->hide();
    s.insertDelayImage->hide();

    s.macroList = new TMacroNameList(window);
    s.eventList = new TMacroDataList(window);
    s.nameEdit = new QLineEdit(window);
    s.nameEdit->setMaxLength(kMacroNameUnits);
    s.nameEdit->setFrame(false);
    s.nameEdit->hide();
    s.delayEdit = new QLineEdit(window);
    s.delayEdit->setFrame(false);
    s.delayEdit->hide();
    // The filter on these two fields lets Escape end the field's edit instead of closing the whole
    // window.
    s.delayEdit->installEventFilter(window);
    s.nameEdit->installEventFilter(window);
    // textEdited is emitted for typing and not for setText, so a correction written into the field
    // by code does not start the clamping again. The captured parts belong to the window, which is
    // also the context of the connection.
    auto makeNumber = [window, &s] {
        auto* edit = new TCenterEdit(window);
        edit->hide();
        QObject::connect(edit, &QLineEdit::textEdited, window, [parts = &s, edit] { ClampField(*parts, edit); });
        return edit;
    };
    s.repeatEdit = makeNumber();
    s.fixedDelayEdit = makeNumber();
    s.speedEdit = makeNumber();
    s.fixedDelay1Edit = makeNumber();
    s.insertDelayEdit = makeNumber();
    s.keyEdit = new TTntCenterEdit(window);
    s.keyEdit->setReadOnly(true);
    s.keyEdit->hide();
    // It names the captured key; a selection there would look like text to edit.
    QObject::connect(s.keyEdit, &QLineEdit::selectionChanged, s.keyEdit, [edit = s.keyEdit] {
        if (edit->hasSelectedText())
            edit->deselect();
    });

    s.popup = new TSkinMenu(window);
    s.editMenu = new TSkinMenu(window);
    s.insertMenu = new TSkinMenu(window);
}

} // namespace

void TFormSetup::SetTestHook(std::function<void(TFormSetup*)> hook)
{
    testHook = std::move(hook);
}

TFormSetup::TFormSetup(IMainWindow* main, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), main_(main), parts_(std::make_unique<SetupParts>())
{
    // The window made last becomes the one FormSetup returns.
    currentForm = this;
    setModal(true);
    SetupParts& s = *parts_;
    s.window = this;
    CreateControls(this, s);
    // The key callback goes through recording_, which is created further down, so no key may be
    // delivered before the constructor has finished.
    s.tap = new TKeyTap([this](const TapKey& key) { return HandleKeystroke(key); },
                        [&s] { s.recorder.Reset(); }, this);

    insert_ = std::make_unique<TSetupInsertPage>(s);
    recording_ = std::make_unique<TSetupRecorder>(s);
    macros_ = std::make_unique<TSetupMacroMode>(s);
    combo_ = std::make_unique<TSetupComboMode>(s);
    fire_ = std::make_unique<TSetupFireMode>(s);
    // Plain pointers let the modes reach each other through the shared parts; ownership stays with
    // the window's members.
    s.insert = insert_.get();
    s.recording = recording_.get();
    s.macros = macros_.get();
    s.combo = combo_.get();
    s.fire = fire_.get();
}

TFormSetup::~TFormSetup()
{
    // ShowKeyFunction registers the macro mode as the store's view and leaves it there after
    // closing. It is withdrawn here, but only if no other view has taken its place, since the
    // store would otherwise keep a dangling pointer.
    if (GetMacroStore().ListView() == macros_.get())
        GetMacroStore().SetListView(nullptr);
    // The controls go with the window, after the modes: nothing they signal
    // on the way may reach a mode.
    for (QObject* child : children())
        child->disconnect(this);
    qApp->disconnect(this);
}

int TFormSetup::SelectedMacro() const
{
    return macros_->SelectedMacro();
}

void TFormSetup::StoreChanged()
{
    macros_->StoreChanged();
}

TSkin* TFormSetup::Page() const
{
    return parts_->page.get();
}

TSkin* TFormSetup::InsertPage() const
{
    return insert_->Page();
}

TSkin* TFormSetup::InsertDelayPage() const
{
    return insert_->DelayPage();
}

int TFormSetup::Mode() const
{
    return parts_->mode;
}

bool TFormSetup::IsRecording() const
{
    return parts_->recorder.recording;
}

bool TFormSetup::KeyTapWanted() const
{
    return parts_->tap->IsWanted();
}

const MacroEventList& TFormSetup::Events() const
{
    return parts_->events;
}

QString TFormSetup::KeyFieldText() const
{
    return parts_->keyEdit->text();
}

// QDialog's own reject would end with 0; callers of this window expect 2 for a cancel.
void TFormSetup::reject()
{
    done(2);
}

// ---- Opening and closing ----

bool TFormSetup::OpenPage(int mode)
{
    SetupParts& s = *parts_;
    s.page = CreateSkin(skinDir, S(SkinFileOf(mode)), this, s.image, [this](TSkin* p, TSkinButton* b) { OnPageClick(p, b); },
                        0, 0, 0, 0);
    // ShowKeyFunction answers a page that cannot be loaded with 2, as for a cancel.
    if (!s.page)
        return false;
    PlaceWindow(s.page.get(), CentringArea(main_), true, kWhite);
    // The lists are shared by the modes and may still hold rows from the last run.
    s.macroList->clear();
    s.eventList->clear();
    return true;
}

// The shared controls are hidden first, then the insert pages are closed and released, and the
// main page goes last.
void TFormSetup::ClosePages()
{
    HideControls();
    insert_->Close();
    insert_->ReleasePages();
    parts_->page.reset();
}

void TFormSetup::HideControls()
{
    const SetupParts& s = *parts_;
    for (QWidget* w : std::initializer_list<QWidget*>{s.macroList, s.eventList, s.nameEdit, s.delayEdit, s.repeatEdit,
                                                      s.fixedDelayEdit, s.speedEdit, s.fixedDelay1Edit,
                                                      s.insertDelayEdit, s.keyEdit})
        w->hide();
    // No row has its delay open for editing any more.
    parts_->delayEditRow = -1;
}

void TFormSetup::StyleFrame()
{
    const SetupParts& s = *parts_;
    TSkin* page = s.page.get();
    Label(page, S("Caption Title"), GetText(TitleOf(s.mode)), 16, 0, true);
    ButtonCaption(page, S("Ok"), GetText(s.mode == MacroManager ? TextId::SaveButton : TextId::Ok));
    ButtonCaption(page, S("Cancel"), GetText(TextId::Cancel));
}

void TFormSetup::SetUpMode(int mode)
{
    switch (mode) {
    case ComboKey: combo_->SetUp(); break;
    // One object serves both fire modes and tells them apart by the mode in the shared parts.
    case FireButton:
    case FireKey: fire_->SetUp(); break;
    case MacroManager: macros_->SetUpManager(); break;
    case MacroSelect: macros_->SetUpSelect(); break;
    }
}

// Returns 1 when the record was changed by OK and 2 otherwise, in which case it is left as it was.
// An unknown mode returns before any state is touched. On every other path the steps at the end
// run, even when no page could be opened.
int TFormSetup::ShowKeyFunction(int mode, MacroRecord& record)
{
    if (mode < ComboKey || mode > MacroSelect)
        return 2;
    SetupParts& s = *parts_;
    MacroStore& store = GetMacroStore();
    NoteDialogOpen(true);
    s.shown = true;
    // The modes work on this copy in the store, so it has to be in place before SetUpMode.
    store.workingRecord = record;
    s.mode = mode;
    insert_->Forget();
    store.SetListView(macros_.get());
    int result = 2;
    if (OpenPage(mode)) {
        StyleFrame();
        // Left-over recorder state is cleared before the mode is set up and before the key tap is
        // switched on, so a new run does not start with keys held from the last one.
        s.recorder.recording = false;
        s.recorder.Reset();
        s.tap->SetWanted(false);
        SetUpMode(mode);
        // With no macros there is nothing to choose from, so the selection ends with 2 without the
        // window being run.
        if (mode != MacroSelect || store.Count() > 0) {
            // These two modes capture a key as soon as they open; the others start with the tap
            // off.
            if (mode == ComboKey || mode == FireKey)
                s.tap->SetWanted(true);
            RefreshButtons(s.page.get(), QString(), false);
            FocusOnOpening();
            if (testHook) {
                QPointer<TFormSetup> self(this);
                // exec blocks below, so the hook is queued and runs from inside its event loop.
                // The guarded pointer covers a window destroyed before the timer fires.
                QTimer::singleShot(0, this, [self] {
                    if (self && testHook)
                        testHook(self);
                });
            }
            // Every way of closing other than 1 is reported as 2.
            result = exec() == 1 ? 1 : 2;
            if (result == 1)
                record = store.workingRecord;
        }
    }
    // The window can be closed in the middle of a recording, which must end before the pages and
    // controls it works with go away.
    if (s.recorder.recording)
        recording_->StopRecording();
    s.tap->SetWanted(false);
    ClosePages();
    hide();
    s.shown = false;
    NoteDialogOpen(false);
    return result;
}

// In the manager the first key typed must not overwrite a value: the focus
// starts on the macro list. (The key modes give it to their key field.)
void TFormSetup::FocusOnOpening()
{
    if (parts_->mode == MacroManager && !parts_->macroList->isHidden())
        parts_->macroList->setFocus();
}

// Describes a record without opening the window. Macro modes give the macro's name cut to its
// maximum length, key modes the text of the key, and a mode outside the known range an empty
// string.
QString TFormSetup::KeyFunctionText(int mode, const MacroRecord& record)
{
    if (IsMacroMode(mode))
        return record.name.Text().left(kMacroNameUnits);
    if (mode < ComboKey || mode > FireKey)
        return QString();
    return KeyModeText(mode, record);
}

// ---- Clicks ----

void TFormSetup::ClickElement(const QString& name)
{
    PressElement(parts_->page.get(), name);
}

void TFormSetup::ClickInsertElement(const QString& name)
{
    insert_->ClickElement(name);
}

void TFormSetup::OnPageClick(TSkin*, TSkinButton* button)
{
    if (!button)
        return;
    const int mode = parts_->mode;
    // Done before the button is looked at, so that OK and the other commands see the delay just
    // typed and not the old one.
    recording_->CommitOpenDelayEdit();
    const QString& name = button->name;
    if (name == u"Ok") {
        // OK closes the window in either case. A mode whose handler returns false makes it end
        // with 2, so the caller's record stays unchanged.
        if (IsMacroMode(mode))
            done(macros_->WriteBack(mode == MacroManager) ? 1 : 2);
        else
            done((mode == ComboKey ? combo_->Ok() : fire_->Ok()) ? 1 : 2);
        return;
    }
    if (name == u"Cancel" || name == u"Exit") {
        done(2);
        return;
    }
    if (mode == ComboKey)
        combo_->OnClick(name);
    else if (mode == FireButton || mode == FireKey)
        fire_->OnClick(name);
    else
        macros_->OnClick(name);
}

// The index means a mouse button in the fire button mode and a macro in the others.
void TFormSetup::PickMenuItem(int index)
{
    if (parts_->mode == FireButton)
        fire_->PickButton(index);
    else
        macros_->PickMacro(index);
}

// ---- Keys, names and the event list ----

bool TFormSetup::HandleKeystroke(const TapKey& key)
{
    return recording_->HandleKeystroke(key);
}

bool TFormSetup::eventFilter(QObject* watched, QEvent* event)
{
    // Left to QDialog, Escape would reject the whole dialog. In the two inline fields it drops
    // just the edit, and returning true keeps the key from going further.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (watched == parts_->delayEdit) {
            recording_->FinishDelayEdit(false, QString());
            return true;
        }
        if (watched == parts_->nameEdit) {
            macros_->CancelMacroName();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSetup::TypeMacroName(const QString& text)
{
    macros_->TypeMacroName(text);
}

void TFormSetup::CommitMacroName()
{
    macros_->CommitMacroName();
}

void TFormSetup::RunEditCommand(const QString& command)
{
    recording_->RunEditCommand(command);
}

void TFormSetup::PickInsertChoice(int choice)
{
    insert_->PickChoice(choice);
}

void TFormSetup::FinishDelayEdit(bool commit, const QString& text)
{
    recording_->FinishDelayEdit(commit, text);
}

void TFormSetup::SelectEvents(const std::vector<int>& rows, int focus)
{
    recording_->SelectEvents(rows, focus);
}

void TFormSetup::SetNumberField(const QString& field, const QString& text)
{
    // An unknown field name is ignored. setText does not emit textEdited, so it is emitted by hand
    // to put the value through the same clamping as typed text.
    if (TCenterEdit* edit = NumberEdit(*parts_, field)) {
        edit->setText(text);
        emit edit->textEdited(text);
    }
}

// Returns the text as it stands after clamping, or an empty string for an unknown field.
QString TFormSetup::NumberField(const QString& field) const
{
    const TCenterEdit* edit = NumberEdit(*parts_, field);
    return edit ? edit->text() : QString();
}

// ---- Process-wide window ----

TFormSetup* FormSetup()
{
    // The constructor enters the new window in currentForm, so the pointer needs no storing here.
    if (!currentForm)
        new TFormSetup(nullptr); // a top-level window living until the program ends
    return currentForm;
}
