// A start without a keyboard shows the no-keyboard window, which says what to
// check, stays reachable and turns into the main window when the keyboard comes.
#include "app/MainWindowFixture.h"
#include "app/NoKeyboardWindow.h"
#include "app/InstanceProtocol.h"

using namespace apptest;

namespace {

// Starts the main window with the emulated keyboard unplugged and checks the notice that appears
// in its place. The start helper builds the form, unplugs the emulator, plugs in the substitute if
// there is one and then calls PostCreateStart(), because the devices have to be in place when the
// start looks for a keyboard. The tests then click the notice, send instance messages or plug the
// emulator back in, and pump events until the windows have followed.
class NoKeyboardTest : public MainWindowTest {
protected:
    // Starts as the launcher does, with the emulated keyboard unplugged (and
    // `present` plugged in instead, when given).
    void StartWithoutKeyboard(const std::function<void()>& present = {})
    {
        form = std::make_unique<TForm1>(Simulated());
        ASSERT_TRUE(appConstructed);
        controller().Unplug(&emulator());
        if (present)
            present();
        form->PostCreateStart();
        ASSERT_TRUE(PumpUntil([this] { return notice() && notice()->isVisible(); }, std::chrono::seconds(5)));
    }
    TNoKeyboardWindow* notice() const { return form->Reach().NoKeyboardWindow(); }
    bool ClickNotice(const char* name)
    {
        QApplication::setActiveWindow(notice());
        return ClickElement(notice()->page(), notice()->Image(), QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(NoKeyboardTest, SaysWhatToCheckAndBecomesTheMainWindowWhenTheKeyboardComes)
{
    const struct {
        const char* what;
        std::function<void()> present;
        QStringList said;
    } cases[] = {
        {"nothing plugged in", {}, {"USB cable"}},
        {"plugged in but not ours to open",
         [this] {
             // A copy of the emulator's own description with access denied, so the device is
             // recognised but cannot be opened.
             SimDeviceDescription locked = SimHidController::DescriptionOf(emulator());
             locked.accessDenied = true;
             controller().PlugInDescription(locked);
         },
         {"70-vx70lum.rules", "plugdev"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithoutKeyboard(c.present);
        EXPECT_FALSE(form->isVisible());
        for (const QString& text : c.said)
            EXPECT_TRUE(Caption(notice()->page(), "Caption Message").contains(text)) << text.toStdString();
        EXPECT_FALSE(Caption(notice()->page(), "Caption Message1").isEmpty()); // how to open it again

        controller().PlugIn(&emulator());
        ASSERT_TRUE(PumpUntil([this] { return form->isVisible(); }, std::chrono::seconds(5)));
        EXPECT_FALSE(notice()->isVisible());
        // The form goes and the termination request is cleared before the next case, which builds
        // a new form in the same process.
        form.reset();
        ClearTerminationRequest();
    }
}

TEST_F(NoKeyboardTest, StaysReachableWhenMinimisedOrClosed)
{
    StartWithoutKeyboard();
    ASSERT_TRUE(ClickNotice("Min"));
    EXPECT_TRUE(notice()->isMinimized());
    EXPECT_TRUE(notice()->windowFlags() & Qt::Window);
    // Qt::Tool contains the bit of Qt::Window, so that bit is masked out: 0x0b without 0x01 leaves
    // 0x0a, and none of it may be set.
    EXPECT_FALSE(notice()->windowFlags() & (Qt::Tool & ~Qt::Window)); // a task-bar entry
    // A second start brings it back.
    ASSERT_TRUE(SendInstanceMessage({WM_INSTANCE_SHOW, MESSAGE_TOKEN, MESSAGE_KEY}));
    ASSERT_TRUE(PumpUntil([this] { return !notice()->isMinimized() && notice()->isVisible(); }, std::chrono::seconds(3)));

    // Exit hides the notice but does not end the program, so the show message works as it does
    // after minimising.
    ASSERT_TRUE(ClickNotice("Exit"));
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_FALSE(IsTerminating());
    ASSERT_TRUE(SendInstanceMessage({WM_INSTANCE_SHOW, MESSAGE_TOKEN, MESSAGE_KEY}));
    EXPECT_TRUE(PumpUntil([this] { return notice()->isVisible(); }, std::chrono::seconds(3)));
}

TEST_F(NoKeyboardTest, HideStartsWithoutAnyWindow)
{
    StartOptions options = Simulated();
    options.hide = true;
    form = std::make_unique<TForm1>(options);
    controller().Unplug(&emulator());
    form->PostCreateStart();
    // A fixed wait, because there is no event that tells that a window did not appear.
    WaitPumping(200);
    EXPECT_FALSE(notice() && notice()->isVisible());
    EXPECT_FALSE(form->isVisible());
}
