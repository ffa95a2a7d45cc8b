// Edits on the three keyboard pages and the keyboard picture: each changes the
// selected profile and is previewed on the keyboard at once; key assignments
// wait for Apply.
#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "pages/KeyAssignment.h"
#include "pages/KeyboardPages.h"
#include "skin/SkinColours.h"
#include "skin/SkinKinds.h"
#include "skin/SkinMenu.h"
#include "texts/TextTables.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <algorithm>

namespace {
// Swatches are handled as indices 0..8 for the elements numbered 1..9. Index 8 is kMulticolour: it
// is stored like the others as an effect colour, but in user mode it stands for "unlit".
constexpr int kBasicColourCount = 9;
constexpr int kMulticolour = 8;
constexpr int kSideEffectCount = 12;
// Six groups of three variants: FillMenus takes the group from j / 3 and the variant from j % 3,
// so this count must stay a multiple of three that EffectCode can serve.
constexpr int kEffectCount = 18;
const char* const kColourSpins[] = {"Color Preview R", "Color Preview G", "Color Preview B"};
const char* const kColourEditPlaces[] = {"Color Preview Edit R", "Color Preview Edit G", "Color Preview Edit B"};

struct GameOption {
    const char* element;
    uint8_t bit;
};
// Each option owns its bit in gameOptions, so one can be switched without touching the others.
constexpr GameOption kGameOptions[] = {
    {"G Mode Option Dis Alt_Tab", kGameNoAltTab},
    {"G Mode Option Dis Alt_F4", kGameNoAltF4},
    {"G Mode Option Dis Shift_Tab", kGameNoShiftTab},
    {"G Mode Option Swap WASD", kGameSwapWasd},
};

// Lock keys whose lights double as lock indicators: painting one overrides it.
struct LockKey {
    // The low three bits are the row and the bits above them the column: 86 is column 10, row 6.
    int matrixCode;
    uint8_t bit;
};
constexpr LockKey kLockKeys[] = {{1, 0x08}, {4, 0x02}, {86, 0x04}};

// Asks for the modifiers held at this moment rather than those of the last event Qt delivered.
bool ControlHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

// A missing element reads as 0, which the callers store like any other slider position.
int SliderValue(TSkin* page, const QString& name)
{
    const TSkinButton* button = FindButton(page, name);
    return button ? button->sliderValue : 0;
}

// The index found here is the one the key matrix map and the selection loops use. Picture elements
// that are not in the key list give -1, and clicks on them are ignored.
int KeyIndex(const QString& name)
{
    for (int i = 0; i < kKeyListSize; ++i)
        if (name == QLatin1String(kKeyList[i]))
            return i;
    return -1;
}

// "Basic ColorN" -> N - 1, else -1.
int SwatchIndex(const QString& name)
{
    static const QString prefix = QStringLiteral("Basic Color");
    if (!name.startsWith(prefix))
        return -1;
    // Both the parse and the range have to hold: "Basic Color9" gives 8, while "Basic Color" with
    // no number and "Basic Color10" give -1.
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok);
    return ok && n >= 1 && n <= kBasicColourCount ? n - 1 : -1;
}

// "Macro ButtonN" -> N - 1, else -1.
int KeyButtonIndex(const QString& name)
{
    static const QString prefix = QStringLiteral("Macro Button");
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok);
    return ok && n >= 1 && n <= kKeySlotCount ? n - 1 : -1;
}
} // namespace

// Points into the device's own records, so the handlers edit the profile in place. Null when no
// valid profile is selected; look it up again after anything that may have changed the selection.
ProfileRecord* TKeyboardPages::SelectedRecord() const
{
    const int selected = device_.selectedProfile;
    return selected >= 0 && selected < kProfileCount ? &device_.Profiles().records[size_t(selected)] : nullptr;
}

// --- menus ---

void TKeyboardPages::BuildMenus()
{
    // Both menus must exist before FillMenus, which uses them unchecked. Pointers handed out
    // earlier by EffectMenu or SideMenu do not survive a second call.
    effectMenu_ = std::make_unique<TSkinMenu>();
    sideMenu_ = std::make_unique<TSkinMenu>();
    FillMenus();
}

QMenu* TKeyboardPages::EffectMenu() const { return effectMenu_.get(); }
QMenu* TKeyboardPages::SideMenu() const { return sideMenu_.get(); }

// Clears before filling, so it can run again for new texts without doubling the items. Each item
// carries its code as data, and the popup handlers read that instead of the item's position or
// caption.
void TKeyboardPages::FillMenus()
{
    effectMenu_->clear();
    for (int j = 0; j < kEffectCount; ++j) {
        // For example, j = 7 is group 2, variant 1.
        const int code = EffectCode(j / 3, j % 3);
        effectMenu_->addAction(GetText(EffectNameText(code)))->setData(code);
    }
    sideMenu_->clear();
    for (int t = 0; t < kSideEffectCount; ++t)
        sideMenu_->addAction(GetText(SideEffectText(t)))->setData(t);
}

// Marks the current effect, waits for a choice and writes it to the profile as group and variant.
// Closing the menu without a choice changes nothing.
void TKeyboardPages::PopupEffectMenu(TSkin* page)
{
    if (const ProfileRecord* record = SelectedRecord())
        MarkCurrentItem(effectMenu_.get(), CurrentEffect(record->deviceSettings.settings));
    QAction* chosen = PopupSkinMenuAtElement(effectMenu_.get(), page, QStringLiteral("Backlight Effect"), false);
    // Looked up afresh because the selection may have changed while the menu was open; the choice
    // belongs to the profile selected now.
    ProfileRecord* record = SelectedRecord();
    if (!chosen || !record)
        return;
    DeviceSettings& s = record->deviceSettings.settings;
    int group = 0, variant = 0;
    // Splits the code back into the pair it was made from. A code that names no group leaves the
    // settings as they were.
    if (!GroupOf(chosen->data().toInt(), group, variant))
        return;
    // Choosing an effect leaves user mode. The variant is kept per group, so the other groups keep
    // the variants last chosen for them.
    s.userMode = 0;
    s.effectGroup = uint8_t(group);
    s.groupVariant[group] = uint8_t(variant);
    RefreshBacklightPage();
    device_.LiveUpdate(kbd::kPreviewSettings);
}

// Works like the effect menu, but the item's data is the stored value itself and userMode is left
// alone, so the side lights can be changed in either mode.
void TKeyboardPages::PopupSideMenu(TSkin* page)
{
    if (const ProfileRecord* record = SelectedRecord())
        MarkCurrentItem(sideMenu_.get(), record->deviceSettings.settings.sideEffect);
    QAction* chosen = PopupSkinMenuAtElement(sideMenu_.get(), page, QStringLiteral("Side Backlight Effect"), false);
    ProfileRecord* record = SelectedRecord();
    if (!chosen || !record)
        return;
    record->deviceSettings.settings.sideEffect = uint8_t(chosen->data().toInt());
    RefreshBacklightPage();
    device_.LiveUpdate(kbd::kPreviewSettings);
}

// --- page events ---

void TKeyboardPages::OnPageClick(TSkin* page, TSkinButton* button)
{
    // The page handlers dereference SelectedRecord() without a check of their own and rely on this
    // one.
    if (!page || !button || !SelectedRecord())
        return;
    const QString name = button->name;
    if (page == Page(kPerformancePage))
        OnPerformanceClick(page, name);
    else if (page == Page(kBacklightPage))
        OnBacklightClick(page, name);
    else if (page == Page(kAssignmentPage))
        OnAssignmentClick(page, name);
}

// The rollover mode is previewed on the keyboard, while the repeat values go to the system's
// repeat settings and need no LiveUpdate.
void TKeyboardPages::OnPerformanceClick(TSkin* page, const QString& name)
{
    ProfileRecord& record = *SelectedRecord();
    if (name == QLatin1String("Key Std Mode") || name == QLatin1String("Key Game Mode")) {
        record.deviceSettings.settings.rolloverMode = name == QLatin1String("Key Game Mode") ? 1 : 0;
        device_.LiveUpdate(kbd::kPreviewSettings);
    } else if (name == QLatin1String("Repeat Delay")) {
        record.repeatDelay = SliderValue(page, name);
        RefreshRepeatCaptions(record);
        // Passed as not persistent: the value is kept in the profile record.
        SetWindowsRepeatDelay(record.repeatDelay, false);
    } else if (name == QLatin1String("Repeat Speed")) {
        record.repeatRate = SliderValue(page, name);
        RefreshRepeatCaptions(record);
        SetWindowsRepeatSpeed(record.repeatRate, false);
    }
}

void TKeyboardPages::OnBacklightClick(TSkin* page, const QString& name)
{
    // Not used again after a popup returns: the menu functions fetch the record themselves.
    DeviceSettings& s = SelectedRecord()->deviceSettings.settings;
    if (name == QLatin1String("Backlight Effect")) {
        PopupEffectMenu(page);
    } else if (name == QLatin1String("Side Backlight Effect")) {
        PopupSideMenu(page);
    } else if (name == QLatin1String("LightEffect") || name == QLatin1String("LightEffect UserMode")) {
        s.userMode = name == QLatin1String("LightEffect UserMode") ? 1 : 0;
        RefreshBacklightPage();
        device_.LiveUpdate(kbd::kPreviewSettings);
    } else if (name == QLatin1String("Brightness") || name == QLatin1String("Speed")) {
        // Set together with either slider's value, before the preview is sent, so that the preview
        // carries both.
        s.lightingTouched = 1;
        (name == QLatin1String("Brightness") ? s.brightness : s.effectSpeed) = uint8_t(SliderValue(page, name));
        device_.LiveUpdate(kbd::kPreviewSettings);
    } else if (const int swatch = SwatchIndex(name); swatch >= 0) {
        OnSwatchClick(swatch);
    } else {
        // The spin boxes change only what the preview shows: neither the profile nor the keyboard
        // gets their colour. NO_COLOUR makes the preview read the value the spin box already
        // holds.
        for (const char* spin : kColourSpins)
            if (name == QLatin1String(spin))
                RefreshColourPreview(NO_COLOUR);
    }
}

// Outside user mode the swatch is the colour of the effect. In user mode it becomes the painting
// colour and is applied to the selected keys at once. Picks on the colour field arrive here too.
void TKeyboardPages::OnSwatchClick(int index)
{
    ProfileRecord& record = *SelectedRecord();
    DeviceSettings& s = record.deviceSettings.settings;
    if (!s.userMode) {
        s.effectColour = uint8_t(index);
        RefreshBacklightPage();
        device_.LiveUpdate(kbd::kPreviewSettings);
        return;
    }
    // Ctrl (or the unlit swatch) clears the selected keys.
    const bool clear = index == kMulticolour || ControlHeld();
    // Stored even when Ctrl clears keys, so the swatch clicked is also the colour of the next
    // painting click.
    record.userColour = uint8_t(index);
    RefreshBacklightPage();
    bool painted = false;
    if (TSkin* picture = picture_.get())
        for (int i = 0; i < kKeyListSize; ++i)
            if (const TSkinButton* key = FindButton(picture, QString::fromLatin1(kKeyList[i])); key && key->on) {
                // Key colours are stored one above the swatch index because 0 means unlit: swatch
                // 2 is stored as 3.
                SetKeyColour(record, i, clear ? 0 : index + 1);
                painted = true;
            }
    // One preview after the loop covers all the painted keys; with nothing selected the colour map
    // is unchanged and none is sent.
    if (painted)
        device_.LiveUpdate(kbd::kPreviewColourMap);
}

void TKeyboardPages::OnAssignmentClick(TSkin* page, const QString& name)
{
    DeviceSettings& s = SelectedRecord()->deviceSettings.settings;
    if (const int key = KeyButtonIndex(name); key >= 0) {
        // Nothing goes to the keyboard before Apply.
        main_.PopupKeyFunctionMenu(page, name, [this, page, key, name](intptr_t tag) {
            // The tag is a pointer to the menu's item, which must still exist when the callback
            // runs; a zero tag assigns nothing.
            const auto* item = reinterpret_cast<const KeyFunctionItem*>(tag);
            if (item && AssignSlot(*item, key, SelectedRecord()))
                SetButtonText(page, name, SlotCaption(SelectedRecord(), key));
        });
        return;
    }
    if (name == QLatin1String("G Mode On") || name == QLatin1String("G Mode Off")) {
        s.gameMode = name == QLatin1String("G Mode On") ? 1 : 0;
        device_.LiveUpdate(kbd::kPreviewSettings);
        return;
    }
    for (const GameOption& option : kGameOptions)
        if (name == QLatin1String(option.element)) {
            // Follows the state the element shows rather than flipping the stored bit, so the two
            // cannot drift apart.
            if (IsButtonOn(page, name))
                s.gameOptions |= option.bit;
            else
                s.gameOptions &= uint8_t(~option.bit);
            device_.LiveUpdate(kbd::kPreviewSettings);
        }
}

// --- the keyboard picture ---

void TKeyboardPages::OnPictureClick(TSkin* picture, TSkinButton* button)
{
    ProfileRecord* record = SelectedRecord();
    // The end of a rubber band only selects.
    if (!picture || !button || !record || !record->deviceSettings.settings.userMode)
        return;
    const int key = KeyIndex(button->name);
    if (key < 0)
        return;
    // Ctrl adds the key to the selection or takes it out, without painting; a swatch click then
    // colours the whole selection.
    if (ControlHeld()) {
        button->on = !button->on;
        RefreshButtons(picture, button->name, false);
        return;
    }
    // A plain click paints one key, so an earlier selection is dropped first.
    ClearKeySelection();
    const int userColour = record->userColour;
    // A lit key goes dark whatever its colour; an unlit one takes the user colour. With userColour
    // 3 an unlit key gets 4, with 8 it stays 0.
    const int value = KeyColour(*record, key) != 0 || userColour >= kMulticolour ? 0 : userColour + 1;
    SetKeyColour(*record, key, value);
    device_.LiveUpdate(kbd::kPreviewColourMap);
}

// The map holds each key's matrix code + 1; 0 (no key), 254, 255 and codes
// outside the keyboard's rows and columns name no light.
int TKeyboardPages::MatrixCodeOf(int key) const
{
    if (key < 0 || key >= kKeyListSize)
        return -1;
    const KeyboardLayout& layout = device_.Layout();
    // A map entry of 87 is code 86, column 10 and row 6, and has a light only on a layout with
    // more than 10 columns and more than 6 rows.
    const int code = layout.keyMatrixMap[size_t(key)] - 1;
    if (code < 0 || code >= 254 || (code >> 3) >= layout.Columns() || (code & 7) >= layout.Rows())
        return -1;
    return code;
}

void TKeyboardPages::SetKeyColour(ProfileRecord& record, int key, int value)
{
    const int code = MatrixCodeOf(key);
    if (code < 0)
        return;
    // The map keeps 0 for unlit and 1..8 for the basic colours 0..7; anything else is stored as
    // unlit.
    record.keyColourMap.colours[ColourMapIndex(code)] = uint8_t(value >= 0 && value <= 8 ? value : 0);
    // Painting a lock key dark counts as painting too. Bits are only added here.
    for (const LockKey& lock : kLockKeys)
        if (code == lock.matrixCode)
            device_.lockKeyOverrides |= lock.bit;
}

int TKeyboardPages::KeyColour(const ProfileRecord& record, int key) const
{
    const int code = MatrixCodeOf(key);
    if (code < 0)
        return 0;
    // Applies the same 0..8 range as storing does, so a record holding other values reads as unlit
    // there.
    const int value = record.keyColourMap.colours[ColourMapIndex(code)];
    return value <= 8 ? value : 0;
}

// --- colour preview ---

namespace {
// Missing spin boxes count as 0 and values are held to 0..255, so the result is a valid colour.
uint32_t SpinColour(TSkin* page)
{
    int rgb[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        if (const TSkinButton* spin = FindButton(page, QString::fromLatin1(kColourSpins[c])))
            rgb[c] = std::clamp(spin->spinValue, 0, 255);
    return MakeColour(rgb[0], rgb[1], rgb[2]);
}
} // namespace

// Shows a colour on the preview, its spin boxes, number edits and the colour
// field; NO_COLOUR shows what the spin boxes hold now.
void TKeyboardPages::RefreshColourPreview(uint32_t colour)
{
    TSkin* page = Page(kBacklightPage);
    if (!page)
        return;
    // A given colour goes into the spin boxes first and is read back from them below, so preview,
    // field and edits all show what the spin boxes hold.
    if (colour != NO_COLOUR) {
        const int rgb[3] = {ColourRed(colour), ColourGreen(colour), ColourBlue(colour)};
        for (int c = 0; c < 3; ++c)
            SetSpinValue(page, QString::fromLatin1(kColourSpins[c]), rgb[c], QString());
    }
    const uint32_t shown = SpinColour(page);
    SetButtonColour(page, QStringLiteral("Color Preview"), shown, -1, true);
    // During a pick the field stays where the user points; otherwise it would jump to the basic
    // colour just chosen.
    if (!pickingColour_)
        ShowColourOnField(shown);
    const int rgb[3] = {ColourRed(shown), ColourGreen(shown), ColourBlue(shown)};
    // setText emits textChanged, which would lead back here through OnColourEditChanged; the flag
    // stops that. Edits already showing the right number are skipped because setText also moves
    // the cursor.
    settingColourEdits_ = true;
    for (int c = 0; c < 3; ++c)
        if (QLineEdit* edit = main_.ColourEdit(c); edit && edit->text() != QString::number(rgb[c]))
            edit->setText(QString::number(rgb[c]));
    settingColourEdits_ = false;
}

void TKeyboardPages::ConnectColourEdits()
{
    // A second connection would handle each change twice. The flag is set after the first pass
    // whichever edits were found, so the main window's edits must exist by then.
    if (colourEditsConnected_)
        return;
    for (int c = 0; c < 3; ++c)
        if (QLineEdit* edit = main_.ColourEdit(c))
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [this, c](const QString& text) { OnColourEditChanged(c, text); });
    colourEditsConnected_ = true;
}

void TKeyboardPages::OnColourEditChanged(int channel, const QString& text)
{
    TSkin* page = Page(kBacklightPage);
    if (settingColourEdits_ || !page)
        return;
    // Typing 300 sets the spin box to 255, and the refresh then rewrites the edit as "255". Empty
    // or non-numeric text counts as 0.
    SetSpinValue(page, QString::fromLatin1(kColourSpins[channel]), std::clamp(text.toInt(), 0, 255), QString());
    RefreshColourPreview(NO_COLOUR);
}

// The colour field and its hue bar: the keyboard knows only the basic colours,
// so a pick chooses the nearest one, as its swatch would.
void TKeyboardPages::BuildColourField(QWidget* form)
{
    // Building again on the same form keeps the controls and their callbacks; a different form
    // gets new ones.
    if (colourField_ && colourField_->parentWidget() == form)
        return;
    delete colourField_.data();
    delete hueBar_.data();
    colourField_ = new TColourField(form);
    hueBar_ = new TColourHueBar(form);
    // Both stay hidden until ShowColourControls lays them over their elements.
    colourField_->hide();
    hueBar_->hide();
    // The picked colour itself is ignored: hue and saturation are what decide the nearest basic
    // colour.
    colourField_->onColourPicked = [this](uint32_t) {
        OnColourPicked(NearestBasicColour(colourField_->hue(), colourField_->saturation()));
    };
    // The field is moved to the new hue as well. Full saturation is passed so that the hue
    // decides, not the weak saturation that would give white.
    hueBar_->onHuePicked = [this](int hue) {
        colourField_->setHue(hue);
        OnColourPicked(NearestBasicColour(hue, 255));
    };
    colourField_->onPickEnded = [this] { EndColourPick(); };
    hueBar_->onPickEnded = [this] { EndColourPick(); };
}

void TKeyboardPages::OnColourPicked(int basic)
{
    const ProfileRecord* record = SelectedRecord();
    const int shown = record ? ShownColourIndex(*record) : -1;
    if (shown < 0)
        return;
    // Must be set before OnSwatchClick, whose page refresh would otherwise be able to move the
    // field under the pointer. Picks that stay within the shown basic colour send no further
    // update.
    pickingColour_ = true;
    if (basic != shown)
        OnSwatchClick(basic);
}

// Let go: the field shows the basic colour the preview holds.
void TKeyboardPages::EndColourPick()
{
    pickingColour_ = false;
    if (TSkin* page = Page(kBacklightPage))
        ShowColourOnField(SpinColour(page));
}

void TKeyboardPages::ShowColourOnField(uint32_t colour)
{
    if (!colourField_ || !hueBar_)
        return;
    colourField_->setColour(colour);
    // The bar takes its hue from the field after the colour is set, so both agree on how that
    // colour was converted.
    hueBar_->setHue(colourField_->hue());
}

// The number edits, colour field and hue bar lie over the page while it is
// the keyboard's page on the main window and has a colour. They are placed
// while the window is hidden too: showing it again does not show the page anew.
void TKeyboardPages::ShowColourControls(bool show)
{
    TSkin* page = Page(kBacklightPage);
    // The page number alone is not enough, as the main window may be showing another device.
    const bool pageShown = device_.currentPage == kBacklightPage && main_.CurrentDevice() == &device_;
    const auto lay = [&](const char* element, QWidget* control) {
        if (!control)
            return;
        // Asked to show while another page is up, the controls are left as they are; only a call
        // with show false hides them.
        if (show && pageShown)
            PlaceOnElement(page, QString::fromLatin1(element), control);
        else if (!show)
            control->hide();
    };
    // Connected before the edits are laid out, so the first number typed already reaches the
    // preview.
    ConnectColourEdits();
    for (int c = 0; c < 3; ++c)
        lay(kColourEditPlaces[c], main_.ColourEdit(c));
    lay("Color Select Panel", colourField_);
    lay("Color Select Panel1", hueBar_);
}
