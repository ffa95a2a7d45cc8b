// The editor window's frame: page building and placement, the modal run and
// the text fields shared by the modes.
#include "dialogs/FormEdit.h"

#include "dialogs/ColourPanel.h"
#include "dialogs/FormEditLightSync.h"
#include "dialogs/FormEditProfiles.h"
#include "dialogs/FormEditText.h"
#include "dialogs/ProgramPicker.h"
#include "skin/SkinColours.h"
#include "skin/SkinImage.h"
#include "skin/SkinMenu.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
using namespace skin_colour;

constexpr int kResultOk = 1;
// RunModal turns each other result of exec into this one, so its callers see just these two
// values.
constexpr int kResultCancel = 2;

std::function<void(TFormEdit*)> testHook;
// Becomes null by itself when the form is deleted, so FormEdit() can then make a new one instead
// of returning a dead pointer.
QPointer<TFormEdit> currentForm;
} // namespace

void SetFormEditTestHook(std::function<void(TFormEdit*)> hook)
{
    testHook = std::move(hook);
}

// --- text fields ---

TDialogEdit::TDialogEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setVisible(false);
}

void TDialogEdit::keyPressEvent(QKeyEvent* event)
{
    // Accepted here, Enter and Escape don't travel on to QDialog, which would press a default
    // button or reject the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onCommit)
            onCommit();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (onRestore)
            onRestore();
        event->accept();
        return;
    default: QLineEdit::keyPressEvent(event);
    }
}

// --- the window ---

TFormEdit::TFormEdit(IMainWindow* main, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), main_(main)
{
    currentForm = this;
    setModal(true);
    resize(420, 240);
    Image1 = new TSkinImage(this);
    Image1->installEventFilter(this);
    TntEditName = new TDialogEdit(this);
    TntEditExeName = new TDialogEdit(this);
    // The hooks use lightSync_, which is created further down. That works because the panel's
    // constructor calls none of them; they come into use with Attach.
    colourPanel_ = new TColourPanel(this, ColourPanelHooks{
        [this](TSkin*, const QString& element, QWidget* control) { return PlaceOnElement(element, control, false); },
        [this](uint32_t colour) { lightSync_->SetColour(colour); },
        [this] { lightSync_->Preview(); },
    });
    TntPopupMenuLightSyncEffect = new TSkinMenu(this);
    text_ = std::make_unique<TEditTextMode>(*this);
    profiles_ = std::make_unique<TEditProfileMode>(*this);
    lightSync_ = std::make_unique<TEditLightSyncMode>(*this);
}

TFormEdit::~TFormEdit() = default;

void TFormEdit::reject()
{
    // Escape in a field only drops the edit; elsewhere it cancels.
    done(kResultCancel);
}

bool TFormEdit::BuildPage(const QString& skinFile, const QRect& placement)
{
    if (main_)
        main_->HideOverlayControls();
    // The old page goes before the new one is made, so a failed load returns false with no page at
    // all, not the old one.
    page_.reset();
    page_ = CreateSkin(skinDir, skinFile, this, Image1, [this](TSkin* p, TSkinButton* b) { OnSkinClick(p, b); }, 0, 0,
                       0, 0);
    if (!page_)
        return false;
    // An empty placement, such as a default QRect, asks for centring.
    const bool centre = placement.width() <= 0 || placement.height() <= 0;
    PlaceWindow(page_.get(), centre ? CentringArea(main_) : placement, centre, kWhite);
    return true;
}

int TFormEdit::RunModal()
{
    RefreshButtons(page_.get(), QString(), false);
    if (testHook) {
        QPointer<TFormEdit> self(this);
        // A zero timer fires once exec runs its event loop, so the hook meets the open window.
        // Both checks are made then, as the form may be gone or the hook cleared by that time.
        QTimer::singleShot(0, this, [self] {
            if (self && testHook)
                testHook(self);
        });
    }
    return exec() == kResultOk ? kResultOk : kResultCancel;
}

void TFormEdit::EndMode()
{
    TntEditName->setVisible(false);
    TntEditExeName->setVisible(false);
    // Without this, Enter in a field reused by the next mode could still run the ended mode's
    // handler.
    TntEditName->onCommit = TntEditName->onRestore = nullptr;
    TntEditExeName->onCommit = TntEditExeName->onRestore = nullptr;
    // The panel holds a plain pointer to its page, so it has to let go before reset destroys it.
    colourPanel_->Detach();
    page_.reset();
    mode_ = Mode::None;
}

bool TFormEdit::PlaceOnElement(const QString& element, QWidget* control, bool focus)
{
    TSkinButton* button = FindButton(page_.get(), element);
    if (!button) {
        control->setVisible(false);
        return false;
    }
    // The main window, when there is one, does the placing; the lines below serve a form created
    // without it, as by FormEdit().
    if (main_)
        return main_->PlaceOnElement(page_.get(), element, control, focus, 0xFFFFFF, IMainWindow::kElementColours);
    const TRect& r = button->textRect;
    // textRect counts from the page image's corner: left 20 with the image at x 5 puts the control
    // at 25. raise then brings it in front of the image.
    control->setGeometry(QRect(r.left, r.top, r.width(), r.height()).translated(Image1->pos()));
    control->setVisible(true);
    control->raise();
    if (focus)
        control->setFocus();
    return true;
}

void TFormEdit::StyleTitleAndButtons(const QString& title, TextId okText)
{
    TSkin* page = page_.get();
    SetButtonTextStyle(page, QStringLiteral("Caption Title"), title, TitleStyle());
    for (const auto& [name, text] : {std::pair{QStringLiteral("Ok"), okText}, {QStringLiteral("Cancel"), TextId::Cancel}})
        SetButtonTextStyle(page, name, GetText(text), DialogButtonStyle());
}

void TFormEdit::MarkFieldPlace(const QString& element)
{
    SetButtonTextStyle(page_.get(), element, QString(), LabelStyle(9, 0, kWhite));
}

void TFormEdit::CommitFields()
{
    for (TDialogEdit* edit : {TntEditName, TntEditExeName})
        if (edit->isVisible() && edit->onCommit)
            edit->onCommit();
}

void TFormEdit::RestoreFields()
{
    for (TDialogEdit* edit : {TntEditName, TntEditExeName})
        if (edit->isVisible() && edit->onRestore)
            edit->onRestore();
}

bool TFormEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the page outside the fields commits them (left) or drops their edit (right).
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            CommitFields();
        else if (mouse->button() == Qt::RightButton)
            RestoreFields();
    }
    // The press is passed on, so the fields are committed before the image handles the same click.
    // ClickElement doesn't come this way, so its Ok commits no field first.
    return QDialog::eventFilter(watched, event);
}

void TFormEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The name is selected as the window opens, so typing replaces it at once.
    if (mode_ == Mode::ProfileManager && TntEditName->isVisible()) {
        TntEditName->setFocus();
        TntEditName->selectAll();
    }
}

void TFormEdit::OnSkinClick(TSkin*, TSkinButton* button)
{
    if (!button)
        return;
    const QString& name = button->name;
    // These names end the dialog whatever the mode, so the modes' own OnClick never gets them from
    // here.
    if (name == u"Ok") {
        done(kResultOk);
        return;
    }
    if (name == u"Cancel" || name == u"Exit") {
        done(kResultCancel);
        return;
    }
    switch (mode_) {
    case Mode::Text: text_->OnClick(name); break;
    case Mode::ProfileManager: profiles_->OnClick(name); break;
    // Gets the button, not just its name, since sliders and spin boxes carry their new value in
    // it.
    case Mode::LightSync: lightSync_->OnClick(button); break;
    case Mode::None: break;
    }
}

void TFormEdit::ClickElement(const QString& name)
{
    if (TSkinButton* button = FindButton(page_.get(), name))
        OnSkinClick(page_.get(), button);
}

void TFormEdit::BrowseProgram()
{
    QString chosen = chooseProgram_ ? chooseProgram_(programStart_) : ChooseProgram(nullptr, programStart_);
    // A profile follows the file that runs, not a launcher or a command name.
    if (mode_ == Mode::ProfileManager)
        chosen = ProgramFileToWatch(chosen);
    // Tested after ProgramFileToWatch, so an empty result from either step leaves the field as it
    // was.
    if (chosen.isEmpty())
        return;
    TntEditExeName->setText(chosen);
    // setText runs no commit handler, so the choice is committed by hand, as Enter would do.
    if (TntEditExeName->onCommit)
        TntEditExeName->onCommit();
}

// --- the modes ---

QString TFormEdit::EditedText() const
{
    return text_->Committed();
}

int TFormEdit::RunTextDialog(const QString& skinFile, const QString& initialText, const QString& title,
                             const QString& hint, const QString& secondHint)
{
    return text_->Run(skinFile, initialText, title, hint, secondHint);
}

int TFormEdit::RunProfileManagerDialog(const QString& skinFile, ProfileExchangeBlock* block, const QRect& placement)
{
    return profiles_->Run(skinFile, block, placement);
}

const ProfileExchangeBlock& TFormEdit::Block() const
{
    return profiles_->Block();
}

int TFormEdit::RunLightSyncDialog(const QString& skinFile, LightSyncRecord& record)
{
    return lightSync_->Run(skinFile, record);
}

const LightSyncRecord& TFormEdit::SyncRecord() const
{
    return lightSync_->Record();
}

void TFormEdit::DevicesChanged(unsigned present, bool apply)
{
    // Forwarded without a look at mode_, so the light sync mode hears of devices even while
    // another mode runs.
    lightSync_->DevicesChanged(present, apply);
}

void TFormEdit::ChooseEffect(int effect)
{
    lightSync_->ChooseEffect(effect);
}

TFormEdit* FormEdit()
{
    // The constructor stores the new form in currentForm, so the result of new needs no keeping. A
    // form made earlier, with a main window or not, is returned as it is.
    if (!currentForm)
        new TFormEdit(nullptr); // a top-level window living until the program ends
    return currentForm;
}
