// The editor window reached from the main window: the profile manager's
// exchange, automatic profile switching and the light sync record.
#include "MainWindowFixture.h"
#include "app/ForegroundWatcher.h"
#include "device/LightSync.h"
#include "dialogs/FormEdit.h"

#include <QFile>
#include <QProcess>

using namespace apptest;

namespace {

// Sets how the next editor dialog is answered, so it has to be called before the click that opens
// the dialog. The answer stays in place for later dialogs until another replaces it or TearDown
// removes it.
void AnswerEditor(std::function<void(TFormEdit*)> act)
{
    // The action is moved into the hook because the hook outlives this call.
    SetFormEditTestHook([act = std::move(act)](TFormEdit* f) {
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        act(f);
        // A click on Ok or Cancel in the action may have closed the dialog already; only one still
        // open is ended here, so its own result is not replaced.
        if (f->isVisible())
            f->done(2);
    });
}

void ClickIn(TFormEdit* f, const char* name)
{
    ClickElement(f->page(), f->page()->image, QString::fromLatin1(name));
}

class EditorWindowTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        SetFormEditTestHook(nullptr);
        MainWindowTest::TearDown();
    }

    // Names profile `index` and gives it a program through the profile manager.
    void SetProfile(int index, const QString& name, const QString& program)
    {
        AnswerEditor([&](TFormEdit* f) {
            // Element names count from 1 and indexes from 0, so index 2 clicks Profile3. The
            // profile is chosen before the fields are filled, so that the name and path go to it.
            ClickIn(f, QStringLiteral("Profile%1").arg(index + 1).toLatin1().constData());
            f->NameEdit()->setText(name);
            f->PathEdit()->setText(program);
            ClickIn(f, "Ok"); // the click commits both fields
        });
        ASSERT_TRUE(Click("Profile Management"));
    }
};

TEST_F(EditorWindowTest, ProfileManagerRenamesAndTheMenuFollows)
{
    Start();
    SetProfile(2, "Race & Win", "/opt/race/bin/race");
    EXPECT_EQ(keyboard().selectedProfile, 2);
    EXPECT_EQ(keyboard().Profiles().records[2].profileName.Text(), "Race & Win");
    EXPECT_EQ(QString::fromUtf16(keyboard().executablePaths[2].data()), "/opt/race/bin/race");
    EXPECT_EQ(Caption(page(), "Profile Select"), "Race & Win");
    // Qt menus take a single ampersand as the mark of a shortcut letter, so the action's text has
    // to double it.
    EXPECT_EQ(form->Tray().ProfileMenu()->actions().at(2)->text(), "Race && Win"); // shown as typed
    EXPECT_EQ(form->Tray().ProfileMenu()->actions().at(0)->text(), "PROFILE1");
}

TEST_F(EditorWindowTest, MatchingIsOnTheWholePathInAnyCase)
{
    Start();
    QTemporaryDir programs;
    const QString real = programs.path() + "/Game.bin";
    // Creates an empty file, closed again at the end of the statement; the link needs a real
    // target to resolve to.
    QFile(real).open(QIODevice::WriteOnly);
    const QString link = programs.path() + "/game-link";
    ASSERT_TRUE(QFile::link(real, link));

    // The two stored paths differ from each other and from the looked-up path only in case, so
    // both profiles must be found.
    SetProfile(1, "Two", "/opt/Shared/Tool");
    SetProfile(3, "Four", "/OPT/shared/tool");
    SetProfile(4, "Five", link);
    const struct {
        QString executable;
        std::vector<int> profiles;
    } cases[] = {
        {"/opt/shared/tool", {1, 3}},  // two profiles on one program, in order
        {"/opt/shared/tool2", {}},     // whole path only
        {"/opt/shared", {}},
        {real, {4}},                   // a stored link matches its target
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable.toStdString());
        std::vector<int> found;
        for (const ProfileSwitch& s : ProfileSwitchesFor(c.executable)) {
            EXPECT_EQ(s.device, 0);
            found.push_back(s.profile);
        }
        EXPECT_EQ(found, c.profiles);
    }
    // The last switch wins.
    for (const ProfileSwitch& s : ProfileSwitchesFor("/opt/shared/tool"))
        form->Switching().Switch(s.device, s.profile);
    EXPECT_EQ(keyboard().selectedProfile, 3);
    // Out-of-range requests change nothing.
    form->Switching().Switch(0, 5);
    form->Switching().Switch(7, 1);
    EXPECT_EQ(keyboard().selectedProfile, 3);
}

TEST_F(EditorWindowTest, NothingMatchesWithoutAnAttachedDevice)
{
    Start();
    SetProfile(2, "Three", "/opt/three");
    // Shows that the path does match while the keyboard is attached, so the empty list further
    // down can only come from its removal.
    ASSERT_EQ(ProfileSwitchesFor("/opt/three").size(), 1u);
    controller().Unplug(&emulator());
    // Called directly, so the test need not wait for the removal to be noticed.
    form->HidCtrlDeviceChange();
    EXPECT_TRUE(ProfileSwitchesFor("/opt/three").empty());
    EXPECT_FALSE(form->Switching().Watcher()->IsWatching());
}

TEST_F(EditorWindowTest, StartingAStoredProgramSelectsItsProfileAndEndingItDoesNot)
{
    Start();
    QTemporaryDir programs;
    const QString program = programs.path() + "/RaceGame";
    // A copy under its own temporary path, so that no other sleep process on the machine can match
    // the stored program.
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    // The name RaceGame mixes cases, so the upper-case form differs from the path and the
    // lower-case one is stored: finding the running program then depends on ignoring case.
    SetProfile(2, "Race", program.toUpper() == program ? program : program.toLower());
    // Editing profile 2 left it selected. Going back to 0 makes a later change to 2 the watcher's
    // doing.
    form->View().SelectProfileOn(0, -1);
    ASSERT_TRUE(form->Switching().Watcher()->IsWatching());

    QProcess game;
    game.start(program, {"5"});
    ASSERT_TRUE(game.waitForStarted());
    // Scans at once instead of waiting for the watcher's own interval.
    form->Switching().Watcher()->ScanProcesses();
    EXPECT_TRUE(PumpUntil([this] { return keyboard().selectedProfile == 2; }, std::chrono::seconds(2)));
    // Moves away from the program's profile while it still runs, so that a switch caused by its
    // end would show as a return to 2.
    form->View().SelectProfileOn(1, -1);
    game.kill();
    game.waitForFinished();
    form->Switching().Watcher()->ScanProcesses();
    QApplication::processEvents();
    EXPECT_EQ(keyboard().selectedProfile, 1);
}

// Started as a user would, with no window and no help from the test: the
// watcher finds it by itself while it runs, within its scan interval.
TEST_F(EditorWindowTest, AWindowlessProgramOrScriptRunningThreeSecondsSwitchesByItself)
{
    Start();
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    const QString program = programs.path() + "/RaceGame";
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    const QString script = programs.path() + "/race.sh";
    {
        // The block closes the file before the script is started: its text is then written out,
        // and Linux refuses to execute a file that is open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nsleep 3\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    struct Case {
        const char* what;
        QString stored;
        QString run;
        QStringList arguments;
    };
    const std::vector<Case> cases = {
        {"a program", program, program, {"3"}},
        {"a script", script, script, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetProfile(3, "Race", c.stored);
        form->View().SelectProfileOn(0, -1);
        // Applied as well as selected, because the wait below looks at activeProfile. Otherwise
        // the second case could find it still at 3 from the first and pass at once.
        form->Actions().ApplyChanges();
        ASSERT_TRUE(form->Switching().Watcher()->IsLooking());
        QProcess game;
        game.start(c.run, c.arguments);
        ASSERT_TRUE(game.waitForStarted());
        // The limit of 2.5 seconds is below the 3 seconds the program sleeps, so a switch that
        // comes only after its end fails the test.
        EXPECT_TRUE(PumpUntil([this] { return keyboard().activeProfile == 3; }, std::chrono::milliseconds(2500)))
            << "the profile did not follow while the program ran";
        EXPECT_EQ(keyboard().selectedProfile, 3);
        game.kill();
        game.waitForFinished();
    }
}

TEST_F(EditorWindowTest, NothingIsLookedAtWhileNoProfileNamesAProgram)
{
    Start();
    TForegroundWatcher* watcher = form->Switching().Watcher();
    ASSERT_TRUE(watcher->IsWatching());
    // Watching and looking are separate states: the watcher is switched on, yet has nothing to
    // look for until a profile names a program.
    EXPECT_FALSE(watcher->IsLooking());
    SetProfile(1, "Tool", "/opt/tool");
    EXPECT_TRUE(watcher->IsLooking());
    form->SetUiEnabled(false);
    EXPECT_FALSE(watcher->IsLooking());
    form->SetUiEnabled(true);
    EXPECT_TRUE(watcher->IsLooking());
    // Clearing the only stored path must stop the looking again, not just leave it without a
    // match.
    SetProfile(1, "Tool", "");
    EXPECT_FALSE(watcher->IsLooking());
}

TEST_F(EditorWindowTest, SwitchingWaitsWhileADialogIsOpen)
{
    Start();
    TForegroundWatcher* watcher = form->Switching().Watcher();
    ASSERT_TRUE(watcher->IsWatching());
    // The expectation runs inside the open dialog; the one after the click sees the state once the
    // dialog has closed.
    AnswerEditor([watcher](TFormEdit*) { EXPECT_FALSE(watcher->IsWatching()); });
    ASSERT_TRUE(Click("Profile Management"));
    EXPECT_TRUE(watcher->IsWatching());
    form->SetUiEnabled(false);
    EXPECT_FALSE(watcher->IsWatching());
    form->SetUiEnabled(true);
    EXPECT_TRUE(watcher->IsWatching());
}

TEST_F(EditorWindowTest, LightSyncSaveIsStoredAndSurvivesARestart)
{
    Start();
    const QString file = configDir + kLightSyncFileName;
    ASSERT_TRUE(QFile::exists(file)); // defaults written at start
    // The file's bytes before any dialog, kept for comparison after Cancel.
    const QByteArray defaults = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    AnswerEditor([](TFormEdit* f) {
        // A real change is made before Cancel, so an unchanged file shows that the choice was
        // dropped.
        f->ChooseEffect(kSyncLightTrails);
        ClickIn(f, "Cancel");
    });
    ASSERT_TRUE(Click("Light Sync"));
    QFile unchanged(file);
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), defaults);

    AnswerEditor([](TFormEdit* f) {
        f->ChooseEffect(kSyncLightTrails);
        ClickIn(f, "UserDef1");
        ClickIn(f, "Ok");
    });
    ASSERT_TRUE(Click("Light Sync"));
    EXPECT_EQ(form->LightSync().Stored().effect, kSyncLightTrails);
    EXPECT_EQ(form->LightSync().Stored().colour, 0x0000FFu); // user colour 1, red

    // The old window is destroyed first, because Start constructs the new one before assigning it
    // to form. The temporary folder stays the same, so the second window can only get the values
    // from the stored file.
    form.reset();
    Start();
    EXPECT_EQ(form->LightSync().Stored().effect, kSyncLightTrails);
    EXPECT_EQ(form->LightSync().Stored().colour, 0x0000FFu);
}

} // namespace
