// Edits on the keyboard pages as a user makes them, checked against the
// emulated keyboard's traffic: what a preview sends for each kind of edit,
// and that key assignments wait for Apply.
#include "PagesFixture.h"
#include "support/PopupChoice.h"
#include "skin/SkinKinds.h"
#include "texts/TextTables.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {
using P = TKeyboardPages;
// What each settings edit must send, in this order. The tests compare the full list, so a second
// preview for one click fails.
const std::vector<int> kPreview = {kbd::kBeginPreview, kbd::kWriteSettingsMemory, kbd::kPreviewState};

// Gives the index into kKeyList of the key with this matrix code, or -1 if the layout has none.
// The map holds codes plus one, hence the + 1 in the comparison.
int FindKeyWithMatrixCode(const KeyboardLayout& layout, int code)
{
    for (int i = 0; i < kKeyListSize; ++i)
        if (layout.keyMatrixMap[size_t(i)] == code + 1)
            return i;
    return -1;
}
} // namespace

TEST_F(PagesTest, EachSettingsEditIsPreviewedWithItsByte)
{
    // The cases run in order on one profile, each starting from what the last one left. That is
    // why the second click on "G Mode Option Dis Alt_Tab" expects 0, and why the mode is switched
    // on before it is switched off.
    struct Case {
        int page;
        const char* element;
        int offset;
        // Several game options share byte 1, so their mask picks out the one bit. 0xFF compares
        // the whole byte.
        uint8_t mask;
        uint8_t expected;
    } cases[] = {
        {P::kAssignmentPage, "G Mode On", 0, 0xFF, 1},
        {P::kAssignmentPage, "G Mode Option Swap WASD", 1, kGameSwapWasd, kGameSwapWasd},
        {P::kAssignmentPage, "G Mode Option Dis Alt_Tab", 1, kGameNoAltTab, kGameNoAltTab},
        {P::kAssignmentPage, "G Mode Option Dis Alt_Tab", 1, kGameNoAltTab, 0}, // second click clears it
        {P::kAssignmentPage, "G Mode Off", 0, 0xFF, 0},
        {P::kPerformancePage, "Key Std Mode", 20, 0xFF, 0},
        {P::kPerformancePage, "Key Game Mode", 20, 0xFF, 1},
        {P::kBacklightPage, "LightEffect UserMode", 15, 0xFF, 1},
        {P::kBacklightPage, "LightEffect", 15, 0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const size_t mark = Mark();
        Click(Page(c.page), c.element);
        EXPECT_EQ(Codes(Commands(mark)), kPreview);
        const QByteArray sent = LastSettingsWrite(mark);
        // A shorter block would make the index below run past its end, so the test stops here
        // first.
        ASSERT_EQ(sent.size(), 24);
        EXPECT_EQ(uint8_t(sent[c.offset]) & c.mask, c.expected);
        EXPECT_EQ(emulator.EffectiveSettings()[size_t(c.offset)] & c.mask, c.expected);
        // The settings are read as raw bytes: an offset in the record is the same offset in the
        // block sent and in the keyboard's memory, so one case can check all three.
        const auto* record = reinterpret_cast<const uint8_t*>(&Selected().deviceSettings.settings);
        EXPECT_EQ(record[c.offset] & c.mask, c.expected);
        // Edits never end the preview; the keyboard stays in it from one case to the next.
        EXPECT_TRUE(emulator.InPreview());
    }
}

TEST_F(PagesTest, DisWinStaysOnAndSendsNothing)
{
    TSkin* page = Page(P::kAssignmentPage);
    // Noted before the click, so the check holds whatever options the profile starts with.
    const uint8_t options = Selected().deviceSettings.settings.gameOptions;
    const size_t mark = Mark();
    Click(page, "G Mode Option Dis win");
    EXPECT_TRUE(Commands(mark).empty());
    EXPECT_EQ(Selected().deviceSettings.settings.gameOptions, options);
    // A click could switch the button's look even when the profile stays as it was, so the look is
    // checked separately.
    EXPECT_TRUE(IsButtonOn(page, "G Mode Option Dis win"));
}

TEST_F(PagesTest, BrightnessAndSpeedSlidersPreviewTheirPositions)
{
    DeviceSettings& s = Selected().deviceSettings.settings;
    s.userMode = 0;
    s.effectGroup = 0;
    s.groupVariant[0] = 1; // "Breathe": speed and colour
    // Both start at 2, inside the range, so that a click at either end is a real change and has to
    // send a preview.
    s.brightness = 2;
    s.effectSpeed = 2;
    pages->RefreshPages();
    TSkin* page = Page(P::kBacklightPage);
    for (const char* name : {"Brightness", "Speed"}) {
        SCOPED_TRACE(name);
        const TRect track = FindButton(page, name)->main.rect;
        // Brightness is byte 2 of the settings and speed is byte 6.
        const int offset = QString(name) == "Brightness" ? 2 : 6;
        // Both sliders run from 0 at the left to 5 at the right. The clicks land two pixels inside
        // the ends of the track.
        for (const auto& [x, value] : {std::pair{track.right - 2, 5}, std::pair{track.left + 2, 0}}) {
            const size_t mark = Mark();
            ClickAt(page, QPoint(x, (track.top + track.bottom) / 2));
            EXPECT_EQ(Codes(Commands(mark)), kPreview);
            const QByteArray sent = LastSettingsWrite(mark);
            ASSERT_EQ(sent.size(), 24);
            EXPECT_EQ(sent[offset], value);
            EXPECT_EQ(sent[4], 1); // lightingTouched
        }
    }
}

TEST_F(PagesTest, RepeatDelaySlowEndIsTheLongestDelayAndNothingIsSent)
{
    TSkin* page = Page(P::kPerformancePage);
    const TSkinButton* slider = FindButton(page, "Repeat Delay");
    const TSkinButton* slow = FindButton(page, "Slow Caption");
    const TSkinButton* fast = FindButton(page, "Fast Caption");
    ASSERT_TRUE(slider && slow && fast);
    // The expected values below only make sense with "slow" on the left, so a skin that has them
    // the other way round stops the test.
    ASSERT_LT(slow->elementRect.left, fast->elementRect.left);
    const TRect track = slider->main.rect;
    const int y = (track.top + track.bottom) / 2;
    struct Case {
        int x;
        int delay;
        // The stored delay counts quarter seconds from one: 0 shows 0.25 and 3 shows 1.00. The
        // slider therefore runs against its number, with 3 at the left.
        const char* caption;
    } cases[] = {{track.right - 2, 0, "...0.25 Sec."}, {track.left + 2, 3, "...1.00 Sec."}};
    for (const Case& c : cases) {
        const size_t mark = Mark();
        ClickAt(page, QPoint(c.x, y));
        EXPECT_EQ(int(Selected().repeatDelay), c.delay);
        EXPECT_TRUE(FindButton(page, "Repeat Delay Caption")->caption.endsWith(c.caption));
        // The delay changes in the profile alone; moving this slider makes no preview.
        EXPECT_TRUE(Commands(mark).empty());
    }
    // The speed runs the same way as its captions: slow on the left.
    const TRect speed = FindButton(page, "Repeat Speed")->main.rect;
    ClickAt(page, QPoint(speed.right - 2, (speed.top + speed.bottom) / 2));
    // Here the larger number is the faster one, so the right end stores 31, the opposite of the
    // delay slider.
    EXPECT_EQ(int(Selected().repeatRate), 31);
    EXPECT_TRUE(FindButton(page, "Repeat Speed Caption")->caption.endsWith("...30.00 T/S."));
}

TEST_F(PagesTest, EffectMenuChoiceSetsGroupAndVariant)
{
    TSkin* page = Page(P::kBacklightPage);
    // Starting in user mode shows that choosing an effect also leaves that mode.
    Selected().deviceSettings.settings.userMode = 1;
    pages->RefreshPages();
    // Entries 14 and 9 are chosen by position below, so the menus must have their full length
    // first.
    ASSERT_EQ(pages->EffectMenu()->actions().size(), 18);
    ASSERT_EQ(pages->SideMenu()->actions().size(), 12);
    const size_t mark = Mark();
    // Set up before the click, because it is the click that opens the menu.
    ChooseInNextMenu(14); // "Meteor", code 7
    Click(page, "Backlight Effect");
    const DeviceSettings& s = Selected().deviceSettings.settings;
    // Entry 14 of the flat menu becomes group 4, variant 2. Each group keeps a variant of its own,
    // so it is the one at index 4 that must change.
    EXPECT_EQ(s.effectGroup, 4);
    EXPECT_EQ(s.groupVariant[4], 2);
    EXPECT_EQ(s.userMode, 0);
    EXPECT_EQ(Codes(Commands(mark)), kPreview);
    EXPECT_EQ(FindButton(page, "Backlight Effect")->caption, GetText(TextId::EffectMeteor));

    ChooseInNextMenu(9); // side light "Blue"
    Click(page, "Side Backlight Effect");
    // The side light has no groups: the entry's position is stored as it is, and reaches the
    // keyboard in byte 18.
    EXPECT_EQ(Selected().deviceSettings.settings.sideEffect, 9);
    EXPECT_EQ(FindButton(page, "Side Backlight Effect")->caption, GetText(TextId::Blue));
    EXPECT_EQ(emulator.EffectiveSettings()[18], 9);
}

TEST_F(PagesTest, EffectAndSideMenusMarkTheCurrentChoice)
{
    TSkin* page = Page(P::kBacklightPage);
    DeviceSettings& s = Selected().deviceSettings.settings;
    s.effectGroup = 3;
    s.groupVariant[3] = 0; // "Flow by direction", entry 9
    s.sideEffect = 1;
    pages->RefreshPages();
    // Clicks the element and returns the positions of the entries checked in the menu it opens.
    // The list is filled through a pointer to a local, so the menu must be done before this
    // returns.
    auto marked = [page](const char* menu) {
        std::vector<int> checked;
        CheckedInNextMenu(&checked);
        Click(page, menu);
        return checked;
    };
    // The whole list is compared, so a second checked entry would fail too. Group 3, variant 0 has
    // to be found again as entry 9.
    EXPECT_EQ(marked("Backlight Effect"), std::vector<int>{9});
    EXPECT_EQ(marked("Side Backlight Effect"), std::vector<int>{1});

    ChooseInNextMenu(14); // "Meteor"
    Click(page, "Backlight Effect");
    ChooseInNextMenu(9);
    Click(page, "Side Backlight Effect");
    // The marks have moved to the new choices, and the old entries, 9 and 1, are no longer
    // checked.
    EXPECT_EQ(marked("Backlight Effect"), std::vector<int>{14});
    EXPECT_EQ(marked("Side Backlight Effect"), std::vector<int>{9});
}

TEST_F(PagesTest, SpeedOnlyEffectDimsTheColourControls)
{
    DeviceSettings& s = Selected().deviceSettings.settings;
    s.userMode = 0;
    s.effectGroup = 0;
    s.groupVariant[0] = 0; // "Trial of light": speed only
    pages->RefreshPages();
    TSkin* page = Page(P::kBacklightPage);
    EXPECT_FALSE(IsButtonEnabled(page, "Basic Color1"));
    EXPECT_FALSE(IsButtonEnabled(page, "Color Preview R"));
    // Only the colour controls are dimmed. This effect has a speed, so its slider stays usable.
    EXPECT_TRUE(IsButtonEnabled(page, "Speed"));
    EXPECT_EQ(FindButton(page, "Color Preview Caption")->looks[LOOK_NORMAL].colour, 0x4B4B4Bu);
    const size_t mark = Mark();
    // A dimmed swatch must also ignore the click, not just look inactive.
    Click(page, "Basic Color1");
    EXPECT_TRUE(Commands(mark).empty());
}

TEST_F(PagesTest, SwatchSetsTheEffectColourAndThePreviewFollowsTheProfile)
{
    // A reference to the live record: after a click it reads the new value, which the checks on
    // effectColour below rely on.
    DeviceSettings& s = Selected().deviceSettings.settings;
    s.userMode = 0;
    s.effectGroup = 0;
    s.groupVariant[0] = 1; // "Breathe"
    s.effectColour = 5;    // blue
    pages->RefreshPages();
    TSkin* page = Page(P::kBacklightPage);
    // Looks the spin boxes up again on each call, so it can be used before and after the swatch is
    // clicked.
    const auto spins = [page] {
        return std::array<int, 3>{FindButton(page, "Color Preview R")->spinValue,
                                  FindButton(page, "Color Preview G")->spinValue,
                                  FindButton(page, "Color Preview B")->spinValue};
    };
    EXPECT_EQ(spins(), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(edits[2].text(), "255");
    // Colours are held as 0x00BBGGRR, so this is pure blue, not red.
    EXPECT_EQ(FindButton(page, "Color Preview")->colour, 0xFF0000u);

    const size_t mark = Mark();
    Click(page, "Basic Color2"); // orange FF5500
    // The second swatch is index 1. Its green part, hex 55, is the 85 shown in the spin box and
    // the edit.
    EXPECT_EQ(s.effectColour, 1);
    EXPECT_EQ(LastSettingsWrite(mark)[5], 1);
    EXPECT_EQ(spins(), (std::array<int, 3>{255, 85, 0}));
    EXPECT_EQ(edits[1].text(), "85");
    EXPECT_TRUE(IsButtonOn(page, "Basic Color2"));
    // Swatch 6 is blue, the colour before the click, and must go off when another one is chosen.
    EXPECT_FALSE(IsButtonOn(page, "Basic Color6"));

    // A number edit sets its spin box (clamped) and the preview, not the profile.
    edits[0].setText("300");
    EXPECT_EQ(FindButton(page, "Color Preview R")->spinValue, 255);
    edits[2].setText("16");
    // Red and green still come from the swatch, 255 and 85; only blue was typed in.
    EXPECT_EQ(FindButton(page, "Color Preview")->colour, MakeColour(255, 85, 16));
    // The profile holds an index of a basic colour, so a mixed colour like this one cannot be
    // stored in it.
    EXPECT_EQ(s.effectColour, 1);
}

TEST_F(PagesTest, UserModePaintingUploadsTheColourMap)
{
    ProfileRecord& record = Selected();
    record.deviceSettings.settings.userMode = 1;
    record.userColour = 3; // green
    pages->RefreshPages();
    TSkin* picture = pages->Picture();
    const int key = FindKeyWithMatrixCode(device->Layout(), 20);
    ASSERT_GE(key, 0);
    const QString name = QString::fromLatin1(kKeyList[key]);
    // The key starts unlit, so the first click below lights it and the second one puts it out.
    pages->SetKeyColour(record, key, 0);

    size_t mark = Mark();
    Click(picture, name);
    // Painting stores userColour plus one: 3 becomes 4, and 0 is left for unlit.
    EXPECT_EQ(pages->KeyColour(record, key), 4);
    EXPECT_EQ(emulator.EffectiveColourMap()[size_t(ColourMapIndex(20))], 4);
    bool uploaded = false;
    // The colour map travels as a feature report and not as a command, so it has to be looked for
    // in the raw traffic since the mark.
    for (size_t i = mark; i < emulator.Traffic().size(); ++i)
        uploaded |= emulator.Traffic()[i].kind == TrafficEntry::Kind::SetFeature
                    && emulator.Traffic()[i].reportId == kbd::kUploadColourMapReport;
    EXPECT_TRUE(uploaded);
    EXPECT_EQ(Commands(mark).front().code, kbd::kBeginPreview);
    EXPECT_EQ(Commands(mark).back().code, kbd::kPreviewState);

    Click(picture, name); // a lit key goes dark
    EXPECT_EQ(pages->KeyColour(record, key), 0);

    // Selected keys (as a rubber band leaves them) take the swatch's colour.
    const int other = FindKeyWithMatrixCode(device->Layout(), 21);
    ASSERT_GE(other, 0);
    // Two keys are selected, one of them just put out, so the swatch must light both with one
    // click.
    FindButton(picture, name)->on = 1;
    FindButton(picture, QString::fromLatin1(kKeyList[other]))->on = 1;
    mark = Mark();
    Click(Page(P::kBacklightPage), "Basic Color4");
    EXPECT_EQ(pages->KeyColour(record, key), 4);
    EXPECT_EQ(pages->KeyColour(record, other), 4);
    // "Basic Color4" is index 3, which userColour held already, while the keys store 4.
    EXPECT_EQ(record.userColour, 3);
    EXPECT_EQ(emulator.EffectiveColourMap()[size_t(ColourMapIndex(21))], 4);
}

TEST_F(PagesTest, KeysAreInactiveOutsideUserMode)
{
    ProfileRecord& record = Selected();
    record.deviceSettings.settings.userMode = 0;
    pages->RefreshPages();
    const int key = FindKeyWithMatrixCode(device->Layout(), 20);
    // The key's colour is compared with what it was, so the test does not depend on the profile's
    // starting colours.
    const int before = pages->KeyColour(record, key);
    const size_t mark = Mark();
    Click(pages->Picture(), QString::fromLatin1(kKeyList[key]));
    EXPECT_EQ(pages->KeyColour(record, key), before);
    EXPECT_TRUE(Commands(mark).empty());
}

TEST_F(PagesTest, DraggingOverThePictureDrawsABandAndSelectsCoveredKeys)
{
    Selected().deviceSettings.settings.userMode = 1;
    pages->RefreshPages();
    TSkin* picture = pages->Picture();
    const int key = FindKeyWithMatrixCode(device->Layout(), 20);
    const TRect r = FindButton(picture, QString::fromLatin1(kKeyList[key]))->main.rect;
    // From just above-left of the key (between keys) to just below-right of it.
    const QPoint from(r.left - 2, r.top - 2), to(r.right + 1, r.bottom + 1);
    Mouse(picture, QEvent::MouseMove, from, Qt::NoButton);
    // The press lands between keys. On a key it would paint that key instead of starting a band.
    Mouse(picture, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(picture, QEvent::MouseMove, to, Qt::LeftButton);
    // Taken while the button is still down, since the band belongs to the drag. The pixel checked
    // is the middle of its bottom edge, which is drawn in white.
    const QImage shown = picture->image->renderedPicture();
    EXPECT_EQ(shown.pixelColor((from.x() + to.x()) / 2, to.y()), QColor(Qt::white));
    Mouse(picture, QEvent::MouseButtonRelease, to, Qt::NoButton);
    // Covering the key with the band selects it, which is the state a swatch click then paints.
    EXPECT_TRUE(FindButton(picture, QString::fromLatin1(kKeyList[key]))->on);
    EXPECT_EQ(picture->form->pos(), form.pos()); // the window did not move
}

TEST_F(PagesTest, PaintingALockKeyNotesItsOverride)
{
    ProfileRecord& record = Selected();
    struct Case {
        int code;
        // The bit that this key alone must set in lockKeyOverrides.
        uint8_t bit;
    } cases[] = {{1, 0x08}, {4, 0x02}, {86, 0x04}};
    for (const Case& c : cases) {
        const int key = FindKeyWithMatrixCode(device->Layout(), c.code);
        if (key < 0)
            continue; // the emulated layout has no key there
        // Cleared for each key, because the check below expects exactly one bit and would fail on
        // one left by the key before.
        device->lockKeyOverrides = 0;
        pages->SetKeyColour(record, key, 9); // out of range: stored as unlit
        EXPECT_EQ(pages->KeyColour(record, key), 0);
        // The bit is set even though the key ends up unlit: what counts is that it was painted,
        // not the colour.
        EXPECT_EQ(device->lockKeyOverrides, c.bit) << c.code;
    }
    const int plain = FindKeyWithMatrixCode(device->Layout(), 20);
    device->lockKeyOverrides = 0;
    pages->SetKeyColour(record, plain, 2);
    EXPECT_EQ(pages->KeyColour(record, plain), 2);
    // An ordinary key takes its colour and leaves the overrides alone.
    EXPECT_EQ(device->lockKeyOverrides, 0);
}

TEST_F(PagesTest, AssignmentWaitsForApplyWhichWritesOnlyThatSlot)
{
    // Without this first commit the second one would have more to write than the one slot changed
    // in between.
    device->CommitProfileSelection(true); // the keyboard holds the profile
    chosenItem = FindMenuItem("Mute");
    ASSERT_TRUE(chosenItem);
    TSkin* page = Page(P::kAssignmentPage);
    size_t mark = Mark();
    Click(page, "Macro Button3");
    EXPECT_EQ(menuOpenedAt, "Macro Button3");
    EXPECT_TRUE(Commands(mark).empty());
    // "Macro Button3" is slot 2. The same 27 turns up in the keyboard's memory at the end.
    EXPECT_EQ(Selected().keySlots[2].data.caption, 27);
    EXPECT_EQ(FindButton(page, "Macro Button3")->caption, GetText(TextId::Mute));

    mark = Mark();
    device->CommitProfileSelection(true);
    std::vector<int> lengths;
    for (const SentCommand& c : Commands(mark))
        if (c.code == kbd::kWriteMemory) {
            // Slots take 0x100 bytes each from 0x180 on, so slot 2 lies from 0x380 up to but not
            // including 0x480. A write that starts outside it touches something that did not
            // change.
            EXPECT_GE(c.parameter, 0x180 + 0x100 * 2);
            EXPECT_LT(c.parameter, 0x180 + 0x100 * 3);
            lengths.push_back(c.length);
        }
    // Four pieces of 59 bytes and one of 20 make 256, exactly one slot, so the slot is written
    // whole and once.
    EXPECT_EQ(lengths, (std::vector<int>{59, 59, 59, 59, 20}));
    const auto& memory = emulator.Memory();
    // The first two bytes of slot 2, at 0x380 and 0x381, show that the assignment arrived at the
    // start of the slot.
    EXPECT_EQ(memory[0x180 + 0x200], 0x05);
    EXPECT_EQ(memory[0x180 + 0x200 + 1], 27);
}
