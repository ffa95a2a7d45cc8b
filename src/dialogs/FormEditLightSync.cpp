// The light sync mode: the common effect, colour mode, brightness, speed and
// colour of every lighting device, and which device types take part. Every
// change is previewed on the devices at once; Cancel withdraws the preview.
#include "dialogs/FormEditLightSync.h"

#include "dialogs/FormEdit.h"
#include "dialogs/ColourPanel.h"
#include "skin/SkinColours.h"
#include "skin/SkinKinds.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {
using namespace skin_colour;

// Indexed by the effect number kept in the sync record, which is also the order of the menu
// entries.
constexpr TextId kEffectTexts[kLightSyncEffectCount] = {TextId::EffectAllLight, TextId::EffectBreathe, TextId::EffectColourfulCycle, TextId::EffectLightTrails};

// The position in this table is the device type number. It picks the bit in the record's
// deviceTypes and in the present mask, so Mouse at index 1 is bit value 2, and the order must not
// change on its own.
const QString kDeviceToggles[kLightSyncTypeCount] = {
    QStringLiteral("Device Icon Keyboard"), QStringLiteral("Device Icon Mouse"),
    QStringLiteral("Device Icon MousePad"), QStringLiteral("Device Icon Headset"),
    QStringLiteral("Device Icon Speaker"),  QStringLiteral("Device Icon Chassis"),
    QStringLiteral("Device Icon Fan"),      QStringLiteral("Device Icon Hub"),
};
const QString kEffectSelect = QStringLiteral("Light Effect Select");
const QString kRgbMode = QStringLiteral("Led RGB Mode");
const QString kSingleMode = QStringLiteral("Led Single Mode");
const QString kSpeed = QStringLiteral("Light Speed TrackBar");
const QString kBright = QStringLiteral("Light Bright TrackBar");

// (element, text, heading)
struct CaptionText {
    const char* element;
    TextId text;
    bool heading;
};
// Entries with NoText get an empty caption in BuildPage but still take their label style.
constexpr CaptionText kCaptions[] = {
    {"Light Effect Caption", TextId::BacklightEffect, true},      {"Light Speed Caption", TextId::Speed, true},
    {"Light Speed Slow Caption", TextId::Slow, false},  {"Light Speed Fast Caption", TextId::Fast, false},
    {"Light Bright Caption", TextId::Brightness, true},      {"Light Bright Off Caption", TextId::Dim, false},
    {"Light Bright Bright Caption", TextId::Bright, false}, {"Caption UserDef", TextId::BasicColour, true},
    {"Caption current color", TextId::Preview, true},     {"Led Setup Caption", TextId::NoText, true},
    {"Led RGB Mode Caption", TextId::NoText, false},      {"Led Single Mode Caption", TextId::NoText, false},
    {"Color Preview R Caption", TextId::NoText, false},   {"Color Preview G Caption", TextId::NoText, false},
    {"Color Preview B Caption", TextId::NoText, false},   {"rgb_edit", TextId::NoText, true},
};
const char* const kRightAligned[] = {"Light Speed Fast Caption", "Light Bright Bright Caption"};

// An effect outside the table gives an empty name, so a record with an odd value shows a blank
// selector and the table is not read past its end.
QString EffectName(int effect)
{
    return effect >= 0 && effect < kLightSyncEffectCount ? GetText(kEffectTexts[effect]) : QString();
}
} // namespace

// Needs the page that the frame has already loaded. The controls start here with neutral values;
// DevicesChanged and ShowSettings then bring in the real ones from the record.
void TEditLightSyncMode::BuildPage()
{
    TSkin* page = form_.page_.get();
    form_.StyleTitleAndButtons(GetText(TextId::LightingSynchronization), TextId::SaveButton);
    for (const CaptionText& caption : kCaptions)
        SetButtonTextStyle(page, QString::fromLatin1(caption.element), caption.text != TextId::NoText ? GetText(caption.text) : QString(), LabelStyle(caption.heading ? 10 : 9, STYLE_BOLD, caption.heading ? kWhite : kGrey));
    for (const char* name : kRightAligned)
        if (TSkinButton* button = FindButton(page, QString::fromLatin1(name)))
            button->align = 1;
    // Each device has a toggle of its own, because any combination may take part. All start
    // disabled until DevicesChanged reports which types are present.
    for (const QString& toggle : kDeviceToggles) {
        MakeToggle(page, toggle, -1, false);
        SetButtonEnabled(page, toggle, false);
    }
    SetButtonTextStyle(page, kEffectSelect, QString(), {.align = 0, .looks = StateLooks(10, STYLE_BOLD, kSilver, kWhite, kWhite, kDarkGrey), .disabled = false, .wordWrap = false, .hitFollowsCaption = false});
    // The menu belongs to the frame and is filled again on each run, so without the clear a second
    // run would list every effect twice. Each entry carries its effect number as data, which
    // OnClick reads back.
    form_.TntPopupMenuLightSyncEffect->clear();
    for (int effect = 0; effect < kLightSyncEffectCount; ++effect)
        form_.TntPopupMenuLightSyncEffect->addAction(EffectName(effect))->setData(effect);
    MakeToggle(page, QStringList{kRgbMode, kSingleMode}, 0);
    // Both sliders run from 0 to 3, the same range OnClick clamps to before storing.
    MakeSlider(page, kSpeed, {.minimum = 0, .maximum = 3, .value = 0, .showThumbWhenInactive = true});
    MakeSlider(page, kBright, {.minimum = 0, .maximum = 3, .value = 0, .showThumbWhenInactive = true});
    form_.colourPanel_->Attach(page, syncRecord_.colour, syncRecord_.userColours);
}

void TEditLightSyncMode::ShowColours()
{
    // A colourMode of 1 is the RGB mode; any other value shows as single colour.
    SetButtonOn(form_.page_.get(), syncRecord_.colourMode == 1 ? kRgbMode : kSingleMode, true);
    form_.colourPanel_->SetColourUsed(LightSyncUsesColour(syncRecord_));
    form_.colourPanel_->ShowColour(true);
}

// Brings the controls in line with the record. Nothing is sent to the devices here, so callers
// that changed a setting follow it with Preview.
void TEditLightSyncMode::ShowSettings()
{
    TSkin* page = form_.page_.get();
    SetSliderValue(page, kBright, syncRecord_.brightness);
    SetButtonText(page, kEffectSelect, EffectName(syncRecord_.effect));
    SetSliderValue(page, kSpeed, syncRecord_.speed);
    // Speed is locked in just one case, the all-light effect with a single colour. With colourMode
    // 1 the slider stays usable even for that effect.
    SetButtonEnabled(page, kSpeed, syncRecord_.colourMode == 1 || syncRecord_.effect != kSyncAllLight);
    ShowColours();
}

void TEditLightSyncMode::Preview()
{
    // Calls that arrive while light sync is not the running mode must not reach the devices.
    if (form_.mode_ != TFormEdit::Mode::LightSync)
        return;
    // The colour panel holds the colour being edited, so it is fetched before the record is sent.
    syncRecord_.colour = form_.colourPanel_->Current();
    DistributeLightSync(&syncRecord_, false, true, -1);
}

void TEditLightSyncMode::ChooseEffect(int effect)
{
    // The number becomes an index into the effect table and is narrowed to one byte, so anything
    // outside the table is dropped before either happens.
    if (effect < 0 || effect >= kLightSyncEffectCount)
        return;
    syncRecord_.effect = uint8_t(effect);
    ShowSettings();
    Preview();
}

// A toggle is lit when its type is both present and chosen. With present = 3 and deviceTypes = 5,
// the keyboard is lit, the mouse is enabled but off, and the mouse pad is disabled and off. The
// record keeps bit 4 all the same, so the mouse pad's choice returns when it is plugged in again.
void TEditLightSyncMode::DevicesChanged(unsigned present, bool apply)
{
    if (form_.mode_ != TFormEdit::Mode::LightSync)
        return;
    for (int i = 0; i < kLightSyncTypeCount; ++i) {
        const bool here = present >> i & 1u;
        SetButtonEnabled(form_.page_.get(), kDeviceToggles[i], here);
        SetButtonOn(form_.page_.get(), kDeviceToggles[i], here && (syncRecord_.deviceTypes >> i & 1u));
    }
    if (apply)
        DistributeLightSync(&syncRecord_, false, true, -1);
}

// Returns whether the click was handled. Names unknown here go to the colour panel, whose answer
// is passed on.
bool TEditLightSyncMode::OnClick(TSkinButton* button)
{
    const QString& name = button->name;
    for (int i = 0; i < kLightSyncTypeCount; ++i) {
        if (name == kDeviceToggles[i]) {
            const uint32_t bit = 1u << i;
            // button->on is read as the state after the click. The index i goes along with the
            // record, where changes common to all types pass -1.
            syncRecord_.deviceTypes = button->on ? syncRecord_.deviceTypes | bit : syncRecord_.deviceTypes & ~bit;
            DistributeLightSync(&syncRecord_, false, true, i);
            return true;
        }
    }
    if (name == kEffectSelect) {
        QAction* chosen = nullptr;
        if (form_.main_)
            chosen = form_.main_->PopupAtElement(form_.TntPopupMenuLightSyncEffect, form_.page_.get(), kEffectSelect);
        else
            chosen = form_.TntPopupMenuLightSyncEffect->exec(QCursor::pos());
        // Closing the menu without a choice gives null and leaves the effect as it was.
        if (chosen)
            ChooseEffect(chosen->data().toInt());
    } else if (name == kRgbMode || name == kSingleMode) {
        syncRecord_.colourMode = name == kRgbMode ? 1 : 0;
        ShowSettings();
        Preview();
    } else if (name == kSpeed || name == kBright) {
        (name == kSpeed ? syncRecord_.speed : syncRecord_.brightness) = uint8_t(std::clamp(button->sliderValue, 0, 3));
        // Writes the clamped value back to the slider, so a position of 5 would be both stored and
        // shown as 3.
        ShowSettings();
        Preview();
    } else {
        return form_.colourPanel_->HandleClick(button);
    }
    return true;
}

// Edits a copy of the record, so the caller's settings change only on result 1. A page that cannot
// be built counts as a cancel, and the steps after it still undo what was set up at the top.
int TEditLightSyncMode::Run(const QString& skinFile, LightSyncRecord& record)
{
    NoteDialogOpen(true);
    if (form_.main_)
        form_.main_->SetProfileSwitching(false);
    syncRecord_ = record;
    int result = 2;
    if (form_.BuildPage(skinFile, QRect())) {
        // Set before the first DevicesChanged, which returns at once in any other mode.
        form_.mode_ = TFormEdit::Mode::LightSync;
        BuildPage();
        // Nothing is sent yet; the whole record goes out once, after the controls are filled.
        DevicesChanged(PresentLightSyncTypes(), false);
        ShowSettings();
        RefreshButtons(form_.page_.get(), QString(), false);
        DistributeLightSync(&syncRecord_, false, true, -1);
        if (form_.main_)
            form_.main_->KeepAliveTick();
        result = form_.RunModal();
        if (result == 1) {
            syncRecord_.userColours = form_.colourPanel_->Users();
            syncRecord_.colour = form_.colourPanel_->Current();
            // The checksum comes last, over the final colours; a field changed after it would
            // leave it out of date.
            syncRecord_.checksum = LightSyncChecksum(syncRecord_);
            record = syncRecord_;
        }
    }
    form_.EndMode();
    // A null record withdraws the preview. This also runs when the page failed to build, as the
    // result is then still 2.
    if (result != 1)
        DistributeLightSync(nullptr, false, false, -1);
    if (form_.main_)
        form_.main_->SetProfileSwitching(true);
    NoteDialogOpen(false);
    return result;
}
