// The editor window's text dialog: a program to launch or a string to type.
#include "dialogs/FormEditText.h"

#include "dialogs/FormEdit.h"
#include "skin/SkinColours.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

namespace {
using namespace skin_colour;

} // namespace

// Keeps at most 520 characters and shows the kept text again, so the field and the result agree.
void TEditTextMode::CommitText()
{
    committedText_ = form_.TntEditExeName->text().left(kProgramPathChars);
    ShowText();
}

// Also undoes an edit: the Escape handler calls it to bring back the last committed text.
void TEditTextMode::ShowText()
{
    form_.TntEditExeName->setText(committedText_);
    form_.programStart_ = committedText_;
}

// Returns 2 if the page cannot be built, with the initial text as the committed one.
int TEditTextMode::Run(const QString& skinFile, const QString& initialText, const QString& title, const QString& hint,
                       const QString& secondHint)
{
    NoteDialogOpen(true);
    int result = 2;
    committedText_ = initialText.left(kProgramPathChars);
    if (form_.BuildPage(skinFile, QRect())) {
        form_.mode_ = TFormEdit::Mode::Text;
        TSkin* page = form_.page_.get();
        form_.StyleTitleAndButtons(title, TextId::Ok);
        SetButtonTextStyle(page, QStringLiteral("Hint Caption"), hint, LabelStyle(12, STYLE_BOLD, kWhite, -1, true));
        SetButtonTextStyle(page, QStringLiteral("Hint1 Caption"), secondHint, LabelStyle(8, 0, kSilver, -1, true));
        form_.MarkFieldPlace(QStringLiteral("Profile name"));
        form_.MarkFieldPlace(QStringLiteral("Gaming path to executeable"));
        // The name field is shared with the profile manager and may still hold a profile name. The
        // text of this dialog lives in the path field, which also gets the focus.
        form_.TntEditName->clear();
        form_.TntEditExeName->setMaxLength(kProgramPathChars);
        // Set on every run, because the profile manager puts its own handlers on the same field.
        form_.TntEditExeName->onCommit = [this] { CommitText(); };
        form_.TntEditExeName->onRestore = [this] { ShowText(); };
        ShowText();
        form_.PlaceOnElement(QStringLiteral("Profile name"), form_.TntEditName, false);
        form_.PlaceOnElement(QStringLiteral("Gaming path to executeable"), form_.TntEditExeName, true);
        result = form_.RunModal();
    }
    form_.EndMode();
    NoteDialogOpen(false);
    return result;
}

// Other names are ignored without notice, as nothing is returned.
void TEditTextMode::OnClick(const QString& name)
{
    if (name == u"browser")
        form_.BrowseProgram();
}
