/*
 * Joins the skin elements of the assignment page to the selected profile. Build styles the
 * elements and sets up the toggles, ApplyTexts fills in their captions, and Refresh copies the
 * stored game mode, options and key captions onto them. OnClick goes the other way and turns a
 * click into an edit through pages_.Edits(). Elements are found by name, so a string spelled here
 * has to match the skin, and the same names recur in several methods.
 */
#include "pages/AssignmentPage.h"

#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "pages/KeyAssignment.h"
#include "pages/KeyboardPages.h"
#include "pages/PageLooks.h"
#include "texts/TextTables.h"

using namespace page_looks;

namespace {
using namespace skin_colour;

// Ties a toggle's element name to its bit in gameOptions. OnClick searches this table, while
// Build, ApplyTexts and Refresh spell the names out, so a new option has to be added there too.
struct GameOption {
    const char* element;
    uint8_t bit;
};
constexpr GameOption kGameOptions[] = {
    {"G Mode Option Dis Alt_Tab", kGameNoAltTab},
    {"G Mode Option Dis Alt_F4", kGameNoAltF4},
    {"G Mode Option Dis Shift_Tab", kGameNoShiftTab},
    {"G Mode Option Swap WASD", kGameSwapWasd},
};

// Slots count from 0 and elements from 1: key 0 is "Macro Button1".
QString KeyButtonName(int key) { return QStringLiteral("Macro Button%1").arg(key + 1); }

// "Macro ButtonN" -> N - 1, else -1.
int KeyButtonIndex(const QString& name)
{
    return page_looks::NumberedElementIndex(name, QStringLiteral("Macro Button"), kKeySlotCount);
}
} // namespace

TAssignmentPage::TAssignmentPage(TKeyboardPages& pages)
    : pages_(pages), device_(pages.Device()), main_(pages.Main())
{
}

TSkin* TAssignmentPage::Page() const { return pages_.Page(TKeyboardPages::kAssignmentPage); }

void TAssignmentPage::Build(TSkin* page)
{
    for (int k = 1; k <= kKeySlotCount; ++k) {
        const QString button = QStringLiteral("Macro Button%1").arg(k);
        LinkButtons(page, button, QStringLiteral("MacroExtRect%1").arg(k), {});
        SetButtonTextStyle(page, button, QString(), {.looks = StateLooks(kLabelSize, STYLE_BOLD, kGrey, kSilver, kRed, kGrey)});
        SetButtonTextStyle(page, QStringLiteral("MacroLabel%1").arg(k), QStringLiteral("G%1").arg(k),
                           {.looks = UniformLooks(kLabelSize, STYLE_BOLD, kWhite), .disabled = true, .hitFollowsCaption = true});
    }
    Heading(page, "Macro Button Caption");
    Heading(page, "G Mode Function Caption");
    Label(page, "G Mode On Caption");
    Label(page, "G Mode Off Caption");
    // Refresh switches on one of these two and does not switch the other off, so they have to stay
    // one toggle group.
    MakeToggle(page, QStringList{"G Mode On", "G Mode Off"}, 0);
    Choice(page, "G Mode On");
    Choice(page, "G Mode Off");
    for (const char* name : {"G Mode Option Dis Alt_Tab", "G Mode Option Dis Alt_F4", "G Mode Option Dis Shift_Tab",
                             "G Mode Option Swap WASD"}) {
        MakeToggle(page, QString::fromLatin1(name), -1, false);
        Choice(page, name, kLabelSize, -1);
    }
    // The Windows key is always off in game mode: shown as a plain, lit label.
    MakeToggle(page, QStringLiteral("G Mode Option Dis win"), -1, false);
    Label(page, "G Mode Option Dis win");
    // Lit once here: Refresh leaves this element alone, and it has no row in kGameOptions, so
    // OnClick makes no edit for it.
    SetButtonOn(page, QStringLiteral("G Mode Option Dis win"), true);
}

void TAssignmentPage::ApplyTexts()
{
    TSkin* page = Page();
    if (!page)
        return;
    SetText(page, "Macro Button Caption", GetText(TextId::KeySettingCaption));
    SetText(page, "G Mode On Caption", GetText(TextId::On));
    SetText(page, "G Mode On", GetText(TextId::On));
    SetText(page, "G Mode Off Caption", GetText(TextId::Off));
    SetText(page, "G Mode Off", GetText(TextId::Off));
    SetText(page, "G Mode Function Caption", GetText(TextId::GModeFunction));
    SetText(page, "G Mode Option Dis Alt_Tab", GetText(TextId::DisableAltTab));
    SetText(page, "G Mode Option Dis Alt_F4", GetText(TextId::DisableAltF4));
    SetText(page, "G Mode Option Dis Shift_Tab", GetText(TextId::DisableShiftTab));
    SetText(page, "G Mode Option Dis win", GetText(TextId::DisableWindowsKeyMenu));
    SetText(page, "G Mode Option Swap WASD", GetText(TextId::ExchangeWasdArrows));
}

void TAssignmentPage::Refresh()
{
    TSkin* page = Page();
    // The range check has to come before selectedProfile indexes the records below.
    if (!page || device_.selectedProfile < 0 || device_.selectedProfile >= kProfileCount)
        return;
    const DeviceSettings& s = device_.Profiles().records[size_t(device_.selectedProfile)].deviceSettings.settings;
    // Any stored value other than 1 shows as off.
    SetButtonOn(page, s.gameMode == 1 ? QStringLiteral("G Mode On") : QStringLiteral("G Mode Off"), true);
    SetButtonOn(page, QStringLiteral("G Mode Option Dis Alt_Tab"), s.gameOptions & kGameNoAltTab);
    SetButtonOn(page, QStringLiteral("G Mode Option Dis Alt_F4"), s.gameOptions & kGameNoAltF4);
    SetButtonOn(page, QStringLiteral("G Mode Option Dis Shift_Tab"), s.gameOptions & kGameNoShiftTab);
    SetButtonOn(page, QStringLiteral("G Mode Option Swap WASD"), s.gameOptions & kGameSwapWasd);
    for (int k = 0; k < kKeySlotCount; ++k)
        ShowKeyCaption(k);
}

void TAssignmentPage::ShowKeyCaption(int key) { SetButtonText(Page(), KeyButtonName(key), SlotCaption(pages_.SelectedRecord(), key)); }

void TAssignmentPage::OnClick(TSkin* page, const QString& name)
{
    const int profile = device_.selectedProfile;
    // "Macro Button3" gives key 2 and opens the menu; other names give -1 and go on to the game
    // mode tests.
    if (const int key = KeyButtonIndex(name); key >= 0) {
        // Nothing goes to the keyboard before Apply.
        main_.PopupKeyFunctionMenu(page, name, [this, key](intptr_t tag) {
            // The tag carries a pointer to the chosen item, and a zero tag edits nothing. The
            // profile is read when the item is chosen, not when the menu opens.
            if (const auto* item = reinterpret_cast<const KeyFunctionItem*>(tag))
                pages_.Edits().EditKeySlot(device_.selectedProfile, key,
                                           [item, key](ProfileRecord& record) { return AssignSlot(*item, key, &record); });
        });
        return;
    }
    if (name == QLatin1String("G Mode On") || name == QLatin1String("G Mode Off")) {
        pages_.Edits().SetGameMode(profile, name == QLatin1String("G Mode On"));
        return;
    }
    // The toggle's present state becomes the stored bit, so the button must have flipped before
    // this runs.
    for (const GameOption& option : kGameOptions)
        if (name == QLatin1String(option.element))
            pages_.Edits().SetGameOption(profile, option.bit, IsButtonOn(page, name));
}
