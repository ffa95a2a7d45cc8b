/*
 * Keeps one current colour in step between the page's sliders, spin boxes and swatches and the
 * number fields, colour field and hue bar laid over it. An input changes current_, ShowColour
 * writes it back to the controls and tells the owner, and then the preview hook runs.
 * writingEdits_ stops the number fields from answering their own rewrite; the field and bar
 * setters make no callback. Attach has to come before clicks can be handled, and Detach drops the
 * page pointer before the page goes.
 */
#include "dialogs/ColourPanel.h"

#include "dialogs/ColourField.h"
#include "skin/CenterEdit.h"
#include "skin/SkinKinds.h"
#include "texts/TextTables.h"

#include <QGuiApplication>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <algorithm>

namespace {
const QString kSliders[3] = {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")};
const QString kSpins[3] = {QStringLiteral("red_caption"), QStringLiteral("green_caption"),
                           QStringLiteral("blue_caption")};
const QString kEditPlaces[3] = {QStringLiteral("red_edit"), QStringLiteral("green_edit"), QStringLiteral("blue_edit")};
const QString kCurrent = QStringLiteral("current color");
const QString kHexText = QStringLiteral("rgb_edit");
const QString kFieldPlace = QStringLiteral("color_select");
const QString kBarPlace = QStringLiteral("color_select_bar");
const QString kAppend = QStringLiteral("AppendToUser");

// What a swatch shows while the lighting uses no colour: an empty, dark well
// rather than the picture's white recolour area.
constexpr uint32_t kEmptyWell = 0x2B2B2B;

QString SwatchName(int slot)
{
    return QStringLiteral("UserDef%1").arg(slot + 1);
}

int ComponentOf(uint32_t colour, int component)
{
    return int(colour >> (8 * component) & 0xFF);
}

// The number a field holds, -1 when it holds none.
int FieldNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit ? edit->text().toInt(&ok) : -1;
    return ok ? value : -1;
}
} // namespace

TColourPanel::TColourPanel(QWidget* form, ColourPanelHooks hooks) : QObject(form), hooks_(std::move(hooks))
{
    for (int c = 0; c < 3; ++c) {
        // The form owns the controls as their parent. Three digits allow up to 999, and the
        // pattern lets the field be emptied, so EditChanged has to bring both cases into range.
        auto* edit = new TCenterEdit(form);
        edit->setMaxLength(3);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setVisible(false);
        connect(edit, &QLineEdit::textChanged, this, [this, c] { EditChanged(c); });
        edits_[size_t(c)] = edit;
    }
    field_ = new TColourField(form);
    field_->setVisible(false);
    field_->onColourPicked = [this](uint32_t colour) { ColourPicked(colour); };
    bar_ = new TColourHueBar(form);
    bar_->setVisible(false);
    bar_->onHuePicked = [this](int hue) {
        // The field gets the hue first, as the new colour is read from its marker. On a grey the
        // colour can stay the same, and ColourPicked then returns early, yet the field already
        // shows the new hue.
        field_->setHue(hue);
        ColourPicked(field_->colour());
    };
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(kTimerMs);
    connect(timer_, &QTimer::timeout, this, &TColourPanel::TimerFired);
}

TColourPanel::~TColourPanel() = default;

bool TColourPanel::HasElement(const QString& name) const
{
    return FindButton(page_, name) != nullptr;
}

void TColourPanel::Attach(TSkin* page, uint32_t colour, const UserColours& users)
{
    page_ = page;
    current_ = colour & 0xFFFFFF;
    // Kept unmasked, since 0xFFFFFFFF marks an empty slot and masking would turn it into white.
    users_ = users;
    colourUsed_ = true;
    for (int c = 0; c < 3; ++c) {
        MakeSlider(page, kSliders[c], {.minimum = 0, .maximum = 255, .value = 0, .showThumbWhenInactive = true});
        MakeSpin(page, kSpins[c], 0, 255, 0, true, QString());
    }
    for (int j = 0; j < kPanelUserColours; ++j)
        MakeColourSwatch(page, SwatchName(j), false);
    MakeColourSwatch(page, kCurrent, false);
    SetButtonEnabled(page, kCurrent, false);
    SetButtonText(page, QStringLiteral("Color Preview R Caption"), QStringLiteral("R:"));
    SetButtonText(page, QStringLiteral("Color Preview G Caption"), QStringLiteral("G:"));
    SetButtonText(page, QStringLiteral("Color Preview B Caption"), QStringLiteral("B:"));
    SetButtonText(page, QStringLiteral("Caption UserDef"), GetText(TextId::BasicColour));
    SetButtonText(page, QStringLiteral("Caption current color"), GetText(TextId::Preview));
    SetButtonEnabled(page, kAppend, true);
    // Places the controls first, so that ShowColour then works out the marker for the field's
    // placed size.
    SetColourUsed(true);
    ShowColour(true);
}

void TColourPanel::Detach()
{
    timer_->stop();
    for (QLineEdit* edit : edits_)
        edit->setVisible(false);
    field_->setVisible(false);
    bar_->setVisible(false);
    page_ = nullptr;
}

void TColourPanel::SetComponentOf(uint32_t& colour, int component, int value) const
{
    const int shift = 8 * component;
    // Clears the component's byte, then sets the clamped value: 300 for component 1 of 0x332211
    // gives 0x33FF11.
    colour = (colour & ~(0xFFu << shift)) | uint32_t(std::clamp(value, 0, 255)) << shift;
}

void TColourPanel::ShowSwatches()
{
    for (int j = 0; j < kPanelUserColours; ++j) {
        const uint32_t user = users_[size_t(j)];
        const bool shows = colourUsed_ && user != 0xFFFFFFFFu;
        SetButtonColour(page_, SwatchName(j), shows ? user & 0xFFFFFF : kEmptyWell, -1, false);
    }
    SetButtonColour(page_, kCurrent, colourUsed_ ? current_ : kEmptyWell, -1, false);
}

void TColourPanel::ShowColour(bool resetField)
{
    // setText emits textChanged at once; without the flag EditChanged would run while some fields
    // still hold the old colour.
    writingEdits_ = true;
    for (int c = 0; c < 3; ++c) {
        const int value = ComponentOf(current_, c);
        SetSliderValue(page_, kSliders[c], value);
        SetSpinValue(page_, kSpins[c], value, QString());
        // Rewriting an equal text would move the cursor to the end under the user's typing. 05
        // differs from 5 and is rewritten.
        if (edits_[size_t(c)]->text() != QString::number(value))
            edits_[size_t(c)]->setText(QString::number(value));
    }
    writingEdits_ = false;
    SetButtonText(page_, kHexText, ColourHexText(current_));
    ShowSwatches();
    if (hooks_.shown)
        hooks_.shown(current_);
    // Left out when the colour came from the field: black has no saturation, so placing the marker
    // anew from it would throw it to the left edge in mid-drag.
    if (resetField) {
        field_->setColour(current_);
        bar_->setHue(field_->hue());
    }
    if (page_)
        FlushImage(page_, false);
}

void TColourPanel::ColourChanged()
{
    ShowColour(true);
    if (hooks_.preview)
        hooks_.preview();
}

void TColourPanel::SetColourUsed(bool used)
{
    colourUsed_ = used;
    for (int c = 0; c < 3; ++c) {
        SetButtonEnabled(page_, kSliders[c], used);
        SetButtonEnabled(page_, kSpins[c], used);
    }
    for (int j = 0; j < kPanelUserColours; ++j)
        SetButtonEnabled(page_, SwatchName(j), used);
    SetButtonEnabled(page_, kAppend, used);
    const auto place = [this, used](const QString& element, QWidget* control) {
        control->setEnabled(used);
        // A control whose element is absent on this page stays hidden, but the number fields still
        // get their values from ShowColour, and ColourFromEdits reads them.
        if (!used || !HasElement(element))
            control->setVisible(false);
        else if (hooks_.place)
            hooks_.place(page_, element, control);
    };
    for (int c = 0; c < 3; ++c)
        place(kEditPlaces[c], edits_[size_t(c)]);
    place(kFieldPlace, field_);
    place(kBarPlace, bar_);
    if (page_)
        ShowSwatches();
}

uint32_t TColourPanel::ColourFromEdits() const
{
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c)
        SetComponentOf(colour, c, std::max(0, FieldNumber(edits_[size_t(c)])));
    return colour;
}

void TColourPanel::SetComponent(int component, int value)
{
    if (component < 0 || component > 2)
        return;
    SetComponentOf(current_, component, value);
    ColourChanged();
}

void TColourPanel::EditChanged(int component)
{
    if (writingEdits_ || component < 0 || component > 2)
        return;
    QLineEdit* edit = edits_[size_t(component)];
    const int typed = FieldNumber(edit);
    // 300 becomes 255; an emptied field reads as -1 and becomes 0. The corrected text is written
    // under the flag, so this method does no work for its own rewrite.
    const int value = std::clamp(typed, 0, 255);
    if (value != typed) {
        writingEdits_ = true;
        edit->setText(QString::number(value));
        writingEdits_ = false;
    }
    if (HasElement(kSliders[component])) {
        SetSliderValue(page_, kSliders[component], value);
        SetComponent(component, value);
        return;
    }
    // Without a slider the three fields together give the colour. Each edit also restarts the
    // timer, so one more preview follows 100 ms after the last one.
    current_ = ColourFromEdits();
    ColourChanged();
    timer_->start();
}

void TColourPanel::ColourPicked(uint32_t colour)
{
    colour &= 0xFFFFFF;
    // Many field points share a colour, such as the whole black bottom row, so moving between them
    // sends nothing to the devices.
    if (colour == current_)
        return;
    current_ = colour;
    ShowColour(false);
    // Shown on the devices at once, not only when the drag pauses.
    if (hooks_.preview)
        hooks_.preview();
}

void TColourPanel::TimerFired()
{
    // The fields follow each change of current_, so reading them again also takes in one made
    // elsewhere since the timer started.
    current_ = ColourFromEdits();
    ShowColour(false);
    if (hooks_.preview)
        hooks_.preview();
}

void TColourPanel::SwatchClicked(int slot, bool ctrl)
{
    if (slot < 0 || slot >= kPanelUserColours)
        return;
    if (ctrl) {
        // A stored colour has at most 24 bits, so it can't be mistaken for the empty mark. A plain
        // click on an empty slot changes no colour.
        users_[size_t(slot)] = current_;
        ShowColour(false);
    } else if (users_[size_t(slot)] != 0xFFFFFFFFu) {
        current_ = users_[size_t(slot)] & 0xFFFFFF;
        ColourChanged();
    }
    SetButtonEnabled(page_, kAppend, colourUsed_);
}

void TColourPanel::AppendToUser()
{
    // The first empty slot takes the colour. Filling the last one leaves the element enabled; the
    // next call finds no room and switches it off.
    for (uint32_t& user : users_) {
        if (user == 0xFFFFFFFFu) {
            user = current_;
            ShowColour(false);
            return;
        }
    }
    SetButtonEnabled(page_, kAppend, false);
}

bool TColourPanel::HandleClick(TSkinButton* button)
{
    if (!button || !page_)
        return false;
    for (int c = 0; c < 3; ++c) {
        if (button->name == kSliders[c]) {
            SetComponent(c, button->sliderValue);
            return true;
        }
        if (button->name == kSpins[c]) {
            SetComponent(c, button->spinValue);
            return true;
        }
    }
    for (int j = 0; j < kPanelUserColours; ++j) {
        if (button->name == SwatchName(j)) {
            SwatchClicked(j, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
            return true;
        }
    }
    if (button->name == kAppend) {
        AppendToUser();
        return true;
    }
    return false;
}
