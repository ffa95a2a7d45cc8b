// The real hidapi-hidraw backend and udev monitor against an emulated
// keyboard behind fake hidraw nodes: attach, commands and their replies,
// feature reports, unplug and replug all go through the backend's own code.
#include "FakeHidraw.h"

#include "device/HidapiController.h"
#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "keyboard/device5172_fixture.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class HidrawBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = dir.path() + '/';
        SetProgramFolders(root, root + "skins/", root + "config/");
        controller = std::make_unique<HidapiController>();
        SetHidCtrl(controller.get());
        QObject::connect(controller.get(), &THidController::DeviceData,
                         [this](THidDevice* from, uint8_t id, const QByteArray& data) {
                             if (device)
                                 device->HandleInputReport(from, id, int(data.size()),
                                                           reinterpret_cast<const uint8_t*>(data.constData()));
                         });
        QObject::connect(controller.get(), &THidController::DeviceChange, [this] { ++deviceChanges; });
        device = std::make_unique<TClassDevice5172>();
        device->Profiles().LoadProfiles(-1);
        device->SetWindowSide(&window);
    }
    void TearDown() override
    {
        device.reset();
        SetHidCtrl(nullptr);
        controller.reset();
    }

    // Runs action and waits for the device change it causes (the udev
    // monitor's notice arrives through the event loop).
    bool ChangesDevices(const std::function<void()>& action)
    {
        const int before = deviceChanges;
        action();
        return PumpUntil([&] { return deviceChanges > before; }, 3s);
    }

    QTemporaryDir dir;
    KeyboardEmulator emulator; // outlives the table, which unhooks it
    FakeHidrawTable table;
    std::unique_ptr<HidapiController> controller;
    RecordingWindowSide window;
    std::unique_ptr<TClassDevice5172> device;
    int deviceChanges = 0;
};

} // namespace

TEST_F(HidrawBackend, AttachCommandsFeaturesUnplugAndReplug)
{
    ASSERT_TRUE(ChangesDevices([&] { controller->Enumerate(); }));
    EXPECT_EQ(device->RefreshAttachment(), 0); // nothing plugged in yet

    ASSERT_TRUE(ChangesDevices([&] { table.PlugIn(&emulator); }));
    ASSERT_EQ(device->RefreshAttachment(), 1);
    ASSERT_TRUE(device->IsConnected());
    EXPECT_TRUE(device->layoutValid); // the layout came as feature reports
    EXPECT_GE(table.OpenCount(&emulator), 1);

    // A command and its reply: the reply travels back through the read thread.
    const int before = emulator.TransferCount();
    EXPECT_TRUE(device->Command(kbd::kGetSettings));
    EXPECT_GT(emulator.TransferCount(), before);
    // Writes in chunks and a feature read.
    device->Profiles().records[0].deviceSettings.settings.brightness = 1;
    device->ApplyProfile(true, true);
    EXPECT_EQ(emulator.Memory()[2], 1);
    EXPECT_TRUE(device->ReadLayout());
    EXPECT_TRUE(device->ReadBack());

    ASSERT_TRUE(ChangesDevices([&] { table.Unplug(&emulator); }));
    EXPECT_EQ(device->RefreshAttachment(), -1);
    EXPECT_FALSE(device->IsConnected());
    EXPECT_FALSE(device->Command(kbd::kGetSettings));
    PumpUntil([&] { return table.OpenCount(&emulator) == 0; }, 2s);
    EXPECT_EQ(table.OpenCount(&emulator), 0); // the backend closed its handle

    ASSERT_TRUE(ChangesDevices([&] { table.PlugIn(&emulator); }));
    ASSERT_EQ(device->RefreshAttachment(), 1);
    EXPECT_TRUE(device->Command(kbd::kGetSettings));
    device->Profiles().records[0].deviceSettings.settings.brightness = 4;
    device->ApplyProfile(true, true);
    EXPECT_EQ(emulator.Memory()[2], 4);
    EXPECT_TRUE(emulator.StoredSumsValid());
}
