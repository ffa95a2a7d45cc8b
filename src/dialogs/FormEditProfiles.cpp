// The profile manager mode: names of the five profiles and the program whose
// start makes each one active, applied through the main window's exchange.
#include "dialogs/FormEdit.h"

#include "skin/SkinColours.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <algorithm>
#include <cstring>

namespace {
using namespace skin_colour;


QString ToggleName(int j)
{
    return QStringLiteral("Profile%1").arg(j + 1);
}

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
    std::memset(units, 0, sizeof units);
    const QString cut = text.left(int(N) - 1);
    std::memcpy(units, cut.utf16(), size_t(cut.size()) * sizeof(char16_t));
}

bool IsProfile(int index)
{
    return index >= 0 && index < kExchangeProfiles;
}
} // namespace

void TFormEdit::ShowName()
{
    const int j = block_.selected;
    if (IsProfile(j))
        TntEditName->setText(FieldText(block_.names[j]));
}

void TFormEdit::ShowPath()
{
    const int j = block_.selected;
    if (!IsProfile(j))
        return;
    TntEditExeName->setText(FieldText(block_.paths[j]));
    programStart_ = TntEditExeName->text();
}

void TFormEdit::CommitName()
{
    const int j = block_.selected;
    if (!IsProfile(j))
        return;
    StoreField(block_.names[j], TntEditName->text());
    ShowName();
    SetButtonText(page_.get(), ToggleName(j), TntEditName->text());
}

void TFormEdit::CommitPath()
{
    const int j = block_.selected;
    if (!IsProfile(j))
        return;
    StoreField(block_.paths[j], TntEditExeName->text());
    ShowPath();
}

void TFormEdit::ChooseProfile(int index, bool name, bool path)
{
    if (index >= 0)
        block_.selected = std::min(index, kExchangeProfiles - 1);
    if (name)
        ShowName();
    if (path)
        ShowPath();
    const int j = block_.selected;
    if (IsProfile(j)) {
        SetButtonText(page_.get(), ToggleName(j), TntEditName->text());
        SetButtonOn(page_.get(), ToggleName(j), true);
    }
}

void TFormEdit::ApplyProfiles()
{
    if (callerBlock_)
        *callerBlock_ = block_;
    if (GetEditorHooks().runProfileManager)
        GetEditorHooks().runProfileManager(1);
}

void TFormEdit::ImportProfile()
{
    const int selected = block_.selected;
    if (!GetEditorHooks().importProfile || !GetEditorHooks().importProfile(selected))
        return;
    if (GetEditorHooks().runProfileManager)
        GetEditorHooks().runProfileManager(-1);
    if (callerBlock_) {
        block_ = *callerBlock_;
        block_.selected = selected;
    }
    for (int j = 0; j < kExchangeProfiles; ++j)
        SetButtonText(page_.get(), ToggleName(j), FieldText(block_.names[j]));
    ChooseProfile(selected, true, true);
    ApplyProfiles();
}

bool TFormEdit::OnProfileClick(const QString& name)
{
    for (int j = 0; j < kExchangeProfiles; ++j) {
        if (name == ToggleName(j)) {
            ChooseProfile(j, true, true);
            return true;
        }
    }
    if (name == u"browser")
        BrowseProgram();
    else if (name == u"Profile Apply")
        ApplyProfiles();
    else if (name == u"Import")
        ImportProfile();
    else if (name == u"Export") {
        if (GetEditorHooks().exportProfile)
            GetEditorHooks().exportProfile(block_.selected);
    } else
        return false;
    return true;
}

void TFormEdit::BuildProfileManagerPage()
{
    TSkin* page = page_.get();
    StyleTitleAndButtons(GetText(TextId::GameProfileManagement), TextId::Ok);
    SetButtonTextStyle(page, QStringLiteral("Caption Profile List"), GetText(TextId::ProfileList), LabelStyle(10, STYLE_BOLD, kWhite));
    SetButtonTextStyle(page, QStringLiteral("Caption Profile Item"), GetText(TextId::ProfileItem), LabelStyle(10, STYLE_BOLD, kWhite));
    SetButtonTextStyle(page, QStringLiteral("Caption Profile Name"), GetText(TextId::ProfileName), LabelStyle(9, STYLE_BOLD, kSilver));
    SetButtonTextStyle(page, QStringLiteral("Caption Hint Profile Name"), GetText(TextId::ProfileName), LabelStyle(8, 0, kGrey));
    SetButtonTextStyle(page, QStringLiteral("Caption Profile Path"), GetText(TextId::ExecutablePath), LabelStyle(9, STYLE_BOLD, kSilver));
    SetButtonTextStyle(page, QStringLiteral("Profile Apply"), GetText(TextId::Apply), DialogButtonStyle());
    MarkFieldPlace(QStringLiteral("Profile name"));
    MarkFieldPlace(QStringLiteral("Gaming path to executeable"));
    QStringList toggles;
    for (int j = 0; j < kExchangeProfiles; ++j)
        toggles << ToggleName(j);
    MakeToggle(page, toggles, 0);
    for (int j = 0; j < kExchangeProfiles; ++j) {
        SetButtonTextStyle(page, ToggleName(j), FieldText(block_.names[j]), {.align = 0, .looks = StateLooks(12, STYLE_BOLD, kGrey, kSilver, kWhite, kDarkGrey), .disabled = false, .wordWrap = false, .hitFollowsCaption = false});
        const QString partner = ToggleName(j) + QStringLiteral("_1");
        SetButtonTextStyle(page, partner, GetText(TextId::ProfileCaption) + QString::number(j + 1), DialogButtonStyle());
        LinkButtons(page, ToggleName(j), partner, {.partnerVisible = true, .partnerAreaClicks = true});
    }
}

int TFormEdit::RunProfileManagerDialog(const QString& skinFile, ProfileExchangeBlock* block, const QRect& placement)
{
    NoteDialogOpen(true);
    if (GetEditorHooks().setShellHookActive)
        GetEditorHooks().setShellHookActive(false);
    callerBlock_ = block;
    if (block)
        block_ = *block;
    else
        block_ = ProfileExchangeBlock{};
    int result = 2;
    if (BuildPage(skinFile, placement)) {
        mode_ = Mode::ProfileManager;
        BuildProfileManagerPage();
        TntEditName->setMaxLength(kProfileNameChars);
        TntEditExeName->setMaxLength(kProgramPathChars);
        TntEditName->onCommit = [this] { CommitName(); };
        TntEditName->onRestore = [this] { ShowName(); };
        TntEditExeName->onCommit = [this] { CommitPath(); };
        TntEditExeName->onRestore = [this] { ShowPath(); };
        ChooseProfile(std::clamp(block_.selected, 0, kExchangeProfiles - 1), true, true);
        PlaceOnElement(QStringLiteral("Gaming path to executeable"), TntEditExeName, false);
        PlaceOnElement(QStringLiteral("Profile name"), TntEditName, true);
        result = RunModal();
        if (result == 1 && callerBlock_)
            *callerBlock_ = block_;
    }
    EndMode();
    callerBlock_ = nullptr;
    if (GetEditorHooks().setShellHookActive)
        GetEditorHooks().setShellHookActive(true);
    NoteDialogOpen(false);
    return result;
}
