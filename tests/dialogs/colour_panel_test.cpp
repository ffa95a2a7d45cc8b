/*
 * Tests the colour conversions, the colour field widget and the light-sync dialog built on them.
 * Dialog tests put two recording devices in the shared table, then act from a hook that runs
 * inside the modal loop. A change made in a control passes to the panel's current colour, to the
 * dialog's working record and on to the devices as a preview. The caller's record is compared
 * after closing, to see that Ok hands the changes back and Cancel does not.
 */
#include "DialogFixture.h"
#include "dialogs/ColourField.h"
#include "dialogs/ColourPanel.h"
#include "device/DeviceTable.h"
#include "skin/SkinKinds.h"
#include "support/LightDevice.h"
#include "texts/TextId.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTimer>

using namespace dialogtest;

namespace {

TEST(ColourField, PositionsAndColoursConvertBothWays)
{
    const QSize size(196, 160);
    const struct {
        uint32_t colour;
        int hue;
        QString hex;
    } cases[] = {
        {MakeColour(255, 0, 0), 0, "FF0000"},     {MakeColour(255, 128, 0), 30, "FF8000"},
        {MakeColour(0, 0, 255), 240, "0000FF"},   {MakeColour(0, 255, 255), 180, "00FFFF"},
        {MakeColour(255, 255, 255), -1, "FFFFFF"}, {MakeColour(0, 0, 0), -1, "000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex.toStdString());
        // Colours keep red in the low byte while the text puts red first, so 0x0080FF reads
        // FF8000.
        EXPECT_EQ(ColourHexText(c.colour), c.hex);
        // White and black have no hue, so the fallback passed as second argument comes back.
        EXPECT_EQ(ColourHue(c.colour, -1), c.hue);
        const QPoint at = FieldPosition(c.colour, size);
        EXPECT_TRUE(QRect(QPoint(), size).contains(at));
        // For colours without a hue any value will do, because they lie on the grey edge or the
        // black row; 0 is used. A field position is a whole pixel, so each component may come back
        // up to 2 off.
        const uint32_t back = FieldColour(c.hue < 0 ? 0 : c.hue, at.x(), at.y(), size);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(back >> shift & 0xFF), int(c.colour >> shift & 0xFF), 2) << shift;
    }
    // Corners: top right is the pure hue, the bottom row is black, the left column grey.
    EXPECT_EQ(FieldColour(120, size.width() - 1, 0, size), MakeColour(0, 255, 0));
    // Column 50 is arbitrary: the bottom row is black whatever the column.
    EXPECT_EQ(FieldColour(120, 50, size.height() - 1, size), 0u);
    EXPECT_EQ(FieldColour(120, 0, 0, size), MakeColour(255, 255, 255));
    // Outside positions are clamped to the field.
    EXPECT_EQ(FieldColour(120, 9999, -5, size), MakeColour(0, 255, 0));
    EXPECT_EQ(BarHue(0, 160), 0);
    EXPECT_EQ(BarHue(159, 160), 359);
    // 160 pixels cover 360 degrees, about 2.25 per pixel, so a hue may return up to 3 degrees off.
    EXPECT_NEAR(BarHue(BarPosition(200, 160), 160), 200, 3);
}

TEST(ColourField, KeepsItsColourWhenLaidOverAPlaceOfAnotherSize)
{
    for (const uint32_t colour : {MakeColour(0, 0, 0), MakeColour(255, 0, 0), MakeColour(40, 200, 120)}) {
        TColourField field;
        field.resize(100, 30);
        field.setColour(colour);
        // The reference is what the field reports at its first size, since that may already differ
        // slightly from the colour set.
        const uint32_t before = field.colour();
        field.resize(150, 148);
        // Qt holds back the resize event of a hidden widget until it is shown, so the test sends
        // it directly.
        QResizeEvent resized(QSize(150, 148), QSize(100, 30)); // what a shown widget receives
        QApplication::sendEvent(&field, &resized);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(field.colour() >> shift & 0xFF), int(before >> shift & 0xFF), 8) << colour << "/" << shift;
    }
}

class LightSyncDialogTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Slot 0 becomes a keyboard (mask 1) and slot 1 a mouse (mask 2); the tests rely on these
        // positions.
        for (unsigned types : {1u, 2u})
            deviceTable[size_t(deviceMaxCount++)] = std::make_unique<LightDevice>(types);
    }
    void TearDown() override
    {
        // The devices go first, while the folders and language set up by the base class are still
        // in place.
        DestroyDeviceObjects();
        EditorTest::TearDown();
    }
    LightDevice& Keyboard() { return static_cast<LightDevice&>(*deviceTable[0]); }

    // Runs the dialog on record with act inside; returns the answer. The
    // record's device set names both devices, so both take the preview.
    int Run(LightSyncRecord& record, std::function<void(TFormEdit*)> act)
    {
        // This changes the caller's record before the dialog opens, and the change stays even
        // after a cancel.
        record.deviceTypes |= 0x3;
        // The hook has to be installed first, because RunLightSyncDialog does not return until the
        // window closes.
        Answer([act = std::move(act)](TFormEdit* f) {
            act(f);
            // A test that clicked Ok or Cancel has closed the window already. Otherwise it is
            // ended here with 2, the result Cancel gives, so the modal loop cannot hang.
            if (f->isVisible())
                f->done(2);
        });
        return FormEdit()->RunLightSyncDialog(kLightSyncSkin, record);
    }
};

TEST_F(LightSyncDialogTest, TypedNumbersAreClampedAndShownEverywhere)
{
    LightSyncRecord record = DefaultLightSyncRecord();
    EXPECT_EQ(Run(record, [this](TFormEdit* f) {
        TColourPanel* panel = f->ColourPanel();
        // Calls made while the dialog opened are dropped, so only the typed values are examined.
        Keyboard().calls.clear();
        // The last keystroke would make 300, which is cut to the component limit of 255.
        TypeInto(panel->Edit(0), "300");
        EXPECT_EQ(panel->Edit(0)->text(), "255");
        TypeInto(panel->Edit(1), "128");
        TypeInto(panel->Edit(2), "0");
        EXPECT_EQ(panel->Current(), MakeColour(255, 128, 0));
        EXPECT_EQ(Caption(f, "rgb_edit"), "FF8000");
        EXPECT_EQ(FindButton(f->page(), "red")->sliderValue, 255);
        EXPECT_EQ(FindButton(f->page(), "green_caption")->spinValue, 128);
        // The same orange as in the caption, here as a number with red lowest.
        EXPECT_EQ(FindButton(f->page(), "current color")->colour, 0x0080FFu);
        ASSERT_FALSE(Keyboard().calls.empty());
        EXPECT_EQ(Keyboard().calls.back().record.colour, 0x0080FFu); // previewed at once
        EXPECT_TRUE(Keyboard().calls.back().preview);
        ClickElement(f, "Ok");
    }), 1);
    EXPECT_EQ(record.colour, 0x0080FFu);
    // Ok has to renew the checksum, because the colour it covers has changed.
    EXPECT_EQ(record.checksum, LightSyncChecksum(record));
}

TEST_F(LightSyncDialogTest, SlidersSpinsSwatchesAndTheFieldChangeTheColour)
{
    LightSyncRecord record = DefaultLightSyncRecord();
    EXPECT_EQ(Run(record, [](TFormEdit* f) {
        TColourPanel* panel = f->ColourPanel();
        // The default colour is blue, so the third component stays 255 while the first two change.
        panel->SetComponent(0, 10);
        panel->SetComponent(1, 20);
        EXPECT_EQ(panel->Current(), MakeColour(10, 20, 255));
        EXPECT_EQ(panel->Edit(1)->text(), "20");

        panel->SwatchClicked(2, true); // Ctrl: store, keep the current colour
        EXPECT_EQ(panel->Users()[2], MakeColour(10, 20, 255));
        EXPECT_EQ(panel->Current(), MakeColour(10, 20, 255));
        // Swatch 0 holds red by default; a plain click takes it over and updates the edit boxes
        // too.
        panel->SwatchClicked(0, false); // take red
        EXPECT_EQ(panel->Current(), MakeColour(255, 0, 0));
        EXPECT_EQ(panel->Edit(0)->text(), "255");

        panel->ColourPicked(MakeColour(0, 255, 0));
        EXPECT_EQ(Caption(f, "rgb_edit"), "00FF00");
        // SyncRecord is the dialog's working copy, which follows the panel before Ok is clicked.
        EXPECT_EQ(f->SyncRecord().colour, MakeColour(0, 255, 0));
        ClickElement(f, "Ok");
    }), 1);
    EXPECT_EQ(record.colour, MakeColour(0, 255, 0));
    // The swatch stored with Ctrl is handed back along with the colour.
    EXPECT_EQ(record.userColours[2], MakeColour(10, 20, 255));
}

TEST_F(LightSyncDialogTest, DraggingInTheFieldPreviewsEachMove)
{
    LightSyncRecord record = DefaultLightSyncRecord();
    Run(record, [this](TFormEdit* f) {
        TColourField* field = f->ColourPanel()->Field();
        ASSERT_TRUE(field->isVisible());
        Keyboard().calls.clear();
        QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 4, field->height() / 4));
        const uint32_t first = f->ColourPanel()->Current();
        // A move event names no button as its cause; the held left button in the state argument is
        // what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(field->width() / 2, field->height() / 2),
                         field->mapToGlobal(QPointF(field->width() / 2, field->height() / 2)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
        EXPECT_NE(f->ColourPanel()->Current(), first);
        // One call for the press and one for the move: no step is skipped or sent twice.
        ASSERT_EQ(Keyboard().calls.size(), 2u);
        EXPECT_EQ(uint32_t(Keyboard().calls[0].record.colour), first);
        EXPECT_EQ(Keyboard().calls[1].record.colour, f->ColourPanel()->Current());
    });
}

TEST_F(LightSyncDialogTest, ColourModeAndEffectDecideWhichControlsWork)
{
    // A steady light in a single colour has nothing to animate, so speed is off. Colour mode 1 and
    // the colourful cycle choose their own colours, so the colour controls are off and speed is
    // on.
    const struct {
        int effect;
        int colourMode;
        bool colourUsed;
        bool speedEnabled;
    } cases[] = {
        {kSyncAllLight, 0, true, false},
        {kSyncAllLight, 1, false, true},
        {kSyncColorfulCycle, 0, false, true},
        {kSyncBreathe, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect * 10 + c.colourMode);
        LightSyncRecord record = DefaultLightSyncRecord();
        record.colourMode = uint8_t(c.colourMode);
        Run(record, [&c](TFormEdit* f) {
            // The colour mode arrives with the record, while the effect is chosen in the open
            // dialog, so the controls must follow a change made there.
            f->ChooseEffect(c.effect);
            TSkin* page = f->page();
            EXPECT_EQ(IsButtonEnabled(page, "Light Speed TrackBar"), c.speedEnabled);
            EXPECT_EQ(IsButtonEnabled(page, "UserDef3"), c.colourUsed);
            EXPECT_EQ(IsButtonEnabled(page, "red"), c.colourUsed);
            // The third default swatch is yellow, and it may show that colour only while colours
            // are in use.
            EXPECT_EQ(FindButton(page, "UserDef3")->colour == MakeColour(255, 255, 0), c.colourUsed);
            EXPECT_EQ(f->ColourPanel()->Field()->isVisible(), c.colourUsed);
            EXPECT_EQ(f->ColourPanel()->Edit(0)->isVisible(), c.colourUsed);
            EXPECT_EQ(Caption(f, "Light Effect Select"), GetText(c.effect == 0 ? TextId::EffectAllLight : c.effect == 1 ? TextId::EffectBreathe : TextId::EffectColourfulCycle));
        });
    }
}

TEST_F(LightSyncDialogTest, CancelKeepsTheRecordAndEndsThePreview)
{
    LightSyncRecord record = DefaultLightSyncRecord();
    // Run would add these bits anyway. Setting them before the copy is taken keeps the comparison
    // below exact.
    record.deviceTypes = 0x3;
    const LightSyncRecord before = record;
    EXPECT_EQ(Run(record, [](TFormEdit* f) {
        f->ChooseEffect(kSyncLightTrails);
        f->ColourPanel()->SetComponent(0, 77);
        // The click turns the mode from 0 to 1 in the working record, giving Cancel another change
        // to discard.
        ClickElement(f, "Led RGB Mode");
        EXPECT_EQ(f->SyncRecord().colourMode, 1);
        ClickElement(f, "Cancel");
    }), 2);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    ASSERT_FALSE(Keyboard().calls.empty());
    // The last call carries no record, which tells the device that the preview is over.
    EXPECT_FALSE(Keyboard().calls.back().withRecord);
    EXPECT_FALSE(IsDialogOpen());
}

TEST_F(LightSyncDialogTest, DeviceTogglesFollowThePresentTypes)
{
    LightSyncRecord record = DefaultLightSyncRecord();
    // Run adds the keyboard bit, so the dialog opens with 2 | 3 = 3. Switching the mouse off then
    // leaves 1.
    record.deviceTypes = 0x2;
    EXPECT_EQ(Run(record, [this](TFormEdit* f) {
        TSkin* page = f->page();
        EXPECT_TRUE(IsButtonEnabled(page, "Device Icon Keyboard"));
        EXPECT_TRUE(IsButtonEnabled(page, "Device Icon Mouse"));
        // No device in the table has the hub type, so its toggle cannot be used.
        EXPECT_FALSE(IsButtonEnabled(page, "Device Icon Hub"));
        EXPECT_TRUE(IsButtonOn(page, "Device Icon Mouse"));
        LightDevice& mouse = static_cast<LightDevice&>(*deviceTable[1]);
        mouse.calls.clear();
        Keyboard().calls.clear();
        ClickElement(f, "Device Icon Mouse"); // switched off
        EXPECT_EQ(f->SyncRecord().deviceTypes, 0x1u);
        ASSERT_EQ(mouse.calls.size(), 1u);
        EXPECT_FALSE(mouse.calls[0].withRecord);
        // A toggle addresses its own type only; the keyboard keeps its light and gets no call.
        EXPECT_TRUE(Keyboard().calls.empty());
        ClickElement(f, "Ok");
    }), 1);
    EXPECT_EQ(record.deviceTypes, 0x1u);
}

} // namespace
