// Problems around the program are told once: a keyboard this user may not
// open, a data file that could not be saved.
#include "MainWindowFixture.h"
#include "app/DesktopNotices.h"
#include "texts/DesktopTexts.h"
#include "macro/MacroStore.h"
#include "util/FileIo.h"
#include "util/EventWait.h"

#include <QFile>

namespace {
using namespace apptest;

class DesktopNoticesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ResetDesktopNotices();
        SetMessageBoxTestHook([this](TFormHint* box) {
            const TSkinButton* title = FindButton(box->page(), "Caption Title");
            titles << (title ? title->caption : QString());
            box->done(MESSAGE_CONFIRM);
        });
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        ResetDesktopNotices();
    }
    QStringList titles;
};

TEST_F(DesktopNoticesTest, KeyboardWithoutPermissionIsToldOnce)
{
    StartOptions options = Simulated();
    options.hide = true;
    Start(options);
    SimDeviceDescription locked = SimHidController::DescriptionOf(emulator());
    locked.accessDenied = true;
    controller().Unplug(&emulator());
    ASSERT_TRUE(PumpUntil([this] { return !keyboard().IsConnected(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(titles.isEmpty()); // nothing locked yet: a keyboard leaving is no access problem

    THidDevice* device = controller().PlugInDescription(locked);
    ASSERT_TRUE(PumpUntil([this] { return !titles.isEmpty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(titles, QStringList{GetDesktopText(DesktopText::AccessTitle)});
    EXPECT_FALSE(keyboard().IsConnected());

    controller().Enumerate();
    WaitPumping(300);
    EXPECT_EQ(titles.size(), 1);
    controller().UnplugDevice(device);
}

TEST_F(DesktopNoticesTest, FailedDataFileSaveIsToldOnceAndOnlyForTheDataFolder)
{
    StartOptions options = Simulated();
    options.hide = true;
    Start(options);
    EXPECT_FALSE(WriteFileAtomic(dir.path() + "/elsewhere/x.bin", QByteArray("x")));
    WaitPumping(100);
    EXPECT_TRUE(titles.isEmpty()); // an export elsewhere reports its own failure

    EXPECT_FALSE(WriteFileAtomic(configDir + "missing/a.bin", QByteArray("a")));
    EXPECT_FALSE(WriteFileAtomic(configDir + "missing/b.bin", QByteArray("b")));
    ASSERT_TRUE(PumpUntil([this] { return !titles.isEmpty(); }, std::chrono::seconds(3)));
    WaitPumping(100);
    EXPECT_EQ(titles, QStringList{GetDesktopText(DesktopText::DataFolderTitle)});
}

// A macro library found damaged while the program runs (the macro manager
// opening) is told then, naming the copy that keeps it, not at the next start.
TEST_F(DesktopNoticesTest, ADamagedMacroLibraryIsToldWhenTheMacroManagerReadsIt)
{
    QStringList notes;
    SetMessageBoxTestHook([&](TFormHint* box) {
        const TSkinButton* note = FindButton(box->page(), "Caption Message1");
        notes << (note ? note->caption : QString());
        box->done(MESSAGE_CONFIRM);
    });
    StartOptions options = Simulated();
    options.hide = true;
    Start(options);
    WaitPumping(200);
    notes.clear();
    QFile library(MacroStore::LibraryPath());
    ASSERT_TRUE(library.open(QIODevice::WriteOnly | QIODevice::Truncate));
    library.write(QByteArray(30004, '\x11'));
    library.close();

    GetMacroStore().Load(true); // what the macro manager does as it opens
    ASSERT_TRUE(PumpUntil([&] { return !notes.isEmpty(); }, std::chrono::seconds(3)));
    EXPECT_EQ(notes, QStringList{QStringLiteral("macro.qam.damaged")});
    EXPECT_EQ(GetMacroStore().Count(), 0);
}

} // namespace
