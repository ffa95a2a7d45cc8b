/*
 * Builds the settings pages and the keyboard picture from skin files and fills them from the
 * selected profile's record. BuildPages creates the skins, hands the pages to the device and ends
 * with ApplyTexts, which sets the captions and then refreshes the values. RefreshPicture copies
 * the device's LED snapshot onto the picture, and ShowLight passes over lights that have not
 * changed. The key repeat of the system follows the profile that is shown or applied. Requests to
 * the main window go through host callbacks, which may be unset.
 */
#include "pages/KeyboardPages.h"

#include "texts/TextTables.h"
#include "keyboard/ClassDevice5172.h"
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileFiles.h"
#include "pages/KeyAssignment.h"
#include "platform/KeyRepeat.h"
#include "skin/SkinColours.h"
#include "skin/SkinKinds.h"
#include "skin/SkinMenu.h"
#include "util/Utf16Text.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
using namespace skin_colour;

constexpr uint32_t kStateLedColour = 0xF0CAA6; // A6 CA F0 as 0x00BBGGRR
constexpr int kHeadingSize = 12;
constexpr int kLabelSize = 10;

const char* const kPageFiles[] = {
    "VX70LUM/skin_performance.ini",
    "VX70LUM/skin_backlight.ini",
    "VX70LUM/skin_assignment.ini",
};
const QString kPictureFile = QStringLiteral("VX70LUM/skin_keyboard.ini");

struct EffectEntry {
    int code;
    TextId nameText;
};
// The order is the menu position, three entries to a group: group 1, variant 2 is entry 5, which
// has code 10. Moving an entry changes what a stored group and variant stand for.
constexpr std::array<EffectEntry, 18> kEffects = {{
    {4, TextId::EffectTrialOfLight}, {3, TextId::EffectBreathing}, {2, TextId::EffectConstantlyBright}, {1, TextId::EffectDrip}, {0, TextId::EffectNoTraceOfSnow}, {10, TextId::EffectRunningAway}, {13, TextId::EffectDapengWings}, {16, TextId::EffectThickAndThin}, {15, TextId::EffectDigitalAge},
    {5, TextId::EffectFlowByDirection}, {6, TextId::EffectColourfulClouds}, {8, TextId::EffectPeakCircuit}, {12, TextId::EffectHundredsOfFlowers}, {9, TextId::EffectStarry}, {7, TextId::EffectMeteor}, {14, TextId::EffectRightAndLeft}, {17, TextId::EffectZhongzhichengcheng}, {11, TextId::EffectSpeedPassion},
}};
// Indexed directly by the sideEffect value in the settings, so the order must stay as it is.
constexpr std::array<TextId, 12> kSideEffectTexts = {TextId::Off, TextId::EffectStreamer, TextId::EffectColourfulCycle, TextId::EffectBreathe, TextId::Red, TextId::Orange, TextId::Yellow, TextId::Green, TextId::Cyan, TextId::Blue, TextId::Purple, TextId::White};
// Basic colours 0..7 as 0x00BBGGRR.
constexpr std::array<uint32_t, 8> kBasicColours = {0x0000FF, 0x0055FF, 0x00FFFF, 0x00FF00,
                                                   0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF};
// Effect abilities by code: 0x80 has a speed, 0x40 has a colour.
constexpr std::array<uint8_t, 18> kEffectAbilities = {0xC0, 0xC0, 0x40, 0xC0, 0x80, 0xE0, 0xE0, 0xE0, 0xE0,
                                                      0xC0, 0xC0, 0xA0, 0x80, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0};
constexpr uint32_t kSwatchUserDark = 0x323232;

// The order matches the state bytes that follow the colour planes in the LED snapshot;
// RefreshPicture pairs them by position.
const char* const kStateLeds[] = {"STATE_LED_NUM_LOCK", "STATE_LED_CAPS_LOCK", "STATE_LED_SCROLL_LOCK",
                                  "STATE_LED_WIN_LOCK", "STATE_LED_BTL"};
const char* const kHiddenPictureKeys[] = {"KEY_G6", "KEY_G7", "KEY_G8", "KEY_G9", "KEY_G10", "KEY_SCROLL_FUNC",
                                          "KEY_PREV_TRACK", "KEY_PLAY_PAUSE", "KEY_NEXT_TRACK"};
constexpr int kSideLedCount = 16;

QString SideLedName(int j) { return QStringLiteral("SIDE_LED%1").arg(j); }

void Heading(TSkin* page, const char* name)
{
    // The caption stays empty here and is filled in by ApplyTexts, so texts can be set again
    // without building the page anew.
    SetButtonTextStyle(
        page, QString::fromLatin1(name), QString(),
        {.align = -1, .looks = UniformLooks(kHeadingSize, STYLE_BOLD, kWhite), .disabled = true, .hitFollowsCaption = true});
}

void Label(TSkin* page, const char* name, int align = -1)
{
    SetButtonTextStyle(
        page, QString::fromLatin1(name), QString(),
        {.align = align, .looks = UniformLooks(kLabelSize, STYLE_BOLD, kGrey), .disabled = true, .hitFollowsCaption = true});
}

void Choice(TSkin* page, const char* name, int size = kLabelSize, int align = 0)
{
    SetButtonTextStyle(page, QString::fromLatin1(name), QString(),
                       {.align = align, .looks = StateLooks(size, STYLE_BOLD, kGrey, kSilver, kWhite, kGrey), .wordWrap = true});
}

// A slider from 0 to maximum whose thumb also shows while it is disabled.
void Slider(TSkin* page, const char* name, int maximum)
{
    MakeSlider(page, QString::fromLatin1(name), {.minimum = 0, .maximum = maximum, .showThumbWhenInactive = true});
}

void SetText(TSkin* page, const char* name, const QString& text) { SetButtonText(page, QString::fromLatin1(name), text); }

int BrightnessTint(int brightness)
{
    // Brightness 4 and 5 share the full tint of 120, and a value outside 0 to 5 gets it too.
    static constexpr int kTints[] = {0, 60, 80, 100, 120, 120};
    return brightness >= 0 && brightness <= 5 ? kTints[brightness] : 120;
}

} // namespace

// Wraps a skin as a TDevicePage, so that the device can own it and work it through that interface.
// Page() casts back to this class to reach the skin.
class TSkinDevicePage : public TDevicePage {
public:
    explicit TSkinDevicePage(TSkinPtr skin) : skin_(std::move(skin)) {}
    void BringToFront() override { BringImageToFront(skin_.get()); }
    void Repaint() override { RefreshButtons(skin_.get(), QString(), false); }
    void ApplyFont(const QString& fontName, int charset) override { SetSkinFont(skin_.get(), fontName, charset, true); }
    TSkin* skin() const { return skin_.get(); }

private:
    TSkinPtr skin_;
};

TKeyboardPages::TKeyboardPages(TClassDevice5172& device, KeyboardPagesHost host)
    : device_(device), host_(std::move(host))
{
    BuildMenus();
}

TKeyboardPages::~TKeyboardPages()
{
    // Deleting a null pointer does nothing, so this also holds when no colour field was built.
    delete colourField_.data();
    delete hueBar_.data();
    // Only this object's own registration is taken back; a window side set by someone else since
    // then stays.
    if (device_.WindowSide() == this)
        device_.SetWindowSide(nullptr);
}

int TKeyboardPages::EffectCode(int group, int variant)
{
    // Any group or variant out of range falls back to entry 0, code 4. Within range, group 3 with
    // variant 1 gives entry 10, code 6.
    int j = (group >= 0 && group <= 5 && variant >= 0 && variant <= 2) ? group * 3 + variant : 0;
    return kEffects[j > 17 ? 0 : j].code;
}

int TKeyboardPages::CurrentEffect(const DeviceSettings& s)
{
    // A group above 5 is read as group 0 before it is used as an index into groupVariant.
    const int group = s.effectGroup <= 5 ? s.effectGroup : 0;
    return EffectCode(group, s.groupVariant[group]);
}

TextId TKeyboardPages::EffectNameText(int code)
{
    for (const EffectEntry& e : kEffects)
        if (e.code == code)
            return e.nameText;
    return TextId::NoText;
}

bool TKeyboardPages::GroupOf(int code, int& group, int& variant)
{
    // The reverse of EffectCode: the position splits into group and variant, so code 9 at position
    // 13 gives group 4, variant 1. For an unknown code the two outputs are left untouched.
    for (size_t j = 0; j < kEffects.size(); ++j)
        if (kEffects[j].code == code) {
            group = int(j / 3);
            variant = int(j % 3);
            return true;
        }
    return false;
}

bool TKeyboardPages::EffectHasSpeed(int code)
{
    // The range check comes first, because the code is used as an index. Code 4 has 0x80, a speed
    // without a colour; code 2 has 0x40, a colour without a speed.
    return code >= 0 && code < int(kEffectAbilities.size()) && (kEffectAbilities[size_t(code)] & 0x80);
}

bool TKeyboardPages::EffectHasColour(int code)
{
    return code >= 0 && code < int(kEffectAbilities.size()) && (kEffectAbilities[size_t(code)] & 0x40);
}

uint32_t TKeyboardPages::BasicColour(int index)
{
    // Index 8, the rainbow swatch, has no single colour and gives NO_COLOUR like any other index
    // outside the table.
    return index >= 0 && index < int(kBasicColours.size()) ? kBasicColours[size_t(index)] : NO_COLOUR;
}

int TKeyboardPages::NearestBasicColour(int hue, int saturation)
{
    // An index into kBasicColours here, which hides the text colour of the same name inside this
    // function. Weakly saturated colours go to white at once, since their hue says little.
    constexpr int kWhite = 7;
    if (saturation < 128)
        return kWhite;
    int nearest = 0, nearestDistance = 360;
    for (int j = 0; j < kWhite; ++j) {
        const int distance = std::abs(ColourHue(kBasicColours[size_t(j)], 0) - hue) % 360;
        // Hue is a circle, so the shorter way round counts: hue 350 is 350 away from red at 0 by
        // subtraction but only 10 around, which makes red the nearest.
        const int around = std::min(distance, 360 - distance);
        // With the strict comparison, the lower index wins when two colours are equally near.
        if (around < nearestDistance) {
            nearest = j;
            nearestDistance = around;
        }
    }
    return nearest;
}

int TKeyboardPages::ShownColourIndex(const ProfileRecord& record)
{
    const DeviceSettings& s = record.deviceSettings.settings;
    // User mode has a colour of its own, whatever the effect. Otherwise the effect's colour counts
    // only if the effect takes one; -1 stands for no colour.
    const int colour = s.userMode ? record.userColour : (EffectHasColour(CurrentEffect(s)) ? s.effectColour : -1);
    // 8 is still valid and means the ninth swatch, although it lies outside kBasicColours.
    return colour >= 0 && colour <= 8 ? colour : -1;
}

TextId TKeyboardPages::SideEffectText(int sideEffect)
{
    return sideEffect >= 0 && sideEffect < int(kSideEffectTexts.size()) ? kSideEffectTexts[sideEffect] : TextId::NoText;
}

TSkin* TKeyboardPages::Page(int index) const
{
    if (index < 0 || index >= kPageCount)
        return nullptr;
    // The cast gives null for a slot without a page as well as for a page of another class, so
    // callers get null in both cases.
    auto* page = dynamic_cast<TSkinDevicePage*>(device_.pageSkins[index].get());
    return page ? page->skin() : nullptr;
}

// --- building ---

int TKeyboardPages::BuildPages(const QString& skinFolder, QWidget* form, int left, int top)
{
    // The lights are pointers to buttons owned by the old picture, so they are dropped before the
    // picture itself is.
    pictureLights_.clear();
    lightsGiven_.clear();
    picture_.reset();
    int built = 0;
    for (int j = 0; j < kKeyboardPageCount; ++j) {
        TSkinPtr skin = CreateSkin(skinFolder, QString::fromLatin1(kPageFiles[j]), form,
                                   [this](TSkin* p, TSkinButton* b) { OnPageClick(p, b); }, left, top, 0, 0);
        // One skin that cannot be created makes the whole result 0, even though the pages set
        // before it stay with the device.
        if (!skin)
            return 0;
        skin->windowDrag = false;
        // Taken before the move below, after which the local pointer is empty; the page built
        // below is owned by the device.
        TSkin* page = skin.get();
        device_.SetPage(j, std::make_unique<TSkinDevicePage>(std::move(skin)));
        // One bit per page: pages 0, 1 and 2 together give 7.
        built |= 1 << j;
        switch (j) {
        case kPerformancePage: BuildPerformancePage(page); break;
        case kBacklightPage: BuildBacklightPage(page, form, skinFolder, left, top); break;
        case kAssignmentPage: BuildAssignmentPage(page); break;
        }
    }
    // Comes after the loop because it writes to all the pages, and its refresh also touches the
    // picture made with the backlight page.
    ApplyTexts();
    return built;
}

void TKeyboardPages::BuildPerformancePage(TSkin* page)
{
    Heading(page, "Key Mode Caption");
    for (const char* name : {"Key Std Mode Caption", "Key Game Mode Caption", "Repeat Delay Caption", "Slow Caption",
                             "Fast Caption", "Repeat Speed Caption", "Repeat Speed Slow Caption",
                             "Repeat Speed Fast Caption", "Test Repeat Caption"})
        Label(page, name);
    // The loop above gave these two captions the default alignment of -1; this second call
    // replaces it for the "Fast" end of each slider and so has to follow the loop.
    Label(page, "Fast Caption", 1);
    Label(page, "Repeat Speed Fast Caption", 1);
    MakeToggle(page, QStringList{"Key Std Mode", "Key Game Mode"}, 0);
    Choice(page, "Key Std Mode", kHeadingSize);
    Choice(page, "Key Game Mode", kHeadingSize);
    // The long delay sits at the "Slow" end on the left.
    MakeSlider(page, QStringLiteral("Repeat Delay"),
               {.minimum = 0, .maximum = 3, .reversed = true, .showThumbWhenInactive = true});
    Slider(page, "Repeat Speed", 31);
    // This element only marks the place for the test edit field, which PlaceRepeatTestEdit lays
    // over it.
    SetButtonEnabled(page, QStringLiteral("Repeat Delay Test"), false);
}

void TKeyboardPages::BuildBacklightPage(TSkin* page, QWidget* form, const QString& skinFolder, int left, int top)
{
    for (const char* name : {"Backlight Effect Caption", "Basic Color Caption", "Brightness Caption", "Speed Caption",
                             "SideLightEffectCaption"})
        Heading(page, name);
    for (const char* name : {"Color Preview Caption", "Color Preview R Caption", "Color Preview G Caption",
                             "Color Preview B Caption", "Brightness Dark Caption", "Brightness Light Caption",
                             "Speed Slow Caption", "Speed Fast Caption", "Backlight Effect UserMode"})
        Label(page, name);
    Label(page, "Brightness Light Caption", 1);
    Label(page, "Speed Fast Caption", 1);
    SetText(page, "Color Preview R Caption", QStringLiteral("R:"));
    SetText(page, "Color Preview G Caption", QStringLiteral("G:"));
    SetText(page, "Color Preview B Caption", QStringLiteral("B:"));
    MakeToggle(page, QStringList{"LightEffect", "LightEffect UserMode"}, 0);
    Choice(page, "LightEffect", kLabelSize, -1);
    Choice(page, "LightEffect UserMode", kLabelSize, -1);
    Choice(page, "Backlight Effect", kLabelSize, -1);
    Choice(page, "Side Backlight Effect", kLabelSize, -1);
    for (int j = 1; j <= 9; ++j) {
        // Swatch names count from 1 and colour indices from 0: "Basic Color1" is index 0, and
        // "Basic Color9" is index 8, the rainbow one without a fixed colour.
        const QString name = QStringLiteral("Basic Color%1").arg(j);
        MakeToggle(page, name, -1, false);
        MakeColourSwatch(page, name, j <= 8);
        if (j <= 8)
            SetButtonColour(page, name, kBasicColours[j - 1], 100, false);
        else
            SetButtonRainbow(page, name, true);
    }
    MakeColourSwatch(page, QStringLiteral("Color Preview"), true);
    // The preview only displays the chosen colour and takes no input.
    SetButtonEnabled(page, QStringLiteral("Color Preview"), false);
    for (const char* name : {"Color Preview R", "Color Preview G", "Color Preview B"})
        MakeSpin(page, QString::fromLatin1(name), 0, 255, 0, true, QString());
    Slider(page, "Brightness", 5);
    Slider(page, "Speed", 5);
    SetButtonEnabled(page, QStringList{"Color Select Panel", "Color Select Panel1", "Color Preview Edit R",
                                       "Color Preview Edit G", "Color Preview Edit B"},
                     false);
    BuildColourField(form);

    const TSkinButton* pos = FindButton(page, QStringLiteral("Keyboard Pos"));
    // Without the placeholder element, the page works but has no picture; the methods that draw on
    // the picture check for that.
    if (!pos)
        return;
    SetButtonVisible(page, QStringLiteral("Keyboard Pos"), false);
    // The placeholder's corner is relative to the page, so the page's own offset is added to place
    // the picture within the form.
    picture_ = CreateSkin(skinFolder, kPictureFile, form,
                          [this](TSkin* p, TSkinButton* b) { OnPictureClick(p, b); }, left + pos->main.rect.left,
                          top + pos->main.rect.top, 0, 0);
    if (!picture_)
        return;
    TSkin* picture = picture_.get();
    // Dragging over the picture draws a selection rectangle; keys can be
    // selected only in user mode.
    picture->selectionMode = true;
    picture->selectionEnabled = false;
    for (int i = 0; i < kKeyListSize; ++i)
        MakeTint(picture, QString::fromLatin1(kKeyList[i]), 100);
    for (const char* name : kHiddenPictureKeys)
        MakeTint(picture, QString::fromLatin1(name), 100);
    for (const char* name : kStateLeds)
        MakeTint(picture, QString::fromLatin1(name), 100);
    for (int j = 1; j <= kSideLedCount; ++j)
        MakeTint(picture, SideLedName(j), 100);
    LinkButtons(picture, QStringLiteral("KEY_ENTER"), QStringLiteral("KEY_ENTER_EXT"), {.partnerAreaClicks = true});
    // Some 170 elements change here: set their flags, then draw the picture once.
    const auto set = [picture](const QString& name, uint8_t TSkinButton::*flag) {
        // Writes the flag without drawing, and passes over names the skin does not have.
        if (TSkinButton* button = FindButton(picture, name))
            button->*flag = 0;
    };
    for (const char* name : kHiddenPictureKeys)
        set(QString::fromLatin1(name), &TSkinButton::visible);
    for (const char* name : kStateLeds)
        set(QString::fromLatin1(name), &TSkinButton::visible);
    for (int j = 1; j <= kSideLedCount; ++j)
        set(SideLedName(j), &TSkinButton::visible);
    for (int i = 0; i < kKeyListSize; ++i)
        set(QString::fromLatin1(kKeyList[i]), &TSkinButton::enabled);
    RefreshButtons(picture, QString(), false);
    // The order is keys, state LEDs, side LEDs, and RefreshPicture computes its indices from it. A
    // name that is not found still takes its place, or all later lights would shift.
    for (int i = 0; i < kKeyListSize; ++i)
        pictureLights_.push_back(FindButton(picture, QString::fromLatin1(kKeyList[i])));
    for (const char* name : kStateLeds)
        pictureLights_.push_back(FindButton(picture, QString::fromLatin1(name)));
    for (int j = 1; j <= kSideLedCount; ++j)
        pictureLights_.push_back(FindButton(picture, SideLedName(j)));
    // Must be as long as pictureLights_, because ShowLight checks its index against that list
    // only.
    lightsGiven_.assign(pictureLights_.size(), kNoLightGiven);
}

void TKeyboardPages::BuildAssignmentPage(TSkin* page)
{
    for (int k = 1; k <= kKeySlotCount; ++k) {
        const QString button = QStringLiteral("Macro Button%1").arg(k);
        // Elements count from 1, key slots from 0: "Macro Button1" and its label "G1" belong to
        // slot 0.
        LinkButtons(page, button, QStringLiteral("MacroExtRect%1").arg(k), {});
        SetButtonTextStyle(page, button, QString(), {.looks = StateLooks(kLabelSize, STYLE_BOLD, kGrey, kSilver, kRed, kGrey)});
        SetButtonTextStyle(page, QStringLiteral("MacroLabel%1").arg(k), QStringLiteral("G%1").arg(k),
                           {.looks = UniformLooks(kLabelSize, STYLE_BOLD, kWhite), .disabled = true, .hitFollowsCaption = true});
    }
    Heading(page, "Macro Button Caption");
    Heading(page, "G Mode Function Caption");
    Label(page, "G Mode On Caption");
    Label(page, "G Mode Off Caption");
    MakeToggle(page, QStringList{"G Mode On", "G Mode Off"}, 0);
    Choice(page, "G Mode On");
    Choice(page, "G Mode Off");
    for (const char* name : {"G Mode Option Dis Alt_Tab", "G Mode Option Dis Alt_F4", "G Mode Option Dis Shift_Tab",
                             "G Mode Option Swap WASD"}) {
        // Each option is a toggle by itself, unlike the On and Off buttons above, which are made
        // as one group.
        MakeToggle(page, QString::fromLatin1(name), -1, false);
        Choice(page, name, kLabelSize, -1);
    }
    // The Windows key is always off in game mode: shown as a plain, lit label.
    MakeToggle(page, QStringLiteral("G Mode Option Dis win"), -1, false);
    Label(page, "G Mode Option Dis win");
    SetButtonOn(page, QStringLiteral("G Mode Option Dis win"), true);
}

// --- texts and values ---

void TKeyboardPages::ApplyTexts()
{
    if (TSkin* page = Page(kPerformancePage)) {
        SetText(page, "Key Mode Caption", GetText(TextId::NKeyRollover));
        SetText(page, "Key Std Mode Caption", GetText(TextId::SixteenKey));
        SetText(page, "Key Std Mode", GetText(TextId::SixteenKey));
        SetText(page, "Key Game Mode Caption", GetText(TextId::FullKey));
        SetText(page, "Key Game Mode", GetText(TextId::FullKey));
        for (const char* name : {"Slow Caption", "Repeat Speed Slow Caption"})
            SetText(page, name, GetText(TextId::Slow));
        for (const char* name : {"Fast Caption", "Repeat Speed Fast Caption"})
            SetText(page, name, GetText(TextId::Fast));
        SetText(page, "Test Repeat Caption", GetText(TextId::TestRepeatDelaySpeed));
    }
    if (TSkin* page = Page(kBacklightPage)) {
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
    // The menus hold texts too, so they are filled again along with the captions.
    FillMenus();
    if (TSkin* page = Page(kAssignmentPage)) {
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
    ApplyPageAccess();
    // Comes last because the remaining captions mix a text with a value, such as the repeat delay
    // in seconds or the name of the current effect, and are composed by the refresh methods.
    RefreshPages();
}

void TKeyboardPages::RefreshPages()
{
    RefreshPerformancePage();
    RefreshBacklightPage();
    RefreshAssignmentPage();
    // The shown profile's repeat, for the test field, until it is applied or discarded.
    if (device_.selectedProfile >= 0 && device_.selectedProfile < kProfileCount) {
        // The index is checked first, since no profile may be selected. These calls do not touch
        // the remembered repeat values, so RestoreRepeatSettings can go back to them.
        const ProfileRecord& record = device_.Profiles().records[size_t(device_.selectedProfile)];
        SetWindowsRepeatDelay(record.repeatDelay, false);
        SetWindowsRepeatSpeed(record.repeatRate, false);
    }
}

// Refreshes the same three pages as RefreshPages but leaves the system's key repeat alone.
void TKeyboardPages::RefreshSettingsControls()
{
    RefreshPerformancePage();
    RefreshBacklightPage();
    RefreshAssignmentPage();
}

void TKeyboardPages::RefreshPerformancePage()
{
    TSkin* page = Page(kPerformancePage);
    if (!page || device_.selectedProfile < 0 || device_.selectedProfile >= kProfileCount)
        return;
    const ProfileRecord& record = device_.Profiles().records[size_t(device_.selectedProfile)];
    const DeviceSettings& s = record.deviceSettings.settings;
    // Only the button to be lit is named; the two were made one toggle group when the page was
    // built.
    SetButtonOn(page, s.rolloverMode ? QStringLiteral("Key Game Mode") : QStringLiteral("Key Std Mode"), true);
    // The clamps keep the sliders within their range and do not alter the record.
    SetSliderValue(page, QStringLiteral("Repeat Delay"), std::clamp(int(record.repeatDelay), 0, 3));
    SetSliderValue(page, QStringLiteral("Repeat Speed"), std::clamp(int(record.repeatRate), 0, 31));
    RefreshRepeatCaptions(record);
}

void TKeyboardPages::RefreshRepeatCaptions(const ProfileRecord& record)
{
    TSkin* page = Page(kPerformancePage);
    // Steps of a quarter second: value 0 reads 0.25 and value 3 reads 1.00 seconds.
    SetText(page, "Repeat Delay Caption",
            GetText(TextId::RepeatDelay) + QString::asprintf("...%.2f Sec.", (record.repeatDelay * 250 + 250) * 0.001));
    // Maps 0 to 31 evenly onto 2.5 to 30 characters per second.
    const float speed = float(record.repeatRate) * 27.5f * (1.0f / 31.0f) + 2.5f;
    SetText(page, "Repeat Speed Caption", GetText(TextId::RepeatSpeed) + QString::asprintf("...%.2f T/S.", double(speed)));
}

void TKeyboardPages::RefreshBacklightPage()
{
    TSkin* page = Page(kBacklightPage);
    const ProfileRecord* record = SelectedRecord();
    if (!page || !record)
        return;
    const DeviceSettings& s = record->deviceSettings.settings;
    const int code = CurrentEffect(s);
    const bool user = s.userMode;
    SetText(page, "Backlight Effect", GetText(EffectNameText(code)));
    SetButtonOn(page, user ? QStringLiteral("LightEffect UserMode") : QStringLiteral("LightEffect"), true);
    // Only map 0 gets a caption, ending in "-1"; for another map index the caption is empty.
    SetText(page, "Backlight Effect UserMode",
            s.userMapIndex == 0 ? GetText(TextId::Customize) + QString::asprintf("-%d", 1) : QString());
    const TextId side = SideEffectText(s.sideEffect);
    SetText(page, "Side Backlight Effect", side != TextId::NoText ? GetText(side) : QString());

    // User mode has no speed, whatever the effect can do. The slider then rests at 0 while the
    // stored speed stays in the record.
    const bool speed = EffectHasSpeed(code) && !user;
    SetButtonTextColour(page, QStringLiteral("Speed Caption"), speed ? kWhite : kDarkGrey, true);
    for (const char* name : {"Speed Slow Caption", "Speed Fast Caption"})
        SetButtonTextColour(page, QString::fromLatin1(name), speed ? kGrey : kDarkGrey, true);
    SetSliderValue(page, QStringLiteral("Speed"), speed ? std::min<int>(s.effectSpeed, 5) : 0);
    SetButtonEnabled(page, QStringLiteral("Speed"), speed);
    SetSliderValue(page, QStringLiteral("Brightness"), std::min<int>(s.brightness, 5));

    const int colour = ShownColourIndex(*record);
    const bool hasColour = colour >= 0;
    for (const char* name : {"Color Preview Caption", "Color Preview R Caption", "Color Preview G Caption",
                             "Color Preview B Caption", "Basic Color Caption"})
        SetButtonTextColour(page, QString::fromLatin1(name), hasColour ? kGrey : kDarkGrey, true);
    // The loop above also coloured this caption as a plain label; as a heading it needs white, so
    // this has to come after the loop.
    SetButtonTextColour(page, QStringLiteral("Basic Color Caption"), hasColour ? kWhite : kDarkGrey, true);
    SetButtonEnabled(page, QStringList{"Color Preview R", "Color Preview G", "Color Preview B"}, hasColour);
    for (int j = 0; j < 9; ++j) {
        const QString name = QStringLiteral("Basic Color%1").arg(j + 1);
        // At most one swatch is lit, and none when there is no colour to show, as index -1 also
        // fails hasColour.
        SetButtonOn(page, name, hasColour && colour == j);
        SetButtonEnabled(page, name, hasColour);
    }
    // Colour 8 looks different by mode: a dark swatch in user mode, the rainbow otherwise.
    if (user)
        SetButtonColour(page, QStringLiteral("Basic Color9"), kSwatchUserDark, 100, true);
    else
        SetButtonRainbow(page, QStringLiteral("Basic Color9"), true);
    RefreshColourPreview(hasColour ? BasicColour(colour) : NO_COLOUR);
    ShowColourControls(hasColour);
    // For colour 8 BasicColour gives NO_COLOUR, so outside user mode the preview shows the rainbow
    // instead.
    SetButtonRainbow(page, QStringLiteral("Color Preview"), hasColour && colour == 8 && !user);

    if (TSkin* picture = picture_.get()) {
        for (int i = 0; i < kKeyListSize; ++i)
            if (TSkinButton* key = FindButton(picture, QString::fromLatin1(kKeyList[i])))
                key->enabled = user;
        // Selecting keys makes sense only in user mode, so the selection rectangle is switched
        // along with the keys.
        picture->selectionEnabled = user;
        // Leaving user mode also drops what belongs to it: the lock key overrides and the selected
        // keys.
        if (!user) {
            device_.lockKeyOverrides = 0;
            ClearKeySelection();
        }
    }
}

void TKeyboardPages::RefreshAssignmentPage()
{
    TSkin* page = Page(kAssignmentPage);
    if (!page || device_.selectedProfile < 0 || device_.selectedProfile >= kProfileCount)
        return;
    const DeviceSettings& s = device_.Profiles().records[size_t(device_.selectedProfile)].deviceSettings.settings;
    // Only the exact value 1 counts as on; any other value is shown as off.
    SetButtonOn(page, s.gameMode == 1 ? QStringLiteral("G Mode On") : QStringLiteral("G Mode Off"), true);
    SetButtonOn(page, QStringLiteral("G Mode Option Dis Alt_Tab"), s.gameOptions & kGameNoAltTab);
    SetButtonOn(page, QStringLiteral("G Mode Option Dis Alt_F4"), s.gameOptions & kGameNoAltF4);
    SetButtonOn(page, QStringLiteral("G Mode Option Dis Shift_Tab"), s.gameOptions & kGameNoShiftTab);
    SetButtonOn(page, QStringLiteral("G Mode Option Swap WASD"), s.gameOptions & kGameSwapWasd);
    // SlotCaption gives an empty text for a record or slot it cannot read, so no further check is
    // needed here.
    for (int k = 0; k < kKeySlotCount; ++k)
        SetButtonText(page, QStringLiteral("Macro Button%1").arg(k + 1), SlotCaption(SelectedRecord(), k));
}

// --- the keyboard picture ---

void TKeyboardPages::RefreshPicture(bool read)
{
    TSkin* picture = picture_.get();
    // The last test also keeps out a second call that arrives through the events run during the
    // read.
    if (!picture || !device_.layoutValid || refreshingPicture_)
        return;
    // The snapshot timer's ticks pause while the picture is refreshed (the
    // read below lets events run); a flag rather than stopping and restarting
    // the timer, which costs as much again as an unchanged frame.
    refreshingPicture_ = true;
    // Clears the flag on each way out, so a failed read cannot leave the picture blocked.
    const auto resume = qScopeGuard([this] { refreshingPicture_ = false; });
    if (read && device_.ReadLedSnapshot()) {
        const KeyboardLayout& layout = device_.Layout();
        const int rows = layout.Rows(), columns = layout.Columns();
        // The snapshot starts with three planes of b bytes for red, green and blue, followed by 5
        // state bytes and then 16 bytes each of side light red, green and blue. With 8 rows and 20
        // columns b is 160, the state bytes are at 480 to 484 and the side lights begin at 485.
        const int b = rows * columns;
        const auto& snap = layout.ledSnapshot;
        // Without a valid selection, the brightness of profile 0 is used.
        const int selected = device_.selectedProfile >= 0 && device_.selectedProfile < kProfileCount
                                 ? device_.selectedProfile
                                 : 0;
        const int tint = BrightnessTint(device_.Profiles().records[size_t(selected)].deviceSettings.settings.brightness);
        for (int i = 0; i < kKeyListSize; ++i) {
            const int code = MatrixCodeOf(i);
            // A negative code means the key has no place in the matrix; its light keeps what it
            // shows.
            if (code < 0)
                continue;
            // The low three bits of the code are the row, the rest the column. With 20 columns
            // code 0x1A is column 3, row 2, so index 43. The planes are then joined with red in
            // the lowest byte.
            const int index = (code >> 3) + (code & 7) * columns;
            const uint32_t colour = snap[size_t(index)] | snap[size_t(b + index)] << 8 | snap[size_t(2 * b + index)] << 16;
            ShowLight(size_t(i), colour, tint);
        }
        // A state LED is on or off only: a nonzero byte gives the fixed colour, at full tint
        // whatever the brightness.
        for (size_t j = 0; j < std::size(kStateLeds); ++j)
            ShowLight(kKeyListSize + j, snap[3 * size_t(b) + j] ? kStateLedColour : 0, 120);
        for (int j = 0; j < kSideLedCount; ++j) {
            // The 5 skips the state bytes, so it has to agree with the length of kStateLeds.
            const size_t at = size_t(3 * b + 5 + j);
            ShowLight(kKeyListSize + std::size(kStateLeds) + size_t(j), snap[at] | snap[at + 16] << 8 | snap[at + 32] << 16, 120);
        }
        // Only the lights whose colour changed were drawn; nothing else is shown again.
        FlushImageNow(picture);
    }
}

// Most lights keep their colour from one snapshot to the next: they are passed
// over by what they were last given, without reading their elements.
void TKeyboardPages::ShowLight(size_t light, uint32_t colour, int tint)
{
    // Colour in the lower half, tint in the upper, so a change of brightness alone also counts as
    // a change. Colour 0x0000FF at tint 120 becomes 0x78000000FF.
    const uint64_t given = uint64_t(colour) | uint64_t(uint32_t(tint)) << 32;
    if (light >= pictureLights_.size() || lightsGiven_[light] == given)
        return;
    lightsGiven_[light] = given;
    SetButtonColour(picture_.get(), pictureLights_[light], colour, tint, false);
}

void TKeyboardPages::ClearKeySelection()
{
    if (!picture_)
        return;
    // Clears the flag on each element of the picture and draws once at the end, rather than once
    // per key.
    for (auto& button : picture_->buttons)
        button->on = 0;
    RefreshButtons(picture_.get(), QString(), false);
}

void TKeyboardPages::OnPageShown(int page)
{
    if (page == kPerformancePage)
        PlaceRepeatTestEdit();
    if (page == kBacklightPage)
        RefreshBacklightPage();
    // The picture is raised for whichever page is shown, as the last step, so that the page does
    // not cover it.
    BringImageToFront(picture_.get());
}

void TKeyboardPages::PlaceRepeatTestEdit()
{
    QWidget* edit = host_.repeatTestEdit ? host_.repeatTestEdit() : nullptr;
    // Both callbacks are needed: one supplies the edit field, the other moves it. Without either,
    // the page simply has no test field in place.
    if (!edit || !host_.placeOnElement)
        return;
    // Text typed in an earlier test is removed each time the page is shown.
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->clear();
    host_.placeOnElement(Page(kPerformancePage), QStringLiteral("Repeat Delay Test"), edit);
}

// --- requests passed on to the main window ---

void TKeyboardPages::LockControls(bool lock)
{
    if (host_.setUiEnabled)
        host_.setUiEnabled(!lock);
}

// --- the system key repeat ---

bool TKeyboardPages::MaySetSystemRepeat() const { return device_.IsConnected() && device_.versionSupported; }

// "persistent" only says whether Windows writes the user profile; the X
// server's repeat lasts for the session either way.
void TKeyboardPages::SetWindowsRepeatDelay(int value, bool /*persistent*/)
{
    int delay = -1, speed = -1;
    // The present value is read first, and the system is written to only when it differs. If the
    // read fails, nothing is set.
    if (MaySetSystemRepeat() && GetSystemRepeat(delay, speed) && delay != value)
        SetSystemRepeatDelay(value);
}

void TKeyboardPages::SetWindowsRepeatSpeed(int value, bool /*persistent*/)
{
    int delay = -1, speed = -1;
    if (MaySetSystemRepeat() && GetSystemRepeat(delay, speed) && speed != value)
        SetSystemRepeatSpeed(value);
}

void TKeyboardPages::ApplyRepeatSettings(int profile)
{
    if (profile < 0 || profile >= kProfileCount)
        return;
    const ProfileRecord& record = device_.Profiles().records[size_t(profile)];
    // Remembered even when the system's repeat may not be set now, because the check sits in the
    // two calls below.
    device_.Profiles().rememberedRepeatDelay = record.repeatDelay;
    device_.Profiles().rememberedRepeatRate = record.repeatRate;
    SetWindowsRepeatDelay(record.repeatDelay, true);
    SetWindowsRepeatSpeed(record.repeatRate, true);
}

void TKeyboardPages::RestoreRepeatSettings()
{
    // A negative value in either field means there is no complete pair to go back to, so neither
    // is set.
    if (device_.Profiles().rememberedRepeatDelay < 0 || device_.Profiles().rememberedRepeatRate < 0)
        return;
    SetWindowsRepeatDelay(device_.Profiles().rememberedRepeatDelay, false);
    SetWindowsRepeatSpeed(device_.Profiles().rememberedRepeatRate, false);
}

void TKeyboardPages::PostDeviceAction(int wParam)
{
    // Without a callback the request is dropped, and the caller is not told.
    if (host_.postDeviceAction)
        host_.postDeviceAction(wParam);
}

bool TKeyboardPages::IsMainWindowVisible() const { return host_.isMainWindowVisible && host_.isMainWindowVisible(); }

// This does more than answer: with the window hidden it also stops the snapshot timer, despite
// being const.
bool TKeyboardPages::CanRefreshPictureNow() const
{
    if (!IsMainWindowVisible()) {
        // The picture is off screen: the snapshot timer rests until the window
        // shows again (showing it reloads the device, which restarts the timer).
        device_.SnapshotTimer().stop();
        return false;
    }
    // With the window visible, a no leaves the timer running, so a later tick can ask again once
    // the keyboard is being shown.
    return picture_ && host_.isShowingKeyboard && host_.isShowingKeyboard();
}
