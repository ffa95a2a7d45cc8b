// The mouse on a page, driven by real mouse events sent to the image control.
#include "SkinFixture.h"
#include "skin/BalloonHint.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "util/WindowMessages.h"

#include <QScreen>
#include <QTest>

using namespace skintest;

namespace {

class MousePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.writeLooks(200, 100);
        dir.writePage(SkinFolder::looksLines(), {
            "Btn, 10,10,40,20",
            "Off, 60,10,40,20",
            "Once,ONCE, 110,10,40,20",
            "A, 10,50,30,20",
            "B, 50,50,30,20",
            "Wide, 100,40,90,20",
            "Slant, 10,75,60,20,20",
        });
        form = std::make_unique<QWidget>();
        form->resize(200, 100);
        page = CreateSkin(dir.folder(), "page.ini", form.get(), nullptr,
                          [this](TSkin* p, TSkinButton* b) { OnClick(p, b); }, 0, 0, 0, 0);
        ASSERT_TRUE(page);
        ShowActive(form.get());
        ASSERT_TRUE(form->isActiveWindow());
        image = page->image;
    }

    void TearDown() override
    {
        SkinBalloonHint().cancel();
        page.reset();
    }

    void OnClick(TSkin* p, TSkinButton* b)
    {
        EXPECT_EQ(p, page.get());
        events.push_back(b ? b->name : QStringLiteral("<selection>"));
        handlerRunningSeen = IsSkinHandlerRunning();
        if (b && b->once) {
            onceActiveInHandler = b->isActive();
            onceLookInHandler = page->workBitmap->colourAt(b->elementRect.left + 1, b->elementRect.top + 1);
        }
    }

    uint32_t Shown(int x, int y) const
    {
        const QColor c = page->image->renderedPicture().pixelColor(x, y);
        return MakeColour(c.red(), c.green(), c.blue());
    }

    SkinFolder dir;
    std::unique_ptr<QWidget> form;
    TSkinPtr page;
    TSkinImage* image = nullptr;
    QStringList events;
    bool handlerRunningSeen = false;
    bool onceActiveInHandler = true;
    uint32_t onceLookInHandler = 0;
};

} // namespace

TEST_F(MousePage, PressLeaveReenterRelease)
{
    const QPoint in(20, 15), out(20, 45);
    Move(image, in);
    EXPECT_EQ(Shown(20, 15), kOver);
    EXPECT_EQ(page->image->cursor().shape(), Qt::PointingHandCursor);
    Press(image, in);
    EXPECT_EQ(Shown(20, 15), kDown);
    TSkinButton* btn = FindButton(page.get(), "Btn");
    EXPECT_EQ(page->capturedButton, btn);

    Move(image, out, true); // leaves with the button held: capture stays
    EXPECT_EQ(Shown(20, 15), kNormal);
    EXPECT_TRUE(btn->main.held);
    EXPECT_FALSE(btn->main.pressed);
    EXPECT_FALSE(page->dragging);

    Move(image, in, true); // re-enters: pressed again
    EXPECT_EQ(Shown(20, 15), kDown);
    EXPECT_TRUE(events.isEmpty());
    Release(image, in);
    EXPECT_EQ(events, QStringList{"Btn"});
    EXPECT_TRUE(handlerRunningSeen);
    EXPECT_FALSE(IsSkinHandlerRunning());
    EXPECT_EQ(Shown(20, 15), kOver);
    EXPECT_FALSE(btn->main.clicked);
    EXPECT_EQ(page->capturedButton, nullptr);
}

TEST_F(MousePage, ReleaseOutsideFiresNothing)
{
    Move(image, {20, 15});
    Press(image, {20, 15});
    Move(image, {20, 45}, true);
    Release(image, {20, 45});
    EXPECT_TRUE(events.isEmpty());
    const TSkinButton* btn = FindButton(page.get(), "Btn");
    EXPECT_FALSE(btn->main.anyFlag());
    EXPECT_EQ(page->capturedButton, nullptr);
    EXPECT_EQ(Shown(20, 15), kNormal);
}

TEST_F(MousePage, NotForegroundLeavesEverythingIdle)
{
    Move(image, {20, 15});
    ASSERT_TRUE(FindButton(page.get(), "Btn")->main.hover);
    MouseUpdate(page.get(), 20, 15, true, false);
    EXPECT_FALSE(FindButton(page.get(), "Btn")->main.anyFlag());
    EXPECT_EQ(Shown(20, 15), kNormal);
    Move(image, {20, 15});
    ResetMouse(page.get());
    EXPECT_FALSE(FindButton(page.get(), "Btn")->main.anyFlag());
}

TEST_F(MousePage, AClickOnAWindowNotYetActiveCounts)
{
    // Another window in front: hovering shows nothing, a click still acts.
    QWidget other;
    ShowActive(&other);
    ASSERT_FALSE(form->isActiveWindow());
    Move(image, {20, 15});
    EXPECT_FALSE(FindButton(page.get(), "Btn")->main.hover);
    Press(image, {20, 15});
    Release(image, {20, 15});
    EXPECT_EQ(events, QStringList{"Btn"});
}

TEST_F(MousePage, DraggingEmptyAreaOrDisabledElementMovesTheWindow)
{
    struct Catcher : QObject {
        int moved = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == TWindowMessageEvent::eventType()) {
                auto* m = static_cast<TWindowMessageEvent*>(e);
                if (m->message() == WM_SKIN_MOVED && m->wParam() == MESSAGE_TOKEN && m->lParam() == MESSAGE_KEY)
                    ++moved;
            }
            return false;
        }
    } catcher;
    form->installEventFilter(&catcher);
    SetButtonEnabled(page.get(), "Off", false);

    for (const QPoint start : {QPoint(5, 5), QPoint(70, 15)}) { // empty area, disabled element
        SCOPED_TRACE(start.x());
        catcher.moved = 0;
        form->move(100, 100);
        const QPoint globalStart = image->mapToGlobal(start);
        Move(image, start);
        Press(image, start);
        EXPECT_TRUE(page->dragging);
        // The window follows the pointer; positions are in screen pixels.
        SendMouse(image, QEvent::MouseMove, image->mapFromGlobal(globalStart + QPoint(30, 20)), Qt::LeftButton);
        EXPECT_EQ(form->pos(), QPoint(130, 120));
        QApplication::sendPostedEvents(form.get());
        EXPECT_EQ(catcher.moved, 1);
        Release(image, image->mapFromGlobal(globalStart + QPoint(30, 20)));
        EXPECT_FALSE(page->dragging);
        EXPECT_TRUE(events.isEmpty());
    }
    // No dragging when the owner switched it off.
    page->windowDrag = false;
    Press(image, {5, 5});
    EXPECT_FALSE(page->dragging);
}

TEST_F(MousePage, OnceElementIsDisarmedWhileItsEventRuns)
{
    Click(image, {120, 15});
    ASSERT_EQ(events, QStringList{"Once"});
    EXPECT_FALSE(onceActiveInHandler);
    EXPECT_EQ(onceLookInHandler, kDisable);
    EXPECT_TRUE(FindButton(page.get(), "Once")->isActive());
    EXPECT_TRUE(IsButtonEnabled(page.get(), "Once"));
}

TEST_F(MousePage, ToggleGroups)
{
    MakeToggle(page.get(), QStringList{"A", "B"}, 0);
    Click(image, {20, 55});
    EXPECT_TRUE(IsButtonOn(page.get(), "A"));
    Click(image, {60, 55});
    EXPECT_TRUE(IsButtonOn(page.get(), "B"));
    EXPECT_FALSE(IsButtonOn(page.get(), "A"));
    EXPECT_EQ(Shown(20, 55), kNormal);
    EXPECT_EQ(events, (QStringList{"A", "B"}));
    Click(image, {60, 55}); // already on: no event
    EXPECT_EQ(events.size(), 2);
    EXPECT_TRUE(IsButtonOn(page.get(), "B"));
    // Switching a member off from code still clears the rest of its group,
    // so a page can show "none of these" by switching one off.
    Move(image, {5, 5});
    SetButtonOn(page.get(), "A", false);
    EXPECT_FALSE(IsButtonOn(page.get(), "A"));
    EXPECT_FALSE(IsButtonOn(page.get(), "B"));
    EXPECT_EQ(Shown(60, 55), kNormal);

    // A toggle without a group switches over on every click.
    MakeToggle(page.get(), "Btn", -1, false);
    Click(image, {20, 15});
    Click(image, {20, 15});
    EXPECT_FALSE(IsButtonOn(page.get(), "Btn"));
    EXPECT_EQ(events.size(), 4);
}

TEST_F(MousePage, SwallowsDownAfterAnEventOnRelease)
{
    Click(image, {20, 15});
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(page->swallowNextDown);
    // A "down" reported before the page has seen the button up counts as up.
    MouseUpdate(page.get(), 20, 15, true, true);
    EXPECT_FALSE(FindButton(page.get(), "Btn")->main.pressed);
    MouseUpdate(page.get(), 20, 15, false, true);
    EXPECT_FALSE(page->swallowNextDown);
}

TEST_F(MousePage, HitFollowsCaptionWithLeftAlignment)
{
    const TCaptionLook look{8, 0, 0xFFFFFF};
    SetButtonTextStyle(page.get(), "Wide", "Hi", {.align = -1, .looks = {look, look, look, look}, .hitFollowsCaption = true});
    const TSkinButton* wide = FindButton(page.get(), "Wide");
    EXPECT_EQ(wide->main.rect.left, 100);
    EXPECT_LT(wide->main.rect.right, 140);
    Click(image, {102, 50}); // left of the text, inside the element
    EXPECT_EQ(events, QStringList{"Wide"});
    Click(image, {180, 50}); // right of the text
    EXPECT_EQ(events.size(), 1);

    // An empty caption with centring leaves no hit area; the element is still there.
    SetButtonText(page.get(), "Wide", "");
    EXPECT_TRUE(FindButton(page.get(), "Wide")->main.rect.isEmpty());
}

TEST_F(MousePage, SlantedHitTest)
{
    // Rect (10, 75)-(70, 95), slant 20: the top row spans 30..90, the bottom
    // row about 11..71.
    const TSkinButton* s = FindButton(page.get(), "Slant");
    ASSERT_TRUE(s->isSlanted());
    EXPECT_EQ(s->elementRect, (TRect{10, 75, 70, 95}));
    struct P {
        int x, y;
        bool hit;
    };
    const P points[] = {{12, 76, false}, {12, 94, true}, {85, 76, true}, {85, 94, false}, {89, 75, true},
                        {90, 75, false}, {10, 94, false}, {11, 94, true}, {40, 74, false}, {40, 95, false}};
    for (const P& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(HitTest(s, s->main, p.x, p.y), p.hit);
    }
    Click(image, {85, 76});
    EXPECT_EQ(events, QStringList{"Slant"});
    // Drawing follows the same bounds.
    Move(image, {85, 76});
    EXPECT_EQ(page->workBitmap->colourAt(85, 76), kOver);
    EXPECT_EQ(page->workBitmap->colourAt(12, 76), kNormal);
}

TEST_F(MousePage, LooksForStates)
{
    SetButtonEnabled(page.get(), "Off", false);
    EXPECT_EQ(Shown(70, 15), kDisable);
    SetButtonVisible(page.get(), "Off", false);
    EXPECT_EQ(Shown(70, 15), kHide);
    SetButtonVisible(page.get(), "Off", true);
    SetButtonEnabled(page.get(), "Off", true);
    EXPECT_EQ(Shown(70, 15), kNormal);
    Move(image, {70, 15});
    EXPECT_EQ(Shown(70, 15), kOver);
    SetButtonOn(page.get(), "Off", true);
    EXPECT_EQ(Shown(70, 15), kDown);
    // A hidden element ignores the mouse.
    SetButtonVisible(page.get(), "Btn", false);
    Click(image, {20, 15});
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(MousePage, LinkedPartnerLightsWithItsElement)
{
    LinkButtons(page.get(), "A", "B", {.partnerVisible = true, .partnerAreaClicks = true});
    Move(image, {20, 55});
    EXPECT_EQ(Shown(60, 55), kOver);
    Move(image, {5, 5});
    EXPECT_EQ(Shown(60, 55), kNormal);
    // Partner area clicks reach the element.
    Click(image, {60, 55});
    EXPECT_EQ(events.first(), "A");
}

TEST_F(MousePage, FlushIsGuardedByDirty)
{
    TSkinButton* btn = FindButton(page.get(), "Btn");
    btn->on = 1;
    DrawButton(page.get(), btn);
    // The control shows the work bitmap itself; the guard decides when it is
    // asked to repaint.
    EXPECT_TRUE(page->dirty);
    FlushImage(page.get(), false);
    EXPECT_FALSE(page->dirty);
    EXPECT_EQ(Shown(20, 15), kDown);
}

TEST_F(MousePage, CutCaptionShowsFullTextBalloonEvenWhenDisabled)
{
    const QString longText = "A caption much longer than forty pixels";
    SetButtonTextStyle(page.get(), "Btn", longText, {.looks = UniformLooks(8, 0, 0xFFFFFF), .disabled = true});
    TSkinButton* btn = FindButton(page.get(), "Btn");
    EXPECT_TRUE(btn->truncated);
    EXPECT_FALSE(btn->isActive());
    form->move(100, QGuiApplication::primaryScreen()->size().height() / 2);
    Move(image, {20, 15});
    ASSERT_TRUE(SkinBalloonHint().isShowing());
    EXPECT_EQ(SkinBalloonHint().title(), longText);
    EXPECT_FALSE(SkinBalloonHint().opensDownward());
    EXPECT_EQ(SkinBalloonHint().anchor(), form->mapToGlobal(QPoint(10 + 20, 10)));
    Move(image, {5, 5});
    EXPECT_FALSE(SkinBalloonHint().isShowing());
    // A disabled element still never clicks.
    Click(image, {20, 15});
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(MousePage, BalloonNearTheTopOfTheScreenOpensBelow)
{
    SetButtonHint(page.get(), "Btn", "Hint text", true, false);
    form->move(100, 0);
    Move(image, {20, 15});
    ASSERT_TRUE(SkinBalloonHint().isShowing());
    EXPECT_EQ(SkinBalloonHint().title(), "Hint text");
    EXPECT_TRUE(SkinBalloonHint().opensDownward());
    EXPECT_EQ(SkinBalloonHint().anchor(), form->mapToGlobal(QPoint(30, 30)));
    // Pressing cancels it.
    Press(image, {20, 15});
    EXPECT_FALSE(SkinBalloonHint().isShowing());
    Release(image, {20, 15});
}

TEST_F(MousePage, LeaveTimerRunsAfterChangesAndClearsHover)
{
    Move(image, {20, 15});
    EXPECT_TRUE(page->leaveTimer.isActive());
    // The cursor is not over the image (the test never moved it there), so
    // the next tick clears every hover.
    QCursor::setPos(QPoint(5000, 5000));
    EXPECT_TRUE(PumpUntil([&] { return !page->leaveTimer.isActive(); }, std::chrono::milliseconds(1000)));
    EXPECT_FALSE(FindButton(page.get(), "Btn")->main.hover);
    EXPECT_FALSE(page->leaveTimer.isActive());
    EXPECT_EQ(Shown(20, 15), kNormal);
}

TEST_F(MousePage, RubberBandSelectsCoveredElements)
{
    page->selectionMode = true;
    page->selectionEnabled = true;
    MakeToggle(page.get(), QStringList{"A", "B"}, -1);
    SetButtonOn(page.get(), "Btn", true);
    const QPoint formPos = form->pos();
    // From (5, 45) to (85, 72) covers A (10..40) and B (50..80), not Btn.
    Move(image, {5, 45});
    Press(image, {5, 45});
    ASSERT_TRUE(page->dragging);
    Move(image, {85, 72}, true);
    EXPECT_TRUE(FindButton(page.get(), "A")->main.hover); // shown as covered
    EXPECT_EQ(page->image->renderedPicture().pixelColor(5, 60), QColor(Qt::white)); // the band is drawn
    EXPECT_EQ(ColourRed(page->workBitmap->colourAt(5, 60)), 0x20);         // but not into the work bitmap
    Release(image, {85, 72});
    EXPECT_TRUE(IsButtonOn(page.get(), "A"));
    EXPECT_TRUE(IsButtonOn(page.get(), "B"));
    EXPECT_FALSE(IsButtonOn(page.get(), "Btn")); // uncovered elements go off
    EXPECT_EQ(events, QStringList{"<selection>"});
    EXPECT_EQ(form->pos(), formPos); // the band does not move the window
}

TEST_F(MousePage, EventFunctionMayDestroyItsOwnPage)
{
    page->onClick = [this](TSkin*, TSkinButton* b) {
        events.push_back(b->name);
        page.reset(); // e.g. a window rebuilding its page from its click handler
    };
    Click(image, {20, 15});
    EXPECT_EQ(events, QStringList{"Btn"});
    EXPECT_FALSE(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->findChildren<TSkinImage*>().isEmpty());
}

TEST_F(MousePage, LeaveTimerSurvivesASelectionEventThatDestroysThePage)
{
    // The button came up outside the window: the leave timer ends the band,
    // and the selection event function rebuilds (here: destroys) the page.
    page->selectionMode = true;
    page->selectionEnabled = true;
    page->onClick = [this](TSkin*, TSkinButton* b) {
        events.push_back(b ? b->name : QStringLiteral("<selection>"));
        page.reset();
    };
    Move(image, {5, 45});
    page->dragOrigin = image->mapToGlobal(QPoint(5, 45));
    page->dragging = true;
    page->leaveTimer.start();
    QCursor::setPos(QPoint(5000, 5000));
    EXPECT_TRUE(PumpUntil([&] { return !page; }, std::chrono::milliseconds(1000)));
    EXPECT_EQ(events, QStringList{"<selection>"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MousePage, RubberBandWithControlSwitchesCoveredElementsOver)
{
    page->selectionMode = true;
    page->selectionEnabled = true;
    MakeToggle(page.get(), QStringList{"A", "B"}, -1);
    SetButtonOn(page.get(), QStringList{"A", "Btn"}, true);
    // Control is read from the window system's modifier state.
    QTest::keyPress(form.get(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    Move(image, {5, 45});
    Press(image, {5, 45});
    Move(image, {85, 72}, true);
    Release(image, {85, 72});
    QTest::keyRelease(form.get(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(IsButtonOn(page.get(), "A"));
    EXPECT_TRUE(IsButtonOn(page.get(), "B"));
    EXPECT_TRUE(IsButtonOn(page.get(), "Btn")); // not covered: kept with Control
    EXPECT_EQ(events, QStringList{"<selection>"});
}

TEST_F(MousePage, SelectionNotAllowedChangesNothing)
{
    page->selectionMode = true;
    page->selectionEnabled = false;
    MakeToggle(page.get(), QStringList{"A", "B"}, -1);
    Move(image, {5, 45});
    Press(image, {5, 45});
    Move(image, {85, 72}, true);
    Release(image, {85, 72});
    EXPECT_FALSE(IsButtonOn(page.get(), "A"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(MousePage, MouseButtonStateFollowsTheWindowSystem)
{
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    EXPECT_TRUE(IsMouseButtonDown(Qt::LeftButton));
    EXPECT_FALSE(IsMouseButtonDown(Qt::RightButton));
    // While the button is held the leave timer keeps the element pressed.
    QCursor::setPos(QPoint(5000, 5000));
    PumpUntil([] { return false; }, std::chrono::milliseconds(250));
    EXPECT_TRUE(FindButton(page.get(), "Btn")->main.pressed);
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    EXPECT_FALSE(IsMouseButtonDown(Qt::LeftButton));
    EXPECT_EQ(events, QStringList{"Btn"});
}

TEST_F(MousePage, QuickSecondClickWithoutMovingCounts)
{
    const QPoint at(20, 20);
    Click(image, at);
    Press(image, at);
    Release(image, at);
    ASSERT_EQ(events, (QStringList{"Btn", "Btn"}));
    events.clear();
    Click(image, at);
    // The window system reports the second press of a quick pair as a double click.
    SendMouse(image, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    Release(image, at);
    EXPECT_EQ(events, (QStringList{"Btn", "Btn"}));
}
