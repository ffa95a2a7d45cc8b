// The editor window's frame: page building and placement, the modal run, the
// text fields shared by the modes, and the text dialog.
#include "dialogs/FormEdit.h"

#include "dialogs/ColourPanel.h"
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
constexpr int kResultCancel = 2;

EditorHooks hooksInUse;
std::function<void(TFormEdit*)> testHook;

QRect MainArea()
{
    if (hooksInUse.mainWindowRect) {
        const QRect area = hooksInUse.mainWindowRect();
        if (!area.isEmpty())
            return area;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QString ChooseProgramFile(const QString& start)
{
    if (hooksInUse.chooseProgram)
        return hooksInUse.chooseProgram(start);
    return ChooseProgram(nullptr, start);
}
} // namespace

void SetEditorHooks(EditorHooks hooks)
{
    hooksInUse = std::move(hooks);
}

const EditorHooks& GetEditorHooks()
{
    return hooksInUse;
}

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

TFormEdit::TFormEdit(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setModal(true);
    resize(420, 240);
    Image1 = new TSkinImage(this);
    Image1->installEventFilter(this);
    TntEditName = new TDialogEdit(this);
    TntEditExeName = new TDialogEdit(this);
    colourPanel_ = new TColourPanel(this, ColourPanelHooks{
        [this](TSkin*, const QString& element, QWidget* control) { return PlaceOnElement(element, control, false); },
        [this](uint32_t colour) { syncRecord_.colour = colour; },
        [this] { PreviewSync(); },
    });
    TntPopupMenuLightSyncEffect = new TSkinMenu(this);
}

TFormEdit::~TFormEdit() = default;

void TFormEdit::reject()
{
    // Escape in a field only drops the edit; elsewhere it cancels.
    done(kResultCancel);
}

bool TFormEdit::BuildPage(const QString& skinFile, const QRect& placement)
{
    if (hooksInUse.hideOverlayControls)
        hooksInUse.hideOverlayControls();
    page_.reset();
    page_ = CreateSkin(skinDir, skinFile, this, Image1, [this](TSkin* p, TSkinButton* b) { OnSkinClick(p, b); }, 0, 0,
                       0, 0);
    if (!page_)
        return false;
    const bool centre = placement.width() <= 0 || placement.height() <= 0;
    PlaceWindow(page_.get(), centre ? MainArea() : placement, centre, kWhite);
    return true;
}

int TFormEdit::RunModal()
{
    RefreshButtons(page_.get(), QString(), false);
    if (testHook) {
        QPointer<TFormEdit> self(this);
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
    TntEditName->onCommit = TntEditName->onRestore = nullptr;
    TntEditExeName->onCommit = TntEditExeName->onRestore = nullptr;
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
    if (hooksInUse.placeOnElement)
        return hooksInUse.placeOnElement(page_.get(), element, control, focus);
    const TRect& r = button->textRect;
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
    return QDialog::eventFilter(watched, event);
}

void TFormEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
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
    if (name == u"Ok") {
        done(kResultOk);
        return;
    }
    if (name == u"Cancel" || name == u"Exit") {
        done(kResultCancel);
        return;
    }
    switch (mode_) {
    case Mode::Text:
        if (name == u"browser")
            BrowseProgram();
        break;
    case Mode::ProfileManager: OnProfileClick(name); break;
    case Mode::LightSync: OnLightSyncClick(button); break;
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
    QString chosen = ChooseProgramFile(programStart_);
    // A profile follows the file that runs, not a launcher or a command name.
    if (mode_ == Mode::ProfileManager)
        chosen = ProgramFileToWatch(chosen);
    if (chosen.isEmpty())
        return;
    TntEditExeName->setText(chosen);
    if (TntEditExeName->onCommit)
        TntEditExeName->onCommit();
}

// --- text dialog ---

void TFormEdit::CommitText()
{
    committedText_ = TntEditExeName->text().left(kProgramPathChars);
    ShowText();
}

void TFormEdit::ShowText()
{
    TntEditExeName->setText(committedText_);
    programStart_ = committedText_;
}

int TFormEdit::RunTextDialog(const QString& skinFile, const QString& initialText, const QString& title,
                             const QString& hint, const QString& secondHint)
{
    NoteDialogOpen(true);
    int result = kResultCancel;
    committedText_ = initialText.left(kProgramPathChars);
    if (BuildPage(skinFile, QRect())) {
        mode_ = Mode::Text;
        TSkin* page = page_.get();
        StyleTitleAndButtons(title, TextId::Ok);
        SetButtonTextStyle(page, QStringLiteral("Hint Caption"), hint, LabelStyle(12, STYLE_BOLD, kWhite, -1, true));
        SetButtonTextStyle(page, QStringLiteral("Hint1 Caption"), secondHint, LabelStyle(8, 0, kSilver, -1, true));
        MarkFieldPlace(QStringLiteral("Profile name"));
        MarkFieldPlace(QStringLiteral("Gaming path to executeable"));
        TntEditName->clear();
        TntEditExeName->setMaxLength(kProgramPathChars);
        TntEditExeName->onCommit = [this] { CommitText(); };
        TntEditExeName->onRestore = [this] { ShowText(); };
        ShowText();
        PlaceOnElement(QStringLiteral("Profile name"), TntEditName, false);
        PlaceOnElement(QStringLiteral("Gaming path to executeable"), TntEditExeName, true);
        result = RunModal();
    }
    EndMode();
    NoteDialogOpen(false);
    return result;
}

TFormEdit* FormEdit()
{
    static QPointer<TFormEdit> form;
    if (!form)
        form = new TFormEdit(); // a top-level window living until the program ends
    return form;
}
