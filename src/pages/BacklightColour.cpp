// The backlight page's colour controls: the preview with its spin boxes and
// number edits, and the colour field with its hue bar.
#include "pages/BacklightPage.h"

#include "keyboard/ClassDevice5172.h"
#include "pages/KeyboardPages.h"
#include "skin/SkinColours.h"
#include "skin/SkinKinds.h"

#include <QLineEdit>
#include <algorithm>

namespace {
const char* const kColourSpins[] = {"Color Preview R", "Color Preview G", "Color Preview B"};
const char* const kColourEditPlaces[] = {"Color Preview Edit R", "Color Preview Edit G", "Color Preview Edit B"};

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
void TBacklightPage::RefreshColourPreview(uint32_t colour)
{
    TSkin* page = Page();
    if (!page)
        return;
    if (colour != NO_COLOUR) {
        const int rgb[3] = {ColourRed(colour), ColourGreen(colour), ColourBlue(colour)};
        for (int c = 0; c < 3; ++c)
            SetSpinValue(page, QString::fromLatin1(kColourSpins[c]), rgb[c], QString());
    }
    const uint32_t shown = SpinColour(page);
    SetButtonColour(page, QStringLiteral("Color Preview"), shown, -1, true);
    if (!pickingColour_)
        ShowColourOnField(shown);
    const int rgb[3] = {ColourRed(shown), ColourGreen(shown), ColourBlue(shown)};
    settingColourEdits_ = true;
    for (int c = 0; c < 3; ++c)
        if (QLineEdit* edit = main_.ColourEdit(c); edit && edit->text() != QString::number(rgb[c]))
            edit->setText(QString::number(rgb[c]));
    settingColourEdits_ = false;
}

void TBacklightPage::ConnectColourEdits()
{
    if (colourEditsConnected_)
        return;
    for (int c = 0; c < 3; ++c)
        if (QLineEdit* edit = main_.ColourEdit(c))
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [this, c](const QString& text) { OnColourEditChanged(c, text); });
    colourEditsConnected_ = true;
}

void TBacklightPage::OnColourEditChanged(int channel, const QString& text)
{
    TSkin* page = Page();
    if (settingColourEdits_ || !page)
        return;
    SetSpinValue(page, QString::fromLatin1(kColourSpins[channel]), std::clamp(text.toInt(), 0, 255), QString());
    RefreshColourPreview(NO_COLOUR);
}

// The colour field and its hue bar: the keyboard knows only the basic colours,
// so a pick chooses the nearest one, as its swatch would.
void TBacklightPage::BuildColourField(QWidget* form)
{
    if (colourField_ && colourField_->parentWidget() == form)
        return;
    delete colourField_.data();
    delete hueBar_.data();
    colourField_ = new TColourField(form);
    hueBar_ = new TColourHueBar(form);
    colourField_->hide();
    hueBar_->hide();
    colourField_->onColourPicked = [this](uint32_t) {
        OnColourPicked(NearestBasicColour(colourField_->hue(), colourField_->saturation()));
    };
    hueBar_->onHuePicked = [this](int hue) {
        colourField_->setHue(hue);
        OnColourPicked(NearestBasicColour(hue, 255));
    };
    colourField_->onPickEnded = [this] { EndColourPick(); };
    hueBar_->onPickEnded = [this] { EndColourPick(); };
}

void TBacklightPage::OnColourPicked(int basic)
{
    const ProfileRecord* record = pages_.SelectedRecord();
    const int shown = record ? ShownColourIndex(*record) : -1;
    if (shown < 0)
        return;
    pickingColour_ = true;
    if (basic != shown)
        OnSwatchClick(basic);
}

// Let go: the field shows the basic colour the preview holds.
void TBacklightPage::EndColourPick()
{
    pickingColour_ = false;
    if (TSkin* page = Page())
        ShowColourOnField(SpinColour(page));
}

void TBacklightPage::ShowColourOnField(uint32_t colour)
{
    if (!colourField_ || !hueBar_)
        return;
    colourField_->setColour(colour);
    hueBar_->setHue(colourField_->hue());
}

// The number edits, colour field and hue bar lie over the page while it is
// the keyboard's page on the main window and has a colour. They are placed
// while the window is hidden too: showing it again does not show the page anew.
void TBacklightPage::ShowColourControls(bool show)
{
    TSkin* page = Page();
    const bool pageShown = device_.currentPage == TKeyboardPages::kBacklightPage && main_.CurrentDevice() == &device_;
    const auto lay = [&](const char* element, QWidget* control) {
        if (!control)
            return;
        if (show && pageShown)
            pages_.PlaceOnElement(page, QString::fromLatin1(element), control);
        else if (!show)
            control->hide();
    };
    ConnectColourEdits();
    for (int c = 0; c < 3; ++c)
        lay(kColourEditPlaces[c], main_.ColourEdit(c));
    lay("Color Select Panel", colourField_);
    lay("Color Select Panel1", hueBar_);
}
