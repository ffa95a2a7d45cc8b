// The profile manager mode: names of the five profiles and the program whose
// start makes each one active, applied through the main window's exchange.
#include "dialogs/FormEditProfiles.h"

#include "dialogs/FormEdit.h"

#include "skin/SkinColours.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <algorithm>
#include <cstring>

namespace {
using namespace skin_colour;


// Element names count from 1, so index 0 is "Profile1". The click handling, the captions and the
// toggle group all rely on this one mapping.
QString ToggleName(int j)
{
    return QStringLiteral("Profile%1").arg(j + 1);
}

// Reads up to the first zero unit, or all N units when there is none, so an entry without a
// terminator is not read past its end.
template <size_t N>
QString FieldText(const char16_t (&units)[N])
{
    const auto* end = std::find(units, units + N, u'\0');
    return QString::fromUtf16(units, end - units);
}

// The entry is zeroed and takes the text cut to the entry's characters.
template <size_t N>
void StoreField(char16_t (&units)[N], const QString& text)
{
    // Clearing the whole entry removes the tail of a longer former text and keeps the last unit
    // zero. A name entry of 21 units therefore takes at most 20 characters.
    std::memset(units, 0, sizeof units);
    const QString cut = text.left(int(N) - 1);
    std::memcpy(units, cut.utf16(), size_t(cut.size()) * sizeof(char16_t));
}

// The selected index may come from the caller's block, so it is checked before it indexes the
// names or paths.
bool IsProfile(int index)
{
    return index >= 0 && index < kExchangeProfiles;
}
} // namespace

// Also the restore handler of the name field: Escape brings back the stored name.
void TEditProfileMode::ShowName()
{
    const int j = block_.selected;
    if (IsProfile(j))
        form_.TntEditName->setText(FieldText(block_.names[j]));
}

void TEditProfileMode::ShowPath()
{
    const int j = block_.selected;
    if (!IsProfile(j))
        return;
    form_.TntEditExeName->setText(FieldText(block_.paths[j]));
    // The file dialog starts from the path of the profile now shown.
    form_.programStart_ = form_.TntEditExeName->text();
}

// Stores the field, then shows it again from the block, so that the field and the profile button
// both carry the text as it was actually stored.
void TEditProfileMode::CommitName()
{
    const int j = block_.selected;
    if (!IsProfile(j))
        return;
    StoreField(block_.names[j], form_.TntEditName->text());
    ShowName();
    SetButtonText(form_.page_.get(), ToggleName(j), form_.TntEditName->text());
}

void TEditProfileMode::CommitPath()
{
    const int j = block_.selected;
    if (!IsProfile(j))
        return;
    StoreField(block_.paths[j], form_.TntEditExeName->text());
    ShowPath();
}

// A negative index keeps the current selection and one past the end picks the last profile, so 7
// gives index 4 of the five. The flags tell which fields to reload from the block.
void TEditProfileMode::ChooseProfile(int index, bool name, bool path)
{
    if (index >= 0)
        block_.selected = std::min(index, kExchangeProfiles - 1);
    if (name)
        ShowName();
    if (path)
        ShowPath();
    const int j = block_.selected;
    if (IsProfile(j)) {
        // The caption is taken from the name field, which must already show this profile; the
        // callers here pass name as true for that reason.
        SetButtonText(form_.page_.get(), ToggleName(j), form_.TntEditName->text());
        SetButtonOn(form_.page_.get(), ToggleName(j), true);
    }
}

// Applies without closing the window. As the caller's block is written here, edits applied this
// way stay even if the dialog is cancelled afterwards.
void TEditProfileMode::ApplyProfiles()
{
    // The exchange works through the caller's block, so it has to be filled before the call.
    if (callerBlock_)
        *callerBlock_ = block_;
    if (form_.main_)
        form_.main_->RunProfileExchange(1);
}

// After a successful import the exchange is run with -1 and the caller's block is read back into
// the copy. That replaces the whole copy, including edits not yet applied. The result is then
// shown and applied at once.
void TEditProfileMode::ImportProfile()
{
    const int selected = block_.selected;
    if (!form_.main_ || !form_.main_->ImportProfile(selected))
        return;
    form_.main_->RunProfileExchange(-1);
    if (callerBlock_) {
        block_ = *callerBlock_;
        // The block read back brings its own selection, so the user's is put back.
        block_.selected = selected;
    }
    // All names may differ now, not just the selected one, so every button gets its caption again.
    for (int j = 0; j < kExchangeProfiles; ++j)
        SetButtonText(form_.page_.get(), ToggleName(j), FieldText(block_.names[j]));
    ChooseProfile(selected, true, true);
    ApplyProfiles();
}

// Returns false for a name this mode does not know, so that the caller can tell it was not
// handled.
bool TEditProfileMode::OnClick(const QString& name)
{
    for (int j = 0; j < kExchangeProfiles; ++j) {
        if (name == ToggleName(j)) {
            ChooseProfile(j, true, true);
            return true;
        }
    }
    if (name == u"browser")
        form_.BrowseProgram();
    else if (name == u"Profile Apply")
        ApplyProfiles();
    else if (name == u"Import")
        ImportProfile();
    else if (name == u"Export") {
        if (form_.main_)
            form_.main_->ExportProfile(block_.selected);
    } else
        return false;
    return true;
}

// Takes the button captions from block_, so Run must have filled the copy before this.
void TEditProfileMode::BuildPage()
{
    TSkin* page = form_.page_.get();
    form_.StyleTitleAndButtons(GetText(TextId::GameProfileManagement), TextId::Ok);
    SetButtonTextStyle(page, QStringLiteral("Caption Profile List"), GetText(TextId::ProfileList), LabelStyle(10, STYLE_BOLD, kWhite));
    SetButtonTextStyle(page, QStringLiteral("Caption Profile Item"), GetText(TextId::ProfileItem), LabelStyle(10, STYLE_BOLD, kWhite));
    SetButtonTextStyle(page, QStringLiteral("Caption Profile Name"), GetText(TextId::ProfileName), LabelStyle(9, STYLE_BOLD, kSilver));
    SetButtonTextStyle(page, QStringLiteral("Caption Hint Profile Name"), GetText(TextId::ProfileName), LabelStyle(8, 0, kGrey));
    SetButtonTextStyle(page, QStringLiteral("Caption Profile Path"), GetText(TextId::ExecutablePath), LabelStyle(9, STYLE_BOLD, kSilver));
    SetButtonTextStyle(page, QStringLiteral("Profile Apply"), GetText(TextId::Apply), DialogButtonStyle());
    form_.MarkFieldPlace(QStringLiteral("Profile name"));
    form_.MarkFieldPlace(QStringLiteral("Gaming path to executeable"));
    QStringList toggles;
    for (int j = 0; j < kExchangeProfiles; ++j)
        toggles << ToggleName(j);
    MakeToggle(page, toggles, 0);
    for (int j = 0; j < kExchangeProfiles; ++j) {
        SetButtonTextStyle(page, ToggleName(j), FieldText(block_.names[j]), {.align = 0, .looks = StateLooks(12, STYLE_BOLD, kGrey, kSilver, kWhite, kDarkGrey), .disabled = false, .wordWrap = false, .hitFollowsCaption = false});
        // Profile 2, for instance, has the partner element "Profile2_1", captioned with the number
        // 2.
        const QString partner = ToggleName(j) + QStringLiteral("_1");
        SetButtonTextStyle(page, partner, GetText(TextId::ProfileCaption) + QString::number(j + 1), DialogButtonStyle());
        LinkButtons(page, ToggleName(j), partner, {.partnerVisible = true, .partnerAreaClicks = true});
    }
}

// Without a caller's block the dialog starts from an empty one and the result is not written
// anywhere. A page that fails to build gives 2, like a cancel, and the clean-up at the end runs
// either way.
int TEditProfileMode::Run(const QString& skinFile, ProfileExchangeBlock* block, const QRect& placement)
{
    NoteDialogOpen(true);
    if (form_.main_)
        form_.main_->SetProfileSwitching(false);
    // The pointer is kept for Apply and Import and is dropped before returning, so the block has
    // to live for the whole call.
    callerBlock_ = block;
    if (block)
        block_ = *block;
    else
        block_ = ProfileExchangeBlock{};
    int result = 2;
    if (form_.BuildPage(skinFile, placement)) {
        form_.mode_ = TFormEdit::Mode::ProfileManager;
        BuildPage();
        // The limits match what StoreField keeps, 20 and 520 characters, so a commit does not
        // shorten what was typed. Both fields are shared with the text dialog, hence limits and
        // handlers are set on each run.
        form_.TntEditName->setMaxLength(kProfileNameChars);
        form_.TntEditExeName->setMaxLength(kProgramPathChars);
        form_.TntEditName->onCommit = [this] { CommitName(); };
        form_.TntEditName->onRestore = [this] { ShowName(); };
        form_.TntEditExeName->onCommit = [this] { CommitPath(); };
        form_.TntEditExeName->onRestore = [this] { ShowPath(); };
        // ChooseProfile ignores a negative index, so a stored selection of -1 is turned into 0
        // here; otherwise no profile would be shown.
        ChooseProfile(std::clamp(block_.selected, 0, kExchangeProfiles - 1), true, true);
        form_.PlaceOnElement(QStringLiteral("Gaming path to executeable"), form_.TntEditExeName, false);
        form_.PlaceOnElement(QStringLiteral("Profile name"), form_.TntEditName, true);
        result = form_.RunModal();
        if (result == 1 && callerBlock_)
            *callerBlock_ = block_;
    }
    form_.EndMode();
    callerBlock_ = nullptr;
    if (form_.main_)
        form_.main_->SetProfileSwitching(true);
    NoteDialogOpen(false);
    return result;
}
