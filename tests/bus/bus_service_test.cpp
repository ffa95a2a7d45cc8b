// The session bus interface against a private bus: properties, methods,
// refusals as D-Bus errors, PropertiesChanged from every path, and the screen
// lock turning the lights off.
#include "bus/BusFixture.h"
#include "app/TrayMenus.h"
#include "keyboard/ClassDevice5172.h"
#include "sim/EmulatorProtocol.h"
#include "util/IniFile.h"
#include "util/VersionText.h"

#include <QAction>
#include <QTest>

using namespace apptest;
using namespace bustest;

namespace {
// Records the PropertiesChanged signals of the interface the desktop hears.
class PropertiesListener : public QObject {
    Q_OBJECT
public:
    // The empty service name leaves the sender open, so path, interface and signal name alone
    // select what is heard. The slot is matched by its text signature: the parameter types of
    // OnChanged must stay as written in SLOT, or nothing is delivered.
    explicit PropertiesListener(QDBusConnection& bus)
    {
        bus.connect(QString(), QString::fromLatin1(TBusService::kObjectPath),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                    SLOT(OnChanged(QString, QVariantMap, QStringList)));
    }
    // In order of arrival, oldest first; Latest depends on that order.
    std::vector<QVariantMap> changes;
    // The value of `name` in the latest signal that carried it.
    QVariant Latest(const QString& name) const
    {
        // Walks back from the newest signal, because a signal need not carry every property. After
        // {ActiveProfile: 3} and then {LightsOn: false}, asking for ActiveProfile passes over the
        // second and returns 3.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (it->contains(name))
                return it->value(name);
        // An invalid variant means the property was in no signal so far. Waits can test isValid(),
        // and toUInt() on it gives 0, which is no profile number since the bus counts from 1.
        return {};
    }

public slots:
    void OnChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // All interfaces of an object share this one signal, and the first argument says whose
        // properties changed. The list of merely invalidated names is dropped, so a property
        // announced only there never shows up in Latest.
        if (interface == QString::fromLatin1(TBusService::kInterface))
            changes.push_back(changed);
    }
};


// The tests append a short name such as BadProfile and compare the whole D-Bus error name.
const QString kError = QStringLiteral("com.talvenor.vx70lum.Error.");

// The brightness the keyboard shows now and the one it stores.
int ShownBrightness(const KeyboardEmulator& emulator) { return emulator.EffectiveSettings()[emu::kBrightness]; }
// Reads the emulator's memory directly, so it can differ from ShownBrightness: during a preview
// with the lights off the shown value is 0 while this one stays as it was.
int StoredBrightness(const KeyboardEmulator& emulator)
{
    return emulator.Memory()[size_t(emu::kSettingsAddress + emu::kBrightness)];
}

// Brightness bytes of the settings the program sent since traffic entry `from`.
std::vector<int> SentBrightness(const KeyboardEmulator& emulator, size_t from)
{
    // The result has one entry per matching write, in sending order, so comparing it with {0} also
    // proves that there was no second write.
    std::vector<int> sent;
    const auto& traffic = emulator.Traffic();
    for (size_t i = from; i < traffic.size(); ++i) {
        const TrafficEntry& e = traffic[i];
        // The settings begin at byte 4 of the data, which puts the brightness at 4 + kBrightness.
        // The size is tested before that byte is read, and writes with a nonzero byte 1 or 2 are
        // left out. The cast to uint8_t keeps values above 127 from turning negative where char is
        // signed.
        if (e.kind == TrafficEntry::Kind::Out && e.Command() == emu::kWriteSettingsMemory && e.data.size() > 4 + emu::kBrightness
            && e.data[1] == 0 && e.data[2] == 0)
            sent.push_back(uint8_t(e.data[4 + emu::kBrightness]));
    }
    return sent;
}

// Clicks a tray menu item where it is drawn, with the menu open as the tray opens it.
void ClickTrayItem(QMenu* menu, QAction* item)
{
    // popup() returns at once, unlike exec(), so the test keeps control and can click while the
    // menu is open.
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(PumpUntil([menu] { return menu->isVisible(); }, std::chrono::seconds(3)));
    // The geometry is in the menu's own coordinates, which is what the QTest mouse functions
    // expect. It is taken once the menu is visible and therefore laid out.
    const QPoint at = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    PumpUntil([menu] { return !menu->isVisible(); }, std::chrono::seconds(3));
}

void EmitScreenSaverActive(QDBusConnection& bus, const QString& interface, bool active)
{
    // The object path is made from the interface name: org.gnome.ScreenSaver becomes
    // /org/gnome/ScreenSaver. The replacement works on a copy because replace() changes the string
    // in place.
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/") + QString(interface).replace(u'.', u'/'),
                                                     interface, QStringLiteral("ActiveChanged"));
    signal << active;
    ASSERT_TRUE(bus.send(signal));
}
} // namespace

TEST_F(BusTest, PropertiesShowTheKeyboard)
{
    Start();
    ASSERT_TRUE(PumpUntil([this] { return keyboard().ready; }, std::chrono::seconds(3)));
    const QVariantMap properties = Properties();
    EXPECT_EQ(properties.value("Connected"), QVariant(true));
    EXPECT_EQ(properties.value("ActiveProfile").toUInt(), uint(keyboard().activeProfile + 1));
    // toUInt() would also convert a signed number, so the type is checked separately to hold the
    // property to the D-Bus type u.
    EXPECT_EQ(properties.value("ActiveProfile").metaType(), QMetaType::fromType<uint>());
    EXPECT_EQ(properties.value("ProfileNames").toStringList(),
              QStringList({"PROFILE1", "PROFILE2", "PROFILE3", "PROFILE4", "PROFILE5"}));
    EXPECT_EQ(properties.value("FirmwareVersion").toString(), FormatVersion(uint16_t(keyboard().firmwareVersion)));
    // Without this, the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(properties.value("FirmwareVersion").toString().isEmpty());
    EXPECT_EQ(properties.value("LightsOn"), QVariant(true));

    // The introspection names every member with its documented name.
    const QDBusMessage xml = Call("Introspect", {}, "org.freedesktop.DBus.Introspectable");
    ASSERT_EQ(xml.type(), QDBusMessage::ReplyMessage);
    const QString text = xml.arguments().value(0).toString();
    for (const char* member : {"name=\"ActivateProfile\"", "name=\"NextProfile\"", "name=\"PreviousProfile\"",
                               "name=\"SetLights\"", "name=\"ShowWindow\"", "name=\"ActiveProfile\" type=\"u\"",
                               "name=\"ProfileNames\" type=\"as\"", "name=\"LightsOn\" type=\"b\""})
        EXPECT_TRUE(text.contains(QLatin1String(member))) << member;
}

TEST_F(BusTest, MethodsActOnTheKeyboardAndTheWindowShowsIt)
{
    Start();
    ASSERT_TRUE(PumpUntil([this] { return keyboard().ready; }, std::chrono::seconds(3)));
    // The steps build on each other, each starting from the profile the one before left active.
    // They cover both ends: next from 5 wraps to 1, and previous from 1 wraps to 5.
    struct Step {
        const char* method;
        QVariantList args;
        int activeAfter; // 1-based
    } steps[] = {
        {"ActivateProfile", {3u}, 3}, {"NextProfile", {}, 4}, {"NextProfile", {}, 5},
        {"NextProfile", {}, 1},       {"PreviousProfile", {}, 5}, {"ActivateProfile", {1u}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.method);
        const QDBusMessage reply = Call(step.method, step.args);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // Checked as soon as the reply is in, with no further wait: the switch has to be complete
        // before the method answers.
        EXPECT_EQ(keyboard().activeProfile, step.activeAfter - 1);
        EXPECT_EQ(Caption(page(), "Profile Select"), QString("PROFILE%1").arg(step.activeAfter));
        // On the keyboard: the profile's settings are what it stores.
        const auto& settings = keyboard().Profiles().records[size_t(step.activeAfter - 1)].deviceSettings;
        // Compares the whole settings block byte by byte, so a single field left over from the
        // previous profile fails the step.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(emulator().Memory().data()), int(sizeof settings.settings)),
                  QByteArray(reinterpret_cast<const char*>(&settings.settings), int(sizeof settings.settings)));
        Settle();
        EXPECT_EQ(Properties().value("ActiveProfile").toUInt(), uint(step.activeAfter));
    }

    const int stored = StoredBrightness(emulator());
    // With a stored brightness of 0, lights on and lights off could not be told apart below.
    ASSERT_GT(stored, 0);
    const size_t from = emulator().Traffic().size();
    ASSERT_EQ(Call("SetLights", {false}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(emulator().InPreview());
    EXPECT_EQ(ShownBrightness(emulator()), 0);
    EXPECT_EQ(StoredBrightness(emulator()), stored);
    // Turning the lights off is exactly one settings write with brightness 0, sent as a preview,
    // so the stored value above is untouched.
    EXPECT_EQ(SentBrightness(emulator(), from), std::vector<int>{0});
    EXPECT_EQ(Properties().value("LightsOn"), QVariant(false));
    ASSERT_EQ(Call("SetLights", {true}).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(emulator().InPreview());
    EXPECT_EQ(ShownBrightness(emulator()), stored);
    // The last step of the table activated profile 1, so record 0 is the one a dark preview could
    // have overwritten.
    EXPECT_EQ(keyboard().Profiles().records[0].deviceSettings.settings.brightness, stored);

    form->hide();
    ASSERT_EQ(Call("ShowWindow").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(BusTest, RefusedCallsAreErrorsThatChangeNothing)
{
    Start();
    ASSERT_TRUE(PumpUntil([this] { return keyboard().ready; }, std::chrono::seconds(3)));
    const int activeBefore = keyboard().activeProfile;
    // arrange brings about the state that causes the refusal and undo takes it back. Either may be
    // empty and is then skipped.
    struct Case {
        const char* what;
        const char* method;
        QVariantList args;
        const char* error;
        std::function<void()> arrange;
        std::function<void()> undo;
    } cases[] = {
        {"profile 0", "ActivateProfile", {0u}, "BadProfile", {}, {}},
        {"profile 6", "ActivateProfile", {6u}, "BadProfile", {}, {}},
        {"update running", "NextProfile", {}, "UpdateRunning",
         [this] { SetFirmwareUpdateRunning(true, &keyboard()); }, [] { SetFirmwareUpdateRunning(false, nullptr); }},
        {"no keyboard", "ActivateProfile", {2u}, "NoKeyboard",
         [this] {
             controller().Unplug(&emulator());
             PumpUntil([this] { return !keyboard().IsConnected(); }, std::chrono::seconds(3));
         },
         [this] {
             controller().PlugIn(&emulator());
             // Waits for both conditions, so the next case starts with a keyboard that is usable
             // again and not just plugged in.
             PumpUntil([this] { return keyboard().ready && keyboard().IsConnected(); }, std::chrono::seconds(3));
         }},
        {"no keyboard, lights", "SetLights", {false}, "NoKeyboard",
         [this] {
             controller().Unplug(&emulator());
             PumpUntil([this] { return !keyboard().IsConnected(); }, std::chrono::seconds(3));
         },
         [this] {
             controller().PlugIn(&emulator());
             PumpUntil([this] { return keyboard().ready && keyboard().IsConnected(); }, std::chrono::seconds(3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.arrange)
            c.arrange();
        // Taken after arrange, so whatever plugging or unplugging sends is not counted against the
        // refused call.
        const size_t from = emulator().Traffic().size();
        const QDBusMessage reply = Call(c.method, c.args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), kError + c.error);
        EXPECT_FALSE(reply.errorMessage().isEmpty());
        EXPECT_EQ(keyboard().activeProfile, activeBefore);
        EXPECT_EQ(CountCommands(from, emu::kWriteSettingsMemory), 0);
        if (c.undo)
            c.undo();
        // Read after undo, when the keyboard is back: a refused SetLights(false) must not take
        // effect late either.
        EXPECT_EQ(Properties().value("LightsOn"), QVariant(true));
    }

    // A real dialog open: the call arrives while the message box runs.
    QDBusMessage duringDialog;
    // The hook runs inside ShowMessageBox, and Call pumps events there, so the service answers
    // while the box is still open. The reply is kept in a variable outside the hook to be checked
    // afterwards.
    SetMessageBoxTestHook([&](TFormHint* box) {
        duringDialog = Call("ActivateProfile", {4u});
        // Closes the box so that ShowMessageBox returns to the test.
        box->done(MESSAGE_CANCEL);
    });
    ShowMessageBox(kMessageHintSkin, "a question", QString(), QString());
    // The hook refers to local variables of this test and must not outlive it.
    SetMessageBoxTestHook(nullptr);
    EXPECT_EQ(duringDialog.errorName(), kError + "DialogOpen");
    EXPECT_EQ(keyboard().activeProfile, activeBefore);
}

TEST_F(BusTest, PropertiesChangedFollowsTheWindowTheProgramAndTheKeyboard)
{
    Start();
    ASSERT_TRUE(PumpUntil([this] { return keyboard().ready; }, std::chrono::seconds(3)));
    // Lets the changes from starting up pass before the listener exists. Otherwise the first wait
    // for ActiveProfile could end on one of them.
    Settle();
    PropertiesListener heard(*client);

    // The window: the profile menu, then Apply.
    ChooseInNextMenu(2);
    ASSERT_TRUE(Click("Profile Select"));
    ASSERT_TRUE(Click("Apply"));
    ASSERT_TRUE(PumpUntil([&] { return heard.Latest("ActiveProfile").isValid(); }, std::chrono::seconds(3)));
    // The menu choice 2 counts from 0, and the bus counts from 1, hence 3.
    EXPECT_EQ(heard.Latest("ActiveProfile").toUInt(), 3u);

    // Switching by the program in front.
    form->Switching().Switch(0, 4);
    // Waits for the value itself, since the 3 from the step before is still the latest valid one.
    // Index 4 is profile 5 on the bus.
    ASSERT_TRUE(PumpUntil([&] { return heard.Latest("ActiveProfile").toUInt() == 5u; }, std::chrono::seconds(3)));

    // The keyboard: unplugged and back.
    controller().Unplug(&emulator());
    ASSERT_TRUE(PumpUntil([&] { return heard.Latest("Connected") == QVariant(false); }, std::chrono::seconds(3)));
    EXPECT_EQ(heard.Latest("FirmwareVersion").toString(), QString());
    controller().PlugIn(&emulator());
    ASSERT_TRUE(PumpUntil([&] { return heard.Latest("Connected") == QVariant(true); }, std::chrono::seconds(3)));
    // Checked without a wait of its own: the version must be announced no later than Connected, in
    // the same signal or an earlier one.
    EXPECT_FALSE(heard.Latest("FirmwareVersion").toString().isEmpty());
}

TEST_F(BusTest, ScreenLockTurnsTheLightsOffOnlyWhenTheTrayItemIsOn)
{
    Start();
    ASSERT_TRUE(PumpUntil([this] { return keyboard().ready; }, std::chrono::seconds(3)));
    QAction* item = form->Tray().LightsOffWhenLockedItem();
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isChecked()); // off by default
    const int stored = StoredBrightness(emulator());
    ASSERT_GT(stored, 0);

    // A stand-in screen saver of each kind owns its name and announces the lock.
    for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
        SCOPED_TRACE(interface);
        ASSERT_TRUE(client->registerService(interface));
        // The first round leaves the item on, so the second has to switch it off before it can
        // show that a lock then does nothing.
        if (item->isChecked())
            ClickTrayItem(form->Tray().TrayMenu(), item);
        ASSERT_FALSE(item->isChecked());
        EmitScreenSaverActive(*client, interface, true);
        // That nothing happens cannot be waited for as a condition, so the test gives the signal a
        // fixed time and then looks.
        Settle();
        EXPECT_EQ(ShownBrightness(emulator()), stored) << "the item is off";
        EmitScreenSaverActive(*client, interface, false);
        Settle();

        ClickTrayItem(form->Tray().TrayMenu(), item);
        ASSERT_TRUE(item->isChecked());
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(ReadIniNumber(configDir + "config_main.ini", "Setting", "LightsOffWhenLocked", -1, false), 1);
        const size_t from = emulator().Traffic().size();
        EmitScreenSaverActive(*client, interface, true);
        ASSERT_TRUE(PumpUntil([this] { return ShownBrightness(emulator()) == 0; }, std::chrono::seconds(3)));
        EXPECT_EQ(SentBrightness(emulator(), from), std::vector<int>{0});
        EXPECT_EQ(StoredBrightness(emulator()), stored);
        EXPECT_TRUE(PumpUntil([this] { return form->Tray().LightsOffItem()->isChecked(); }, std::chrono::seconds(3)));
        EmitScreenSaverActive(*client, interface, false);
        ASSERT_TRUE(PumpUntil([this, stored] { return ShownBrightness(emulator()) == stored; }, std::chrono::seconds(3)));
        // The profile kept its own brightness through the dark preview.
        EXPECT_EQ(keyboard().Profiles().records[size_t(keyboard().activeProfile)].deviceSettings.settings.brightness, stored);
        ASSERT_TRUE(client->unregisterService(interface));
    }
    // The second round also ended with the item on, so this click turns it off and must store 0.
    ClickTrayItem(form->Tray().TrayMenu(), item);
    EXPECT_EQ(ReadIniNumber(configDir + "config_main.ini", "Setting", "LightsOffWhenLocked", -1, false), 0);
}

TEST_F(BusTest, TrayItemsActivateProfilesAndTurnTheLightsOff)
{
    Start();
    ASSERT_TRUE(PumpUntil([this] { return keyboard().ready; }, std::chrono::seconds(3)));
    Settle();
    const QList<QAction*> profiles = form->Tray().ProfileItems();
    ASSERT_EQ(profiles.size(), 5);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(profiles[j]->text(), QString("PROFILE%1").arg(j + 1));
    EXPECT_TRUE(profiles[keyboard().activeProfile]->isChecked());

    ClickTrayItem(form->Tray().TrayMenu(), profiles[1]);
    EXPECT_EQ(keyboard().activeProfile, 1);
    // The profile has changed by the time the click returns, but the mark may follow later and is
    // waited for.
    ASSERT_TRUE(PumpUntil([&] { return profiles[1]->isChecked(); }, std::chrono::seconds(3)));
    EXPECT_EQ(Caption(page(), "Profile Select"), "PROFILE2");

    const int stored = StoredBrightness(emulator());
    QAction* lightsOff = form->Tray().LightsOffItem();
    ClickTrayItem(form->Tray().TrayMenu(), lightsOff);
    EXPECT_EQ(ShownBrightness(emulator()), 0);
    EXPECT_EQ(StoredBrightness(emulator()), stored);
    // The second click has to start from a checked item, so the mark is waited for first.
    ASSERT_TRUE(PumpUntil([&] { return lightsOff->isChecked(); }, std::chrono::seconds(3)));
    ClickTrayItem(form->Tray().TrayMenu(), lightsOff);
    EXPECT_EQ(ShownBrightness(emulator()), stored);
    ASSERT_TRUE(PumpUntil([&] { return !lightsOff->isChecked(); }, std::chrono::seconds(3)));

    // Refused (an update runs): the click changes nothing and its mark goes back.
    SetFirmwareUpdateRunning(true, &keyboard());
    ClickTrayItem(form->Tray().TrayMenu(), profiles[3]);
    SetFirmwareUpdateRunning(false, nullptr);
    EXPECT_EQ(keyboard().activeProfile, 1);
    // A checkable QAction changes its own mark on a click before any handler runs, so after a
    // refusal the mark has to be put back on the active profile.
    EXPECT_TRUE(profiles[1]->isChecked());
    EXPECT_FALSE(profiles[3]->isChecked());
}

#include "bus_service_test.moc"
