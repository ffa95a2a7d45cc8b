// The live keyboard picture shows only what changed: lights whose colour
// changed are drawn and shown again, the rest of the picture is left alone,
// and what is shown is exactly what a full repaint draws.
#include "PagesFixture.h"
#include "skin/SkinImage.h"
#include "util/EventWait.h"

#include <QPixmap>
#include <QScreen>

namespace {

// A few keys painted in user mode, each with its colour as the picture shows it.
struct PaintedKey {
    int code;
    int value;
    uint32_t shown; // 0x00BBGGRR
};
constexpr PaintedKey kPainted[] = {{0x0C, 1, 0x0000FF}, {0x0B, 4, 0x00FF00}, {20, 6, 0xFF0000}, {4, 8, 0xFFFFFF}};

class PictureRefreshTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        // The picture lies in front of the pages, as whichever keyboard page is shown.
        BringImageToFront(picture());
        QApplication::processEvents();
    }
    void Light(uint8_t effectGroup, uint8_t variant, uint8_t sideEffect)
    {
        DeviceSettings& s = Selected().deviceSettings.settings;
        s.userMode = 0;
        s.brightness = 5;
        s.effectSpeed = 5;
        s.effectColour = 3;
        s.effectGroup = effectGroup;
        s.groupVariant[effectGroup] = variant;
        s.sideEffect = sideEffect;
        device->LiveUpdate(kbd::kPreviewSettings);
        device->SnapshotTimer().stop(); // the test refreshes the picture itself
        Refresh();
    }
    // One refresh of the picture from the keyboard, then its paint.
    void Refresh()
    {
        pages->RefreshPicture(true);
        QApplication::processEvents();
    }
    // A few refreshes 60 ms apart, counting how often the picture was shown again.
    int ShownOverTicks(int ticks)
    {
        const int before = picture()->image->timesShown();
        for (int i = 0; i < ticks; ++i) {
            WaitPumping(60);
            Refresh();
        }
        return picture()->image->timesShown() - before;
    }
    TSkin* picture() const { return pages->Picture(); }
    // Paints kPainted's keys (every other key off) and previews them.
    void PaintKeys()
    {
        ProfileRecord& record = Selected();
        DeviceSettings& s = record.deviceSettings.settings;
        s.userMode = 1;
        s.brightness = 5;
        for (int i = 0; i < kKeyListSize; ++i)
            pages->SetKeyColour(record, i, 0);
        for (const PaintedKey& p : kPainted)
            for (int i = 0; i < kKeyListSize; ++i)
                if (pages->MatrixCodeOf(i) == p.code)
                    pages->SetKeyColour(record, i, p.value);
        device->LiveUpdate(kbd::kPreviewSettings);
        device->LiveUpdate(kbd::kPreviewColourMap);
        device->SnapshotTimer().stop();
    }
    // Exactly kPainted's keys are lit, each in its colour.
    void ExpectPaintedKeysShown() const
    {
        int lit = 0;
        for (int i = 0; i < kKeyListSize; ++i) {
            const int code = pages->MatrixCodeOf(i);
            const TSkinButton* key = FindButton(picture(), QString::fromLatin1(kKeyList[i]));
            if (code < 0 || !key)
                continue;
            uint32_t expected = 0;
            for (const PaintedKey& p : kPainted)
                if (p.code == code)
                    expected = p.shown;
            EXPECT_EQ(key->colour, expected) << kKeyList[i] << " code " << code;
            lit += expected != 0;
        }
        EXPECT_EQ(lit, int(std::size(kPainted)));
    }
    // What the window system shows of the picture now (its backing store).
    QImage OnScreen() const
    {
        QWidget* image = picture()->image;
        const QPoint at = image->mapTo(&form, QPoint(0, 0));
        return form.screen()->grabWindow(form.winId(), at.x(), at.y(), image->width(), image->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(PictureRefreshTest, AnUnchangedSnapshotRepaintsNothingAndAChangingOneRepaints)
{
    ASSERT_TRUE(picture());
    ASSERT_TRUE(picture()->image->isVisible());
    Light(0, 2, 4); // constantly bright green, red side light
    EXPECT_EQ(ShownOverTicks(4), 0);
    Light(3, 0, 2); // a wave across the keys, colourful side cycle
    EXPECT_GT(ShownOverTicks(4), 0);
}

TEST_F(PictureRefreshTest, WhatIsShownAfterChangedLightsOnlyEqualsAFullRepaint)
{
    ASSERT_TRUE(picture());
    Light(3, 0, 2);
    const QImage first = OnScreen();
    ASSERT_GT(ShownOverTicks(5), 0); // shown again only where lights changed
    const QImage updated = OnScreen();
    ASSERT_NE(updated, first) << "the lights did not change between ticks";
    EXPECT_EQ(updated, picture()->image->renderedPicture().convertToFormat(QImage::Format_RGB32));
    RefreshButtons(picture(), QString(), false); // every element drawn again, all of it shown
    QApplication::processEvents();
    EXPECT_EQ(updated, OnScreen());
}

// Changed lights are put into the window without a paint event only while
// nothing else is drawn there: a control over the picture stays on top.
TEST_F(PictureRefreshTest, AControlOverThePictureStaysOnTopWhileLightsChange)
{
    ASSERT_TRUE(picture());
    TSkinImage* image = picture()->image;
    QWidget cover(image->parentWidget());
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(QColor(1, 2, 3)));
    cover.setGeometry(QRect(image->pos(), image->size()).adjusted(0, 0, -image->width() / 2, 0));
    cover.show();
    Light(3, 0, 2);
    ASSERT_GT(ShownOverTicks(5), 0);
    const QImage shown = OnScreen();
    const QImage expected = image->renderedPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(shown, QImage());
    for (int y = 0; y < shown.height(); y += 7) {
        EXPECT_EQ(shown.pixel(cover.width() / 2, y), qRgb(1, 2, 3)) << "row " << y;
        EXPECT_EQ(shown.pixel(shown.width() - 1 - y % 97, y), expected.pixel(shown.width() - 1 - y % 97, y)) << "row " << y;
    }
}

// A mask set on the picture while lights change clips what they show, as it
// clips a paint: the cut-off part keeps what lies behind it.
TEST_F(PictureRefreshTest, AMaskSetWhileLightsChangeClipsWhatTheyShow)
{
    ASSERT_TRUE(picture());
    TSkinImage* image = picture()->image;
    Light(3, 0, 2);
    ASSERT_GT(ShownOverTicks(2), 0);
    const QRect kept(0, 0, image->width() / 2, image->height());
    image->setMask(kept);
    QApplication::processEvents();
    const QImage before = OnScreen();
    ASSERT_GT(ShownOverTicks(5), 0);
    const QImage after = OnScreen();
    const QRect cutOff(kept.right() + 1, 0, image->width() - kept.width(), image->height());
    EXPECT_NE(after.copy(kept), before.copy(kept)) << "the lights did not change between ticks";
    EXPECT_EQ(after.copy(cutOff), before.copy(cutOff));
}

// Each key shows the light of its own matrix code: painting a few keys in user
// mode lights exactly those keys of the picture, in their colours.
TEST_F(PictureRefreshTest, EachKeyShowsTheLightOfItsOwnMatrixCode)
{
    PaintKeys();
    Refresh();
    ExpectPaintedKeysShown();
}

// A window shown again (or for the first time) draws the lights of the
// snapshot the keyboard last reported before its first frame, rather than
// those of when it was hidden, which the next tick would then change.
TEST_F(PictureRefreshTest, AWindowShownAgainShowsTheLastReportedLightsInItsFirstFrame)
{
    ASSERT_TRUE(picture());
    Light(0, 2, 4); // constantly bright green
    const auto escape = [this] { return FindButton(picture(), QStringLiteral("KEY_ESC"))->colour; };
    const uint32_t green = escape();
    ASSERT_NE(green, 0u);
    form.hide();
    QApplication::processEvents();
    PaintKeys();
    Refresh(); // read while hidden: nothing drawn
    ASSERT_EQ(escape(), green) << "a hidden window drew the new lights";
    device->Reload(true);
    device->SnapshotTimer().stop();
    ExpectPaintedKeysShown();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(OnScreen(), picture()->image->renderedPicture().convertToFormat(QImage::Format_RGB32));
}

// While the window cannot be seen, the snapshot is still read each tick but no
// light is drawn; the first refresh seen again draws every light that changed
// meanwhile, so what shows equals a full repaint.
TEST_F(PictureRefreshTest, AWindowThatCannotBeSeenReadsTheSnapshotButDrawsNothing)
{
    const struct {
        const char* how;
        void (*away)(QWidget&);
        void (*back)(QWidget&);
    } ways[] = {
        {"hidden", [](QWidget& w) { w.hide(); }, [](QWidget& w) { w.show(); }},
        {"minimised", [](QWidget& w) { w.showMinimized(); }, [](QWidget& w) { w.showNormal(); }},
    };
    ASSERT_TRUE(picture());
    const auto keyColours = [this] {
        std::vector<uint32_t> colours;
        for (int i = 0; i < kKeyListSize; ++i)
            if (const TSkinButton* key = FindButton(picture(), QString::fromLatin1(kKeyList[i])))
                colours.push_back(key->colour);
        return colours;
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        Light(3, 0, 2); // a wave across the keys
        way.away(form);
        QApplication::processEvents();
        const auto drawn = keyColours();
        const auto snapshot = device->Layout().ledSnapshot;
        const int shownBefore = picture()->image->timesShown();
        for (int i = 0; i < 4; ++i) {
            WaitPumping(60);
            Refresh();
        }
        EXPECT_NE(device->Layout().ledSnapshot, snapshot) << "the snapshot was not read";
        EXPECT_EQ(keyColours(), drawn) << "lights were drawn while the window could not be seen";
        EXPECT_EQ(picture()->image->timesShown(), shownBefore);

        way.back(form);
        QApplication::processEvents();
        Refresh();
        EXPECT_NE(keyColours(), drawn) << "the lights were not drawn once the window could be seen again";
        EXPECT_EQ(OnScreen(), picture()->image->renderedPicture().convertToFormat(QImage::Format_RGB32));
    }
}
