// The backlight page: its effect table, building, texts and values, and its
// edits (the colour preview and field are in BacklightColour.cpp).
#include "pages/BacklightPage.h"

#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "pages/KeyboardPages.h"
#include "pages/KeyboardPicture.h"
#include "pages/PageLooks.h"
#include "skin/SkinMenu.h"
#include "texts/TextTables.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstdlib>

using namespace page_looks;

namespace {
using namespace skin_colour;

// The place of a row carries meaning: three rows make a group, so moving one changes which effect
// a stored group and variant select.
struct EffectEntry {
    int code;
    TextId nameText;
};
// Codes 0 to 17 each occur once. Group 1, variant 2 is row 5, which holds code 10.
constexpr std::array<EffectEntry, 18> kEffects = {{
    {4, TextId::EffectTrialOfLight}, {3, TextId::EffectBreathing}, {2, TextId::EffectConstantlyBright}, {1, TextId::EffectDrip}, {0, TextId::EffectNoTraceOfSnow}, {10, TextId::EffectRunningAway}, {13, TextId::EffectDapengWings}, {16, TextId::EffectThickAndThin}, {15, TextId::EffectDigitalAge},
    {5, TextId::EffectFlowByDirection}, {6, TextId::EffectColourfulClouds}, {8, TextId::EffectPeakCircuit}, {12, TextId::EffectHundredsOfFlowers}, {9, TextId::EffectStarry}, {7, TextId::EffectMeteor}, {14, TextId::EffectRightAndLeft}, {17, TextId::EffectZhongzhichengcheng}, {11, TextId::EffectSpeedPassion},
}};
// Indexed by the stored side effect value, so the order is fixed by the settings, with 0 as off.
constexpr std::array<TextId, 12> kSideEffectTexts = {TextId::Off, TextId::EffectStreamer, TextId::EffectColourfulCycle, TextId::EffectBreathe, TextId::Red, TextId::Orange, TextId::Yellow, TextId::Green, TextId::Cyan, TextId::Blue, TextId::Purple, TextId::White};
// Basic colours 0..7 as 0x00BBGGRR.
constexpr std::array<uint32_t, 8> kBasicColours = {0x0000FF, 0x0055FF, 0x00FFFF, 0x00FF00,
                                                   0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF};
// Effect abilities by code: 0x80 has a speed, 0x40 has a colour.
constexpr std::array<uint8_t, 18> kEffectAbilities = {0xC0, 0xC0, 0x40, 0xC0, 0x80, 0xE0, 0xE0, 0xE0, 0xE0,
                                                      0xC0, 0xC0, 0xA0, 0x80, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0};
constexpr uint32_t kSwatchUserDark = 0x323232;
constexpr int kBasicColourCount = 9;
// The ninth swatch, one past the end of kBasicColours. It stands for multicolour on an effect and
// for unlit when painting keys.
constexpr int kMulticolour = 8;
constexpr int kSideEffectCount = 12;
// Has to equal the size of kEffects, as kSideEffectCount has to equal that of kSideEffectTexts;
// FillMenus loops up to both.
constexpr int kEffectCount = 18;
const char* const kColourSpins[] = {"Color Preview R", "Color Preview G", "Color Preview B"};

// Asks for the modifiers held at this moment instead of those recorded with the last event Qt
// handled.
bool ControlHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

// "Basic ColorN" -> N - 1, else -1.
int SwatchIndex(const QString& name)
{
    return page_looks::NumberedElementIndex(name, QStringLiteral("Basic Color"), kBasicColourCount);
}
} // namespace

TBacklightPage::TBacklightPage(TKeyboardPages& pages, TKeyboardPicture& picture)
    : pages_(pages), picture_(picture), device_(pages.Device()), main_(pages.Main()),
      effectMenu_(std::make_unique<TSkinMenu>()), sideMenu_(std::make_unique<TSkinMenu>())
{
    // Filled here so that EffectMenu and SideMenu have their items even before Build or ApplyTexts
    // runs.
    FillMenus();
}

TBacklightPage::~TBacklightPage()
{
    // The form is the parent of both widgets and may have destroyed them already. QPointer is null
    // then and the delete does nothing; otherwise they must go now, since their callbacks hold
    // this page.
    delete colourField_.data();
    delete hueBar_.data();
}

TSkin* TBacklightPage::Page() const { return pages_.Page(TKeyboardPages::kBacklightPage); }

// --- the effect table ---

int TBacklightPage::EffectCode(int group, int variant)
{
    // Group 2, variant 1 gives row 7, code 16. A group or variant out of range falls back to row
    // 0, code 4.
    int j = (group >= 0 && group <= 5 && variant >= 0 && variant <= 2) ? group * 3 + variant : 0;
    return kEffects[j > 17 ? 0 : j].code;
}

int TBacklightPage::CurrentEffect(const DeviceSettings& s)
{
    // The group is limited before it indexes groupVariant. Each group keeps its own variant, so a
    // group out of range shows group 0 with the variant stored for that group.
    const int group = s.effectGroup <= 5 ? s.effectGroup : 0;
    return EffectCode(group, s.groupVariant[group]);
}

TextId TBacklightPage::EffectNameText(int code)
{
    // The rows are sorted by group, not by code, so the code has to be searched for.
    for (const EffectEntry& e : kEffects)
        if (e.code == code)
            return e.nameText;
    return TextId::NoText;
}

// The inverse of EffectCode: code 9 is found in row 13, which gives group 4, variant 1. For an
// unknown code both outputs keep their old values.
bool TBacklightPage::GroupOf(int code, int& group, int& variant)
{
    for (size_t j = 0; j < kEffects.size(); ++j)
        if (kEffects[j].code == code) {
            group = int(j / 3);
            variant = int(j % 3);
            return true;
        }
    return false;
}

bool TBacklightPage::EffectHasSpeed(int code)
{
    // The range test comes first because the code indexes the table. Code 2 holds 0x40 and so has
    // no speed; code 4 holds 0x80 and has one.
    return code >= 0 && code < int(kEffectAbilities.size()) && (kEffectAbilities[size_t(code)] & 0x80);
}

bool TBacklightPage::EffectHasColour(int code)
{
    return code >= 0 && code < int(kEffectAbilities.size()) && (kEffectAbilities[size_t(code)] & 0x40);
}

uint32_t TBacklightPage::BasicColour(int index)
{
    return index >= 0 && index < int(kBasicColours.size()) ? kBasicColours[size_t(index)] : NO_COLOUR;
}

int TBacklightPage::NearestBasicColour(int hue, int saturation)
{
    constexpr int kWhite = 7;
    // A pale pick has little hue to go by, so below half of the 0 to 255 range it counts as white.
    if (saturation < 128)
        return kWhite;
    int nearest = 0, nearestDistance = 360;
    // Stops before white, the last entry, which has no hue to compare.
    for (int j = 0; j < kWhite; ++j) {
        const int distance = std::abs(ColourHue(kBasicColours[size_t(j)], 0) - hue) % 360;
        // Hue is a circle, so the shorter way round counts: a pick at 350 is 350 from red at 0 one
        // way but only 10 the other, and red wins.
        const int around = std::min(distance, 360 - distance);
        // The strict comparison leaves a tie with the lower index: hue 150 lies 30 from both green
        // and cyan and gives green.
        if (around < nearestDistance) {
            nearest = j;
            nearestDistance = around;
        }
    }
    return nearest;
}

int TBacklightPage::ShownColourIndex(const ProfileRecord& record)
{
    const DeviceSettings& s = record.deviceSettings.settings;
    // User mode has a colour whatever the effect, because it shows the painting colour; the
    // effect's abilities count only outside it.
    const int colour = s.userMode ? record.userColour : (EffectHasColour(CurrentEffect(s)) ? s.effectColour : -1);
    // 8 is let through as the ninth swatch. Other values become -1, which Refresh takes as no
    // colour and so disables the swatches.
    return colour >= 0 && colour <= 8 ? colour : -1;
}

TextId TBacklightPage::SideEffectText(int sideEffect)
{
    return sideEffect >= 0 && sideEffect < int(kSideEffectTexts.size()) ? kSideEffectTexts[sideEffect] : TextId::NoText;
}

// --- building ---

void TBacklightPage::Build(TSkin* page, QWidget* form)
{
    for (const char* name : {"Backlight Effect Caption", "Basic Color Caption", "Brightness Caption", "Speed Caption",
                             "SideLightEffectCaption"})
        Heading(page, name);
    for (const char* name : {"Color Preview Caption", "Color Preview R Caption", "Color Preview G Caption",
                             "Color Preview B Caption", "Brightness Dark Caption", "Brightness Light Caption",
                             "Speed Slow Caption", "Speed Fast Caption", "Backlight Effect UserMode"})
        Label(page, name);
    // These two are in the list above as well, so the calls with their own last argument have to
    // come after that loop.
    Label(page, "Brightness Light Caption", 1);
    Label(page, "Speed Fast Caption", 1);
    // The channel letters are the same in each language, so they are set once and ApplyTexts
    // leaves them out.
    SetText(page, "Color Preview R Caption", QStringLiteral("R:"));
    SetText(page, "Color Preview G Caption", QStringLiteral("G:"));
    SetText(page, "Color Preview B Caption", QStringLiteral("B:"));
    MakeToggle(page, QStringList{"LightEffect", "LightEffect UserMode"}, 0);
    Choice(page, "LightEffect", kLabelSize, -1);
    Choice(page, "LightEffect UserMode", kLabelSize, -1);
    Choice(page, "Backlight Effect", kLabelSize, -1);
    Choice(page, "Side Backlight Effect", kLabelSize, -1);
    // Names count from 1 and kBasicColours from 0, so "Basic Color1" takes entry 0. The ninth has
    // no entry and gets the rainbow.
    for (int j = 1; j <= 9; ++j) {
        const QString name = QStringLiteral("Basic Color%1").arg(j);
        MakeToggle(page, name, -1, false);
        MakeColourSwatch(page, name, j <= 8);
        if (j <= 8)
            SetButtonColour(page, name, kBasicColours[j - 1], 100, false);
        else
            SetButtonRainbow(page, name, true);
    }
    MakeColourSwatch(page, QStringLiteral("Color Preview"), true);
    SetButtonEnabled(page, QStringLiteral("Color Preview"), false);
    for (const char* name : {"Color Preview R", "Color Preview G", "Color Preview B"})
        MakeSpin(page, QString::fromLatin1(name), 0, 255, 0, true, QString());
    Slider(page, "Brightness", 5);
    Slider(page, "Speed", 5);
    // These elements only mark places: ShowColourControls lays the real edits, field and hue bar
    // over them.
    SetButtonEnabled(page, QStringList{"Color Select Panel", "Color Select Panel1", "Color Preview Edit R",
                                       "Color Preview Edit G", "Color Preview Edit B"},
                     false);
    BuildColourField(form);
}

// --- texts and values ---

void TBacklightPage::ApplyTexts()
{
    if (TSkin* page = Page()) {
        SetText(page, "LightEffect", GetText(TextId::BacklightEffect));
        SetText(page, "LightEffect UserMode", GetText(TextId::Customize));
        SetText(page, "Basic Color Caption", GetText(TextId::BasicColour));
        SetText(page, "Backlight Effect Caption", GetText(TextId::BacklightEffect));
        SetText(page, "Brightness Caption", GetText(TextId::Brightness));
        SetText(page, "Brightness Dark Caption", GetText(TextId::Dim));
        SetText(page, "Brightness Light Caption", GetText(TextId::Bright));
        SetText(page, "Speed Caption", GetText(TextId::Speed));
        SetText(page, "Speed Slow Caption", GetText(TextId::Slow));
        SetText(page, "Speed Fast Caption", GetText(TextId::Fast));
        SetText(page, "Color Preview Caption", GetText(TextId::Preview));
        SetText(page, "SideLightEffectCaption", GetText(TextId::SideLightingEffect));
    }
    // Outside the page test, so the menus get their new texts even when there is no page.
    FillMenus();
}

void TBacklightPage::Refresh()
{
    TSkin* page = Page();
    const ProfileRecord* record = pages_.SelectedRecord();
    if (!page || !record)
        return;
    const DeviceSettings& s = record->deviceSettings.settings;
    const int code = CurrentEffect(s);
    const bool user = s.userMode;
    SetText(page, "Backlight Effect", GetText(EffectNameText(code)));
    SetButtonOn(page, user ? QStringLiteral("LightEffect UserMode") : QStringLiteral("LightEffect"), true);
    // Only map 0 has a caption, the customize text followed by "-1"; for another index it is
    // emptied.
    SetText(page, "Backlight Effect UserMode",
            s.userMapIndex == 0 ? GetText(TextId::Customize) + QString::asprintf("-%d", 1) : QString());
    const TextId side = SideEffectText(s.sideEffect);
    SetText(page, "Side Backlight Effect", side != TextId::NoText ? GetText(side) : QString());

    // Speed belongs to a running effect, so user mode greys it out even when the chosen effect has
    // one.
    const bool speed = EffectHasSpeed(code) && !user;
    SetButtonTextColour(page, QStringLiteral("Speed Caption"), speed ? kWhite : kDarkGrey, true);
    for (const char* name : {"Speed Slow Caption", "Speed Fast Caption"})
        SetButtonTextColour(page, QString::fromLatin1(name), speed ? kGrey : kDarkGrey, true);
    // Without a speed the slider shows 0 but the stored value is untouched. A stored value above 5
    // shows as 5, the end of the slider.
    SetSliderValue(page, QStringLiteral("Speed"), speed ? std::min<int>(s.effectSpeed, 5) : 0);
    SetButtonEnabled(page, QStringLiteral("Speed"), speed);
    SetSliderValue(page, QStringLiteral("Brightness"), std::min<int>(s.brightness, 5));

    const int colour = ShownColourIndex(*record);
    const bool hasColour = colour >= 0;
    for (const char* name : {"Color Preview Caption", "Color Preview R Caption", "Color Preview G Caption",
                             "Color Preview B Caption", "Basic Color Caption"})
        SetButtonTextColour(page, QString::fromLatin1(name), hasColour ? kGrey : kDarkGrey, true);
    // The loop above has just made this caption grey with the others; as a heading it has to be
    // white, so this call comes second.
    SetButtonTextColour(page, QStringLiteral("Basic Color Caption"), hasColour ? kWhite : kDarkGrey, true);
    SetButtonEnabled(page, QStringList{"Color Preview R", "Color Preview G", "Color Preview B"}, hasColour);
    for (int j = 0; j < 9; ++j) {
        const QString name = QStringLiteral("Basic Color%1").arg(j + 1);
        SetButtonOn(page, name, hasColour && colour == j);
        SetButtonEnabled(page, name, hasColour);
    }
    // The ninth swatch unlights keys in user mode and is drawn dark there; for an effect it means
    // multicolour.
    if (user)
        SetButtonColour(page, QStringLiteral("Basic Color9"), kSwatchUserDark, 100, true);
    else
        SetButtonRainbow(page, QStringLiteral("Basic Color9"), true);
    // Colour 8 has no single value, so BasicColour gives NO_COLOUR and the preview keeps what the
    // spin boxes hold.
    RefreshColourPreview(hasColour ? BasicColour(colour) : NO_COLOUR);
    ShowColourControls(hasColour);
    // Has to follow RefreshColourPreview, which paints the preview in a plain colour.
    SetButtonRainbow(page, QStringLiteral("Color Preview"), hasColour && colour == 8 && !user);

    // Swatches paint keys in user mode alone, so the keys are enabled along with it.
    picture_.EnableKeys(user);
}

// --- menus ---

QMenu* TBacklightPage::EffectMenu() const { return effectMenu_.get(); }
QMenu* TBacklightPage::SideMenu() const { return sideMenu_.get(); }

// Clears and refills both menus, so ApplyTexts can call it again for new texts. Each effect item
// carries its code, not its row, which is what PopupEffectMenu marks as current and passes to
// GroupOf.
void TBacklightPage::FillMenus()
{
    effectMenu_->clear();
    for (int j = 0; j < kEffectCount; ++j) {
        const int code = EffectCode(j / 3, j % 3);
        effectMenu_->addAction(GetText(EffectNameText(code)))->setData(code);
    }
    sideMenu_->clear();
    for (int t = 0; t < kSideEffectCount; ++t)
        sideMenu_->addAction(GetText(SideEffectText(t)))->setData(t);
}

void TBacklightPage::PopupEffectMenu(TSkin* page)
{
    if (const ProfileRecord* record = pages_.SelectedRecord())
        MarkCurrentItem(effectMenu_.get(), CurrentEffect(record->deviceSettings.settings));
    QAction* chosen = PopupSkinMenuAtElement(effectMenu_.get(), page, QStringLiteral("Backlight Effect"), false);
    int group = 0, variant = 0;
    // The selection may have changed while the menu was open, so the record is looked up again
    // before the edit. No chosen item means no change.
    if (!chosen || !pages_.SelectedRecord() || !GroupOf(chosen->data().toInt(), group, variant))
        return;
    pages_.Edits().SetEffect(device_.selectedProfile, group, variant);
}

void TBacklightPage::PopupSideMenu(TSkin* page)
{
    if (const ProfileRecord* record = pages_.SelectedRecord())
        MarkCurrentItem(sideMenu_.get(), record->deviceSettings.settings.sideEffect);
    QAction* chosen = PopupSkinMenuAtElement(sideMenu_.get(), page, QStringLiteral("Side Backlight Effect"), false);
    if (!chosen || !pages_.SelectedRecord())
        return;
    // The item's data is the stored value itself, so no table search is needed as it is for
    // effects.
    pages_.Edits().SetSideEffect(device_.selectedProfile, chosen->data().toInt());
}

// --- edits ---

void TBacklightPage::OnClick(TSkin* page, const QString& name)
{
    const int profile = device_.selectedProfile;
    if (name == QLatin1String("Backlight Effect")) {
        PopupEffectMenu(page);
    } else if (name == QLatin1String("Side Backlight Effect")) {
        PopupSideMenu(page);
    } else if (name == QLatin1String("LightEffect") || name == QLatin1String("LightEffect UserMode")) {
        pages_.Edits().SetUserMode(profile, name == QLatin1String("LightEffect UserMode"));
    } else if (name == QLatin1String("Brightness")) {
        pages_.Edits().SetBrightness(profile, SliderValue(page, name));
    } else if (name == QLatin1String("Speed")) {
        pages_.Edits().SetEffectSpeed(profile, SliderValue(page, name));
    } else if (const int swatch = SwatchIndex(name); swatch >= 0) {
        OnSwatchClick(swatch);
    } else {
        // A changed spin box updates only the preview and the colour field; the profile is not
        // edited. NO_COLOUR makes the refresh read the boxes instead of setting them.
        for (const char* spin : kColourSpins)
            if (name == QLatin1String(spin))
                RefreshColourPreview(NO_COLOUR);
    }
}

// Reached from a swatch click and from a pick on the colour field or hue bar, so both make the
// same edit. With an effect the index is stored as its colour, 8 included; in user mode it paints
// the selected keys.
void TBacklightPage::OnSwatchClick(int index)
{
    const int profile = device_.selectedProfile;
    if (!pages_.SelectedRecord()->deviceSettings.settings.userMode) {
        pages_.Edits().SetEffectColour(profile, index);
        return;
    }
    // Ctrl (or the unlit swatch) clears the selected keys.
    const bool clear = index == kMulticolour || ControlHeld();
    std::vector<int> codes;
    // The picture's key numbers are turned into the codes that PaintKeys works with.
    for (int key : picture_.SelectedKeys())
        codes.push_back(picture_.PaintedCode(key));
    // Painted values are one above the swatch index because 0 means unlit: swatch 2 paints 3. With
    // Ctrl held the index still goes along, but the value is 0.
    pages_.Edits().PaintKeys(profile, index, codes, clear ? 0 : index + 1);
}
