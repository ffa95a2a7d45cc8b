// The macro window's key modes: a key combination, a repeated mouse click and
// a repeated key, and the captions of these assignments.
#include "dialogs/FormSetupKeys.h"

#include "platform/KeyTap.h"
#include "skin/CenterEdit.h"
#include "texts/TextTables.h"
#include "util/KeyTable.h"

#include <QMenu>
#include <algorithm>

using namespace setup;

namespace {

// Turns a key combination, a repeated mouse click or a repeated key into the event words of the
// store's working record, and back into controls and captions. SetUp labels the page, lays the
// fields over it and ends in Show, which decodes the record into the controls. Clicks then change
// the controls, and for combinations the record's modifier fields too, until Ok encodes the event
// words. The combination and fire-key modes share the key field, whose current key is held in
// keyWord_. KeyModeText decodes a given record with no page at all.
struct Modifier {
    const char* element;
    const char* caption;
    uint16_t word;
    uint8_t MacroRecord::*chosen;
};
// The order is part of the stored format: Ok writes the word of entry i into event slot i, ahead
// of the key in slot 4.
const Modifier kModifiers[] = {
    {"Ctrl", "Ctrl", 0x0100, &MacroRecord::comboCtrl},
    {"Shift", "Shift", 0x0200, &MacroRecord::comboShift},
    {"Alt", "Alt", 0x0400, &MacroRecord::comboAlt},
    {"Win+", "Win", 0x0800, &MacroRecord::comboWin},
};

// Indexed by fireChoice_, in the order of the menu texts: left, right, middle. Show and
// KeyModeText decode the same masks by hand, so a change here has to be made there too.
constexpr int kButtonMasks[] = {1, 2, 4};

// Builds a delay event with the speed in its low byte, so 20 becomes 0xC014. Larger speeds stop at
// 0xC0FF, because a carry out of the low byte would change the rest of the word.
uint16_t SpeedDelayWord(int speed)
{
    return static_cast<uint16_t>(speed < 256 ? 0xC000 + speed : 0xC0FF);
}

QString KeyNameOfWord(uint16_t word)
{
    return KeyNameFromCode(MacroEvent{word}.TableCode()).name;
}

} // namespace

// A word without a name in the key table leaves the field empty and keyWord_ at 0, which both Ok
// methods read as no key. The mask clears bit 0x4000, the bit the fire mode sets on its second key
// event, so keyWord_ holds the plain form.
void TSetupKeyMode::SetKeyField(uint16_t word)
{
    const QString name = KeyNameOfWord(word);
    s_.keyEdit->setText(name);
    s_.keyEdit->deselect();
    keyWord_ = name.isEmpty() ? 0 : static_cast<uint16_t>(word & 0xBFFF);
}

// ---- Combination ----

void TSetupComboMode::SetUp()
{
    TSkin* page = s_.page.get();
    ButtonCaption(page, S("None"), GetText(TextId::NoneChoice));
    for (const Modifier& m : kModifiers)
        ButtonCaption(page, S(m.element), S(m.caption));
    // Group -1 leaves the toggles independent, so several modifiers can be on together; None is
    // kept apart from them by OnClick and Show.
    MakeToggle(page, {S("None"), S("Ctrl"), S("Shift"), S("Alt"), S("Win+")}, -1);
    Label(page, S("Caption Single Key"), GetText(TextId::SingleKey));
    PlaceOn(page, S("Single Key"), s_.keyEdit, true);
    Show();
}

// Shows the working record in the mode's controls.
void TSetupComboMode::Show()
{
    const MacroRecord& w = GetMacroStore().workingRecord;
    const AssignmentData& d = w.data;
    TSkin* page = s_.page.get();
    // The key sits in the fifth slot, so a shorter assignment has none to show.
    SetKeyField(d.eventCount >= 5 ? d.events[4] : 0);
    const bool none = w.comboNone == 1;
    SetButtonOn(page, S("None"), none);
    for (const Modifier& m : kModifiers) {
        SetButtonOn(page, S(m.element), !none && w.*m.chosen);
        SetButtonEnabled(page, S(m.element), !none);
    }
    if (page)
        FlushImage(page, false);
}

void TSetupComboMode::OnClick(const QString& name)
{
    MacroRecord& w = GetMacroStore().workingRecord;
    TSkin* page = s_.page.get();
    for (const Modifier& m : kModifiers)
        if (name == S(m.element))
            w.*m.chosen = IsButtonOn(page, name) ? 1 : 0;
    if (name == u"None") {
        w.comboNone = IsButtonOn(page, name) ? 1 : 0;
        // None shows the modifiers off and locks them but leaves their fields in the record alone,
        // so switching None off brings the earlier choice back.
        for (const Modifier& m : kModifiers) {
            SetButtonOn(page, S(m.element), !w.comboNone && w.*m.chosen);
            SetButtonEnabled(page, S(m.element), !w.comboNone);
        }
    }
    FlushImage(page, false);
}

// Needs a key or at least one modifier and otherwise returns false with the event words untouched.
// The layout is fixed at five events with 0 for an unused modifier: Ctrl and Alt with a key give
// 0x0100, 0, 0x0400, 0 and the key word.
bool TSetupComboMode::Ok()
{
    MacroRecord& w = GetMacroStore().workingRecord;
    AssignmentData& d = w.data;
    uint16_t words[4] = {0, 0, 0, 0};
    bool anyModifier = false;
    if (!IsButtonOn(s_.page.get(), S("None"))) {
        for (int i = 0; i < 4; ++i) {
            const bool on = IsButtonOn(s_.page.get(), S(kModifiers[i].element));
            words[i] = on ? kModifiers[i].word : 0;
            w.*kModifiers[i].chosen = on ? 1 : 0;
            anyModifier = anyModifier || on;
        }
    }
    if (keyWord_ == 0 && !anyModifier)
        return false;
    for (int i = 0; i < 4; ++i)
        d.events[i] = words[i];
    d.events[4] = keyWord_;
    d.eventCount = 5;
    d.repeatCount = 0;
    return true;
}

// ---- Fire ----

void TSetupFireMode::SetUp()
{
    TSkin* page = s_.page.get();
    Label(page, S("Button Caption"), GetText(TextId::Button));
    Label(page, S("Speed Caption"), GetText(TextId::FireSpeed));
    Label(page, S("Times Caption"), GetText(TextId::FireFrequency));
    Label(page, S("Speed Hint Caption"), GetText(TextId::FireSpeedHint), 9);
    Label(page, S("Times Hint Caption"), GetText(TextId::FireTimesHint), 9);
    PlaceOn(page, S("speed"), s_.speedEdit);
    PlaceOn(page, S("times"), s_.repeatEdit);
    if (s_.mode == FireKey) {
        PlaceOn(page, S("btn"), s_.keyEdit, true);
    } else {
        // The popup is shared with the macro modes, which fill it with macro names, so old entries
        // have to go first.
        s_.popup->clear();
        const TextId texts[] = {TextId::LeftButtonClick, TextId::RightButtonClick, TextId::MiddleButtonClick};
        for (int i = 0; i < 3; ++i)
            QObject::connect(s_.popup->addAction(EscapeMenuText(GetText(texts[i]))), &QAction::triggered, s_.window,
                             [window = s_.window, i] { window->PickMenuItem(i); });
    }
    Show();
}

// Shows the working record in the mode's controls (also used for captions).
void TSetupFireMode::Show()
{
    const MacroRecord& w = GetMacroStore().workingRecord;
    const AssignmentData& d = w.data;
    TSkin* page = s_.page.get();
    const bool hasEvents = d.eventCount >= 1;
    if (s_.mode == FireButton) {
        // The low byte of the first event is the button mask. An empty assignment, or a mask other
        // than 2 and 4, is shown as the left button.
        const int mask = hasEvents ? (d.events[0] & 0xFF) : 1;
        fireChoice_ = mask == 2 ? 1 : mask == 4 ? 2 : 0;
        if (page) {
            static const TextId texts[] = {TextId::LeftButtonClick, TextId::RightButtonClick, TextId::MiddleButtonClick};
            SetButtonTextStyle(
                page, S("btn"), GetText(texts[fireChoice_]),
                {.align = -1, .looks = StateLooks(10, STYLE_BOLD, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0x4B4B4B)});
        }
    } else {
        SetKeyField(hasEvents ? d.events[0] : 0);
    }
    // The speed comes back out of the low byte of the delay event, so 0xC014 shows 20; a stored 0
    // is raised to 1, the lowest speed Ok writes.
    s_.speedEdit->setText(QString::number(hasEvents && d.eventCount >= 2 ? std::max(1, d.events[1] & 0xFF) : 1));
    s_.repeatEdit->setText(QString::number(hasEvents ? d.repeatCount : 0));
    if (page)
        FlushImage(page, false);
}

void TSetupFireMode::OnClick(const QString& name)
{
    if (s_.mode != FireButton || name != u"btn")
        return;
    TSkinButton* b = FindButton(s_.page.get(), name);
    s_.popup->setMinimumWidth(b->main.rect.width()); // drops down as wide as its field
    s_.popup->popup(s_.window->mapToGlobal(QPoint(b->main.rect.left, b->main.rect.bottom)));
}

// Changes the choice and its caption; the record gets the button when Ok runs.
void TSetupFireMode::PickButton(int index)
{
    fireChoice_ = std::clamp(index, 0, 2);
    static const TextId texts[] = {TextId::LeftButtonClick, TextId::RightButtonClick, TextId::MiddleButtonClick};
    SetButtonText(s_.page.get(), S("btn"), GetText(texts[fireChoice_]));
    FlushImage(s_.page.get(), false);
}

// Writes four events: the button or key, a delay, its counterpart, and the same delay again. Text
// that is no number converts to 0, which gives speed 1 and repeat 0. Without a key it returns
// before the record is changed.
bool TSetupFireMode::Ok()
{
    MacroRecord& w = GetMacroStore().workingRecord;
    AssignmentData& d = w.data;
    bool ok = false;
    const int speed = std::clamp(s_.speedEdit->text().toInt(&ok), 1, 255);
    const int repeat = std::clamp(s_.repeatEdit->text().toInt(), 0, 255);
    if (s_.mode == FireButton) {
        const int mask = kButtonMasks[fireChoice_];
        d.events[0] = MacroEvent::Mouse(mask, false);
        d.events[2] = MacroEvent::Mouse(mask, true);
    } else {
        if (keyWord_ == 0)
            return false;
        d.events[0] = keyWord_;
        // The counterpart is the same key with the top two bits replaced by 0x4000, so 0x0004 is
        // paired with 0x4004.
        d.events[2] = static_cast<uint16_t>((keyWord_ & 0x3FFF) | 0x4000);
    }
    d.events[1] = d.events[3] = SpeedDelayWord(speed);
    d.eventCount = 4;
    d.repeatCount = static_cast<uint8_t>(repeat);
    return true;
}

// ---- Captions ----

QString setup::KeyModeText(int mode, const MacroRecord& record)
{
    const AssignmentData& d = record.data;
    if (mode == FireButton) {
        const int mask = d.eventCount >= 1 ? (d.events[0] & 0xFF) : 1;
        return GetText(mask == 2 ? TextId::RightButtonClick : mask == 4 ? TextId::MiddleButtonClick : TextId::LeftButtonClick);
    }
    if (mode == FireKey)
        return d.eventCount >= 1 ? KeyNameOfWord(d.events[0]) : QString();
    // Modes other than the two fire modes are captioned as a combination. With comboCtrl and
    // comboAlt set and a key named A this gives "Ctrl+Alt+A"; with comboNone at 1 just "A", and
    // with nothing chosen an empty text.
    QStringList parts;
    if (record.comboNone != 1)
        for (const Modifier& m : kModifiers)
            if (record.*m.chosen)
                parts << S(m.caption);
    const QString key = d.eventCount >= 5 ? KeyNameOfWord(d.events[4]) : QString();
    if (!key.isEmpty())
        parts << key;
    return parts.join(u'+');
}
