// The update window over the main window and the emulated keyboard: the list
// of pending updates, the progress page and the three ways an update runs,
// HEX files made by a standard tool, and closing it from outside.
#include "MainWindowFixture.h"
#include "app/FileDialog.h"
#include "app/UpdateWindowLink.h"
#include "dialogs/FormEdit.h"
#include "keyboard/BuiltinFirmware.h"
#include "keyboard/FirmwareImage.h"
#include "skin/SkinKinds.h"
#include "update/FormUpdate.h"
#include "util/FileIo.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>

#include <set>

namespace {

using namespace apptest;
using namespace std::chrono_literals;

// Runs firmware updates from the update window against the emulated keyboard and checks the
// window, the traffic and the resulting version. A test calls StartLinked(), then hands its steps
// to WithUpdateWindow(), which clicks an opener and runs them inside the modal loop. With an
// update pending, Update Tool opens the list; with none it opens the progress page for a local
// file. Update Button opens the progress page and offers the built-in image. Message boxes are
// answered by hooks, which have to be set before the step that asks.
const QString kRowOne = QStringLiteral("VX70LUM(VX70LUM F/W file, V: 1.05)");

class UpdateWindowTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        SetFormEditTestHook(nullptr);
        TFormUpdate::SetTestHook(nullptr);
        MainWindowTest::TearDown();
    }

    // The main window linked to the update window, as start-up links them;
    // `version` is the firmware the emulated keyboard runs.
    void StartLinked(uint16_t version = 0)
    {
        // Linking happens inside Start(). Version 0 keeps the emulator's own, older firmware, so
        // one update is pending; with 0x0105, which is version 1.05, nothing is.
        Start(Simulated(), [version](TForm1& f) {
            LinkUpdateWindow(f, *FormUpdate());
            if (version)
                f.SimulatedKeyboard()->SetVersion(version);
        });
        ASSERT_TRUE(PumpUntil([this] { return keyboard().IsConnected(); }, 5s));
    }

    // Clicks a main-page element that opens the update window, runs `inside`
    // in its modal loop and returns once the window has closed again.
    void WithUpdateWindow(const char* opener, const std::function<void(TFormUpdate*)>& inside)
    {
        bool ran = false;
        TFormUpdate::SetTestHook([&](TFormUpdate* window) {
            ran = true;
            // A failed ASSERT in inside() leaves that function alone, not this hook, so the wait
            // below still runs and closes the window.
            inside(window);
            // A window that stays open would hold the test forever.
            if (!PumpUntil([window] { return !window->isVisible(); }, 10s)) {
                ADD_FAILURE() << "the update window did not close";
                window->done(TFormUpdate::kResultCancel);
            }
        });
        ASSERT_TRUE(Click(opener));
        TFormUpdate::SetTestHook(nullptr);
        EXPECT_TRUE(ran) << opener << " opened no update window";
        EXPECT_FALSE(FormUpdate()->isVisible());
    }

    static bool ClickList(TFormUpdate* window, const char* name)
    {
        QApplication::setActiveWindow(window);
        return ClickElement(window->ListPage(), window->ListPage()->image, QString::fromLatin1(name));
    }
    static bool ClickProgress(TFormUpdate* window, const char* name)
    {
        QApplication::setActiveWindow(window);
        return ClickElement(window->ProgressPage(), window->ProgressPage()->image, QString::fromLatin1(name));
    }
    static bool Visible(TSkin* page, const char* name)
    {
        const TSkinButton* button = FindButton(page, QString::fromLatin1(name));
        return button && button->visible;
    }

    // Counts the feature reports with ID 5 or 6 from a given traffic entry on. Callers note
    // Traffic().size() before a step and pass it in: 0 afterwards means that the step sent the
    // loader nothing.
    int LoaderReports(size_t from = 0) const
    {
        int count = 0;
        const auto& traffic = emulator().Traffic();
        for (size_t i = from; i < traffic.size(); ++i)
            count += traffic[i].kind == TrafficEntry::Kind::SetFeature &&
                     (traffic[i].reportId == 5 || traffic[i].reportId == 6);
        return count;
    }

    // Every distinct value the progress bar shows while `run` runs.
    static std::set<int> BarValuesDuring(TSkin* page, const std::function<void()>& run)
    {
        std::set<int> values;
        // The sampler fires only while run() lets the event loop work, every 2 ms at best, so
        // short-lived values can be missed and the result is a lower bound. It is destroyed before
        // the set it writes to.
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (const TSkinButton* bar = FindButton(page, QStringLiteral("ProgressBar")))
                values.insert(bar->progressValue);
        });
        sampler.start(2);
        run();
        return values;
    }
};

TEST_F(UpdateWindowTest, OnePendingKeyboardIsListedOffUntilChosenAndUpdatesFromTheList)
{
    StartLinked();
    EXPECT_EQ(Caption(page(), "Update Tool"), "1");
    // The summary starts with one line break and the hint has another in front, which makes a
    // blank line before the row.
    EXPECT_TRUE(FindButton(page(), "Update Tool")->hintText.endsWith("\n\n" + kRowOne));
    EXPECT_EQ(FormUpdate()->UpdateSummaryText(), '\n' + kRowOne);

    std::set<int> barValues;
    QStringList statesSeen;
    WithUpdateWindow("Update Tool", [&](TFormUpdate* w) {
        TSkin* list = w->ListPage();
        ASSERT_FALSE(w->ProgressPageShown());
        // Rows count from 0 and elements from 1, so row 0 is DeviceSel1; -1 marks a row without a
        // device.
        EXPECT_EQ(w->RowDevice(0), 1);
        EXPECT_EQ(w->RowDevice(1), -1);
        EXPECT_EQ(Caption(list, "DeviceSel1"), kRowOne);
        EXPECT_TRUE(Visible(list, "DeviceSel1"));
        EXPECT_FALSE(Visible(list, "DeviceSel2"));
        // A pending device starts unchosen, which keeps Update off until the user picks it.
        EXPECT_FALSE(IsButtonOn(list, "DeviceSel1"));
        EXPECT_FALSE(IsButtonEnabled(list, "Update"));
        EXPECT_TRUE(Visible(list, "Download"));
        EXPECT_FALSE(IsButtonEnabled(list, "Download"));

        // The box toggles the device's choice, and "Update" follows it.
        ASSERT_TRUE(ClickList(w, "DeviceSel1"));
        EXPECT_TRUE(IsButtonOn(list, "DeviceSel1"));
        EXPECT_FALSE(keyboard().skipFirmwareUpdate);
        EXPECT_TRUE(IsButtonEnabled(list, "Update"));
        ASSERT_TRUE(ClickList(w, "DeviceSel1"));
        EXPECT_TRUE(keyboard().skipFirmwareUpdate);
        EXPECT_FALSE(IsButtonEnabled(list, "Update"));
        // Third click: chosen, skipped, and now chosen again, as the run below needs it.
        ASSERT_TRUE(ClickList(w, "DeviceSel1"));

        TSkin* progress = w->ProgressPage();
        // The restart request comes in the middle of the run and gives a chance to read the state
        // caption before the success text replaces it. The list also shows that there was a single
        // restart.
        QObject::connect(&emulator(), &KeyboardEmulator::RestartRequested, [&] {
            statesSeen << Caption(progress, "Caption State");
        });
        // The click returns when the run is over, so the results are read right after it without a
        // wait.
        barValues = BarValuesDuring(progress, [&] { ASSERT_TRUE(ClickList(w, "Update")); });
        EXPECT_TRUE(w->ProgressPageShown());
        EXPECT_EQ(Caption(progress, "Caption Download FileName"), kRowOne);
        EXPECT_EQ(Caption(progress, "Caption State"), "Firmware update is successful.");
        const TSkinButton* bar = FindButton(progress, "ProgressBar");
        EXPECT_EQ(bar->progressValue, bar->progressMax);
        EXPECT_TRUE(IsButtonEnabled(progress, "Close"));
        EXPECT_FALSE(IsButtonEnabled(progress, "Borwse"));
        ASSERT_TRUE(ClickProgress(w, "Close"));
    });
    EXPECT_EQ(statesSeen, QStringList{"Device reboot…"});
    EXPECT_GE(barValues.size(), 4u) << "the bar moves during the write and the verify";
    EXPECT_EQ(keyboard().firmwareVersion, 0x0105);
    EXPECT_FALSE(keyboard().firmwareUpdatePending);
    EXPECT_TRUE(Caption(page(), "SW/FW Version").endsWith("FW: 1.05"));
    EXPECT_EQ(Caption(page(), "Update Tool"), "");
}

TEST_F(UpdateWindowTest, UpdateButtonAsksFirstDecliningClosesAndAGoAheadStaysOpenWhenDone)
{
    StartLinked();
    ASSERT_TRUE(IsButtonEnabled(page(), "Update Button"));
    const size_t before = emulator().Traffic().size();
    SetMessageBoxTestHook([](TFormHint* box) { box->done(MESSAGE_CANCEL); });
    WithUpdateWindow("Update Button", [&](TFormUpdate* w) {
        EXPECT_TRUE(w->ProgressPageShown());
        EXPECT_TRUE(w->LocalFileMode());
        EXPECT_FALSE(IsButtonEnabled(w->ProgressPage(), "Borwse"));
        // The window waits for the offered run; declining it closes the window.
    });
    EXPECT_EQ(LoaderReports(before), 0);

    QStringList asked;
    SetMessageBoxTestHook([&asked](TFormHint* box) {
        asked << FindButton(box->page(), "Caption Message")->caption;
        box->done(MESSAGE_CONFIRM);
    });
    WithUpdateWindow("Update Button", [&](TFormUpdate* w) {
        TSkin* progress = w->ProgressPage();
        // No click starts this run: the confirmed question does. The success text may come before
        // Close is enabled, so the two are awaited one after the other.
        ASSERT_TRUE(PumpUntil([&] { return Caption(progress, "Caption State") == "Firmware update is successful."; }, 20s));
        ASSERT_TRUE(PumpUntil([&] { return IsButtonEnabled(progress, "Close"); }, 5s));
        EXPECT_TRUE(w->isVisible()) << "a finished run stays on screen";
        EXPECT_EQ(Caption(progress, "Caption Download FileName"), "VX70LUM(V: 1.05)");
        EXPECT_FALSE(IsButtonEnabled(progress, "Borwse"));
        ASSERT_TRUE(ClickProgress(w, "Close"));
    });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith("\n\n(FW: 1.05)"));
    EXPECT_EQ(keyboard().firmwareVersion, 0x0105);
}

TEST_F(UpdateWindowTest, AfterAnUpdateByUpdateButtonTheBadgeGoesAndUpdateToolOffersAFile)
{
    StartLinked();
    ASSERT_EQ(Caption(page(), "Update Tool"), "1");
    SetMessageBoxTestHook([](TFormHint* box) { box->done(MESSAGE_CONFIRM); });
    WithUpdateWindow("Update Button", [&](TFormUpdate* w) {
        TSkin* progress = w->ProgressPage();
        ASSERT_TRUE(PumpUntil([&] { return Caption(progress, "Caption State") == "Firmware update is successful."; }, 20s));
        ASSERT_TRUE(PumpUntil([&] { return IsButtonEnabled(progress, "Close"); }, 5s));
        // The keyboard came back during the run: the main window counts it again at once.
        EXPECT_EQ(Caption(page(), "Update Tool"), "");
        EXPECT_FALSE(FindButton(page(), "Update Tool")->hintText.contains(kRowOne));
        ASSERT_TRUE(ClickProgress(w, "Close"));
    });
    EXPECT_EQ(keyboard().firmwareVersion, 0x0105);
    EXPECT_EQ(Caption(page(), "Update Tool"), "");
    EXPECT_FALSE(IsButtonEnabled(page(), "Update Button"));

    bool offeredAFile = false;
    WithUpdateWindow("Update Tool", [&](TFormUpdate* w) {
        offeredAFile = w->ProgressPageShown() && w->LocalFileMode() && IsButtonEnabled(w->ProgressPage(), "Borwse");
        ASSERT_TRUE(ClickProgress(w, "Close"));
    });
    EXPECT_TRUE(offeredAFile) << "nothing is pending, so the file page opens";
}

// The name of profile 1 as its file holds it.
QString StoredProfileName(int profile)
{
    const std::optional<QByteArray> bytes = ReadWholeFile(ProfileFileName(profile));
    // Only a file of exactly one record may be read through the cast; a missing or shorter one
    // gives a marker that matches none of the names compared.
    if (!bytes || bytes->size() != qsizetype(sizeof(ProfileRecord)))
        return QStringLiteral("<unreadable>");
    return reinterpret_cast<const ProfileRecord*>(bytes->constData())->profileName.Text();
}

TEST_F(UpdateWindowTest, UnappliedEditsAreAppliedDiscardedOrKeepTheUpdateFromStarting)
{
    struct Case {
        const char* what;
        // The first question is whether to apply the edits; when that is declined, the second asks
        // whether to go on without them. Discard is therefore CANCEL, then CONFIRM, and two
        // CANCELs stop the update.
        std::vector<int> answers; // to the questions, in turn
        bool updates;
        // The stored and the shown name differ in the cancel case alone: the edit stays in memory
        // while the file keeps the old name.
        QString storedName; // of profile 1 after the run
        QString shownName;
    };
    const QString renamed = QStringLiteral("Renamed");
    const QString original = QStringLiteral("PROFILE1");
    const std::vector<Case> cases = {
        {"apply", {MESSAGE_CONFIRM}, true, renamed, renamed},
        {"discard", {MESSAGE_CANCEL, MESSAGE_CONFIRM}, true, original, original},
        {"cancel", {MESSAGE_CANCEL, MESSAGE_CANCEL}, false, original, renamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The form goes before its folder is emptied, so it cannot write there afterwards, and the
        // next case starts with the default names again.
        form.reset();
        QDir(configDir).removeRecursively();
        StartLinked();
        ASSERT_EQ(keyboard().activeProfile, 0);
        // The user renames the active profile and does not apply it.
        SetFormEditTestHook([&](TFormEdit* f) {
            QApplication::setActiveWindow(f);
            // The profile is picked first so that the name edit belongs to it; Ok then takes the
            // new name over and closes the dialog.
            ClickElement(f->page(), f->page()->image, QStringLiteral("Profile1"));
            f->NameEdit()->setText(renamed);
            ClickElement(f->page(), f->page()->image, QStringLiteral("Ok"));
        });
        ASSERT_TRUE(Click("Profile Management"));
        // Memory has the new name and the file the old one: this difference is the unapplied edit
        // that the questions are about.
        ASSERT_EQ(keyboard().Profiles().records[0].profileName.Text(), renamed);
        ASSERT_EQ(StoredProfileName(0), original);

        QStringList asked;
        size_t answered = 0;
        // Set after the rename, so that asked holds the update's questions alone. A question
        // beyond the prepared answers gets CANCEL, which keeps the test from hanging, and then
        // shows in the count.
        SetMessageBoxTestHook([&](TFormHint* box) {
            asked << FindButton(box->page(), "Caption Message")->caption;
            box->done(answered < c.answers.size() ? c.answers[answered++] : MESSAGE_CANCEL);
        });
        const size_t before = emulator().Traffic().size();
        WithUpdateWindow("Update Tool", [&](TFormUpdate* w) {
            ASSERT_TRUE(ClickList(w, "DeviceSel1"));
            ASSERT_TRUE(ClickList(w, "Update"));
            // Close works even when the update was called off, since the progress page is up in
            // all three cases.
            ASSERT_TRUE(ClickProgress(w, "Close"));
        });
        SetMessageBoxTestHook(nullptr);
        ASSERT_FALSE(asked.isEmpty()) << "nothing was asked";
        EXPECT_TRUE(asked[0].startsWith("Some changes have not been applied yet."));
        EXPECT_EQ(asked.size(), qsizetype(c.answers.size()));
        EXPECT_EQ(LoaderReports(before) > 0, c.updates);
        EXPECT_EQ(keyboard().firmwareVersion == 0x0105, c.updates);
        EXPECT_EQ(StoredProfileName(0), c.storedName);
        EXPECT_EQ(keyboard().Profiles().records[0].profileName.Text(), c.shownName);
        EXPECT_EQ(Caption(page(), "Profile Select"), c.shownName);
    }
}

TEST_F(UpdateWindowTest, WithNothingUnappliedTheUpdateAsksNothing)
{
    StartLinked();
    QStringList asked;
    SetMessageBoxTestHook([&](TFormHint* box) {
        asked << FindButton(box->page(), "Caption Message")->caption;
        box->done(MESSAGE_CANCEL);
    });
    WithUpdateWindow("Update Tool", [&](TFormUpdate* w) {
        ASSERT_TRUE(ClickList(w, "DeviceSel1"));
        ASSERT_TRUE(ClickList(w, "Update"));
        ASSERT_TRUE(ClickProgress(w, "Close"));
    });
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_EQ(keyboard().firmwareVersion, 0x0105);
}

// The built-in image turned into Intel HEX by objcopy, at address 0 like the image.
class ObjcopyFirmwareTest : public UpdateWindowTest {
protected:
    // Makes two files: good, converted from the built image, and changed, with one digit altered.
    // A skip or a failed ASSERT in here keeps the test body from running, so the body can rely on
    // both paths.
    void SetUp() override
    {
        UpdateWindowTest::SetUp();
        const QString objcopy = QStringLiteral(VX_OBJCOPY);
        const QDir images(QStringLiteral(VX_BIN_DIR) + "/firmware");
        const QStringList bins = images.entryList({"*.bin"});
        if (objcopy.isEmpty() || bins.size() != 1)
            GTEST_SKIP() << "objcopy or the built image is missing";
        const QString name = QString::fromLatin1(kBuiltinFirmwareName);
        ASSERT_EQ(bins[0].chopped(4) + ".hex", name);
        good = dir.filePath(name);
        QProcess tool;
        tool.start(objcopy, {"-I", "binary", "-O", "ihex", images.filePath(bins[0]), good});
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
            GTEST_SKIP() << "objcopy did not run: " << tool.readAllStandardError().toStdString();
        // The same file with one data byte of the application changed (0x8100: "10 8100 00 ...").
        QByteArray text = ReadWholeFile(good).value_or(QByteArray());
        // The record starts with a colon, the length 10, the address 8100 and the type 00, nine
        // characters in all, so the data begin at offset 9 and offset 10 is the low digit of the
        // first byte.
        const qsizetype line = text.indexOf(":10810000");
        ASSERT_GT(line, 0);
        char& digit = text[line + 10];
        // The new digit is valid hex again, but the checksum at the end of the record stays as it
        // was and no longer fits.
        digit = digit == '0' ? '1' : '0';
        QDir().mkpath(dir.filePath("changed"));
        // A folder of its own lets the changed file keep the same name, so a refusal comes from
        // its content.
        changed = dir.filePath("changed/" + name);
        ASSERT_TRUE(WriteFileAtomic(changed, text));
    }

    // Answers the next file dialog with `path`, checking what it offers.
    static void ChooseInNextFileDialog(const QString& path)
    {
        // The path is copied because the dialog opens after this function has returned, and the
        // hook takes itself out so that it serves a single dialog.
        SetFileDialogTestHook([path](QFileDialog& dialog) {
            SetFileDialogTestHook(nullptr);
            EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            dialog.selectFile(path);
            return true;
        });
    }

    QString good;
    QString changed;
};

TEST_F(ObjcopyFirmwareTest, AFileMadeByObjcopyUpdatesAndOneChangedByteIsRefused)
{
    StartLinked(0x0105); // nothing pending: "Update Tool" offers a file
    QStringList messages;
    SetMessageBoxTestHook([&messages](TFormHint* box) {
        messages << FindButton(box->page(), "Caption Message")->caption;
        box->done(MESSAGE_CONFIRM);
    });
    size_t before = 0;
    WithUpdateWindow("Update Tool", [&](TFormUpdate* w) {
        TSkin* progress = w->ProgressPage();
        ASSERT_TRUE(w->LocalFileMode());
        ASSERT_TRUE(IsButtonEnabled(progress, "Borwse"));

        before = emulator().Traffic().size();
        ChooseInNextFileDialog(changed);
        ASSERT_TRUE(ClickProgress(w, "Borwse"));
        EXPECT_EQ(messages, QStringList{"Firmware file error!"});
        EXPECT_EQ(LoaderReports(before), 0) << "nothing is sent for a refused file";
        EXPECT_EQ(Caption(progress, "Caption State"), "");
        EXPECT_EQ(w->PathEdit()->text(), changed);

        messages.clear();
        // Counted from here, so the total checked at the end belongs to the good file's run; a
        // refused file sends nothing.
        before = emulator().Traffic().size();
        ChooseInNextFileDialog(good);
        ASSERT_TRUE(ClickProgress(w, "Borwse"));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].endsWith("(FW: 1.05)"));
        EXPECT_EQ(Caption(progress, "Caption State"), "Firmware update is successful.");
        EXPECT_TRUE(IsButtonEnabled(progress, "Borwse"));

        // Then a refused file clears the last run's success from the page.
        ChooseInNextFileDialog(changed);
        ASSERT_TRUE(ClickProgress(w, "Borwse"));
        EXPECT_EQ(Caption(progress, "Caption State"), "");
        ASSERT_TRUE(ClickProgress(w, "Close"));
    });
    EXPECT_GT(LoaderReports(before), 400);
    // The comparison covers 0x8000 up to the end of the built-in image; the range below is left
    // out.
    const auto& flash = emulator().Loader().Flash();
    EXPECT_TRUE(std::equal(flash.begin() + 0x8000, flash.begin() + kBuiltinFirmwareLength,
                           kBuiltinFirmwareImage + 0x8000));
}

TEST_F(UpdateWindowTest, ClosingTheOtherWindowsClosesItButOnlyAfterARunHasEnded)
{
    StartLinked();
    // With no run going on, the request closes the window; the helper fails the test if it stays
    // open for ten seconds.
    WithUpdateWindow("Update Tool", [&](TFormUpdate*) { form->CloseWindows(false); });

    bool stillOpenMidRun = false;
    bool asked = false;
    WithUpdateWindow("Update Tool", [&](TFormUpdate* w) {
        ASSERT_TRUE(ClickList(w, "DeviceSel1"));
        // The restart request marks a point inside the run. The close request made there has to
        // wait: the window is still visible right after it and closes by itself once the run has
        // ended.
        QObject::connect(&emulator(), &KeyboardEmulator::RestartRequested, w, [&] {
            asked = true;
            form->CloseWindows(false);
            stillOpenMidRun = w->isVisible();
        });
        ASSERT_TRUE(ClickList(w, "Update"));
        // No "Close" click here: the window must close by itself after the run.
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stillOpenMidRun);
    EXPECT_EQ(keyboard().firmwareVersion, 0x0105) << "the run was not cut short";
}

} // namespace
