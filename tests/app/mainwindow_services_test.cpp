// Services of the main window: nested disabling, the control pools, placing a
// control over a skin element, the progress sink and the profile exchange.
#include "MainWindowFixture.h"
#include "skin/SkinKinds.h"
#include "texts/TextId.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace apptest;

// Takes services from the main window and checks their effect on Qt widgets, on the skin page and
// on the keyboard's records. A test calls Start() before anything else, because form, page() and
// keyboard() are used from then on. The pools fill a pointer variable that the caller passes in,
// and such a control is then handed on, as the path edit is to the firmware run. A hook answers
// message boxes, which would otherwise wait for a user.
TEST_F(MainWindowTest, NestedDisablingRestoresEveryControlAsItWas)
{
    Start();
    QLineEdit* already = nullptr;
    ASSERT_TRUE(form->Pools().CreateEdit(already, false, nullptr, {}, {}, 10));
    already->setEnabled(false);
    QWidget* image = form->MainImage();
    ASSERT_TRUE(image->isEnabled());

    // The depth has to stay at 0 and not drop to -1, or the next disable would merely bring it
    // back to 0.
    form->SetUiEnabled(true); // without a disable: nothing changes
    EXPECT_EQ(form->UiLock().Depth(), 0);
    EXPECT_TRUE(image->isEnabled());

    // Depth runs 1, 2, then 1 and 0 with the two enables below; the image comes back on at the
    // step to 0.
    form->SetUiEnabled(false);
    form->SetUiEnabled(false);
    EXPECT_FALSE(image->isEnabled());
    form->SetUiEnabled(true);
    EXPECT_FALSE(image->isEnabled()); // still one disable open
    EXPECT_EQ(form->UiLock().Depth(), 1);
    form->SetUiEnabled(true);
    EXPECT_TRUE(image->isEnabled());
    EXPECT_FALSE(already->isEnabled()); // was disabled before: stays so
    EXPECT_TRUE(form->UiLock().IsEnabled());
    form->SetUiEnabled(true);
    EXPECT_EQ(form->UiLock().Depth(), 0);
}

TEST_F(MainWindowTest, PoolsStopAt256Controls)
{
    Start();
    std::vector<QTimer*> timers(TControlPools::kPoolLimit + 1, nullptr);
    int ticks = 0;
    for (int i = 0; i < TControlPools::kPoolLimit; ++i)
        ASSERT_TRUE(form->Pools().CreateTimer(timers[size_t(i)], 1000, nullptr, [&ticks](QTimer*) { ++ticks; }, false)) << i;
    EXPECT_FALSE(form->Pools().CreateTimer(timers.back(), 1000, nullptr, {}, false));
    EXPECT_EQ(timers.back(), nullptr);
    // A taken slot answers true and keeps its control.
    QTimer* first = timers[0];
    // This request brings an empty handler and true as its last argument, yet the timer in the
    // slot stays stopped. The tick awaited below can come only from the lambda given at the first
    // creation.
    EXPECT_TRUE(form->Pools().CreateTimer(timers[0], 5, nullptr, {}, true));
    EXPECT_EQ(timers[0], first);
    EXPECT_FALSE(first->isActive());
    first->start(1);
    EXPECT_TRUE(PumpUntil([&ticks] { return ticks > 0; }, std::chrono::seconds(1)));

    // The 256 timers still exist, and 256 edits fit as well: the limit counts per kind of control,
    // not over both together.
    std::vector<QLineEdit*> edits(TControlPools::kPoolLimit + 1, nullptr);
    for (int i = 0; i < TControlPools::kPoolLimit; ++i)
        ASSERT_TRUE(form->Pools().CreateEdit(edits[size_t(i)], false, nullptr, {}, {}, 0));
    EXPECT_FALSE(form->Pools().CreateEdit(edits.back(), false, nullptr, {}, {}, 0));
    EXPECT_FALSE(edits[0]->isVisible());
}

TEST_F(MainWindowTest, DigitEditLetsOnlyDigitsThroughAndReportsChanges)
{
    Start();
    QLineEdit* edit = nullptr;
    QStringList changes;
    QString keys;
    ASSERT_TRUE(form->Pools().CreateDigitEdit(edit, false, nullptr, [&changes](QLineEdit* e) { changes << e->text(); },
                                      [&keys](QLineEdit*, QChar c) { keys += c; }, 3));
    ASSERT_TRUE(form->Pools().PlaceControlOnElement(page(), "Profile Select", edit, true, 0x80000000, 0x80000000));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(IsButtonEnabled(page(), "Profile Select")); // the control takes the element's clicks
    // The events have key code 0 and carry the character as text. Traced: 1 is kept, a is dropped,
    // 2 gives 12, - is dropped, 3 gives 123, and 4 would be the fourth character. The key handler
    // still hears of all six.
    for (QChar c : QStringLiteral("1a2-34")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), "123"); // letters and '-' swallowed, at most three characters
    EXPECT_EQ(keys, "1a2-34");
    EXPECT_EQ(changes.last(), "123");

    form->Pools().HideOverlayControls();
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(form->Pools().PlaceControlOnElement(page(), "No Such Element", edit, false, 0, 0));
    EXPECT_FALSE(edit->isVisible());
}

TEST_F(MainWindowTest, ProgressSinkDrivesTheMainPageElements)
{
    Start();
    TSkin* main = page();
    form->Updates().SinkSetValue(5); // no sink: nothing
    form->Updates().SetProgressSink(main, "Update FW State Caption", "Update FW ProgressBar");
    form->Updates().SinkSetRange(0, 200, 50);
    const TSkinButton* bar = FindButton(main, "Update FW ProgressBar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->progressMax, 200);
    EXPECT_EQ(bar->progressValue, 50);
    form->Updates().SinkComplete();
    EXPECT_EQ(bar->progressValue, 200);
    form->Updates().SinkShowText(TextId::FirmwareUpdated);
    EXPECT_EQ(Caption(main, "Update FW State Caption"), "Firmware update is successful.");
    form->Updates().ClearProgressSink();
    form->Updates().SinkSetValue(10);
    EXPECT_EQ(bar->progressValue, 200);
}

TEST_F(MainWindowTest, UpdateToolShowsThePendingCount)
{
    Start();
    form->Services().SetPendingUpdateCount(2);
    EXPECT_EQ(Caption(page(), "Update Tool"), "2");
    EXPECT_TRUE(IsButtonEnabled(page(), "Update Tool"));
    EXPECT_TRUE(FindButton(page(), "Update Tool")->hintText.startsWith(u"Version update"));
    form->Services().SetPendingUpdateCount(0);
    EXPECT_EQ(Caption(page(), "Update Tool"), "");
    // The emulated keyboard's firmware is older than the built-in image.
    EXPECT_TRUE(IsButtonEnabled(page(), "Update Button"));
}

TEST_F(MainWindowTest, ProfileExchangeCarriesNamesAndPathsBothWays)
{
    Start();
    // With -1 the block holds the keyboard's values afterwards and the selected profile is
    // returned; with 1, further down, the block is read back into the keyboard.
    EXPECT_EQ(form->Exchange().RunProfileManager(-1), keyboard().selectedProfile);
    ProfileExchangeBlock& block = form->Exchange().Block();
    EXPECT_EQ(block.selected, keyboard().selectedProfile);
    const char16_t* path = nullptr;
    const char16_t* name = keyboard().GetProfileName(1, path);
    ASSERT_TRUE(name);
    EXPECT_EQ(std::memcmp(block.names[1], name, sizeof block.names[1]), 0);

    // Only the first two units are written: the zero ends the text in front of whatever is left of
    // the old name.
    block.names[3][0] = u'X';
    block.names[3][1] = 0;
    block.paths[3][0] = u'/';
    block.paths[3][1] = 0;
    block.selected = 3;
    EXPECT_EQ(form->Exchange().RunProfileManager(1), 3);
    EXPECT_EQ(keyboard().selectedProfile, 3);
    EXPECT_EQ(keyboard().Profiles().records[3].profileName.At(0), u'X');
    EXPECT_EQ(keyboard().Profiles().records[3].programPath.At(0), u'/');
    EXPECT_EQ(Caption(page(), "Profile Select"), "X"); // the profile's new name
}

TEST_F(MainWindowTest, DeviceActionIsPostedOnlyForDevicesOfTheTable)
{
    Start();
    // Collects wParam and lParam of the device-action messages on their way to the form. It
    // returns false, so the form still receives them, and it casts after the type check because
    // other events pass through here as well.
    struct Watcher : QObject {
        std::vector<std::pair<uintptr_t, intptr_t>> seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == TWindowMessageEvent::eventType()) {
                auto* m = static_cast<TWindowMessageEvent*>(e);
                if (m->message() == WM_DEVICE_ACTION)
                    seen.emplace_back(m->wParam(), m->lParam());
            }
            return false;
        }
    } watcher;
    form->installEventFilter(&watcher);
    form->DeviceActions().Report(0x85, &keyboard());
    form->DeviceActions().Report(0x85, nullptr); // not a device of the table
    // The message is posted, so it is seen once the event loop runs; by then both reports have
    // been made, and a single entry means that the null device posted nothing.
    QApplication::processEvents();
    form->removeEventFilter(&watcher);
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].first, 0x85u);
    EXPECT_EQ(watcher.seen[0].second, TDeviceActions::WindowHandle());
}

TEST_F(MainWindowTest, FirmwareUpdateWithoutAFileDoesNothingAndABadFileIsAnError)
{
    Start();
    QLineEdit* path = nullptr;
    ASSERT_TRUE(form->Pools().CreateEdit(path, false, nullptr, {}, {}, 0));
    QStringList messages;
    SetMessageBoxTestHook([&messages](TFormHint* box) {
        messages << FindButton(box->page(), "Caption Message")->caption;
        box->done(MESSAGE_CONFIRM);
    });
    EXPECT_EQ(form->Updates().RunFile(&keyboard(), path, nullptr, true, false, QString(), {}, {}), -1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(path->isEnabled());

    // No such file is created. Its path still ends up in the edit, and the result is 1 with a
    // message, against -1 and silence when no file is given.
    const QString file = dir.filePath("not-a-firmware-name.hex");
    EXPECT_EQ(form->Updates().RunFile(&keyboard(), path, nullptr, true, false, file, {}, {}), 1);
    EXPECT_EQ(messages, QStringList{"Firmware file error!"});
    EXPECT_EQ(path->text(), file);
    EXPECT_FALSE(IsFirmwareUpdateRunning());
    EXPECT_EQ(form->Updates().Run(nullptr, path, nullptr, true, true, {}, {}), -1);
}
