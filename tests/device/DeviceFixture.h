/*
 * Gives each test a device already attached to an emulated keyboard. SetUp installs the
 * controller, routes its input data to the device, plugs the keyboard in and refreshes the
 * attachment, in that order. It then empties the traffic log, so Outputs() returns only what was
 * sent after attaching.
 */
#pragma once
// A device object of the keyboard's interface, attached to an emulated
// keyboard through the simulated HID controller.
#include "device/ClassDevice.h"
#include "support/StubDevice.h"
#include "device/DeviceMatch.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"
#include "util/ProcessState.h"

#include <gtest/gtest.h>

inline constexpr VendorInterface kKeyboardInterface{0x062A, 0x8519, 0xFF19, 0xFF19, 64, 8};

class TestDevice : public StubDevice {
public:
    TestDevice()
        : StubDevice(0x062A, 0x8519)
    {
    }
    int attachedCalls = 0;
    int detachedCalls = 0;

    void OnAttached() override { ++attachedCalls; ready = true; }
    void OnDetached() override { ++detachedCalls; }
    // Accepts report 8 with exactly 63 bytes and returns false for other input.
    bool OnInputReport(int reportId, const uint8_t*, int size) override { return reportId == 8 && size == 63; }
    bool MatchHidDevice(THidDevice& device) override { return MatchesVendorInterface(device, kKeyboardInterface); }
    QString GetDisplayName() override { return QStringLiteral("Test"); }
    uint16_t MinFirmwareVersion() override { return 0x0100; }
    uint16_t MaxFirmwareVersion() override { return 0x0199; }
};

class AttachedKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHidCtrl(&controller);
        QObject::connect(&controller, &THidController::DeviceData,
                         [this](THidDevice* hid, uint8_t id, const QByteArray& data) {
                             device.HandleInputReport(hid, id, static_cast<int>(data.size()),
                                                      reinterpret_cast<const uint8_t*>(data.constData()));
                         });
        controller.PlugIn(&keyboard);
        ASSERT_EQ(device.RefreshAttachment(), 1);
        ASSERT_TRUE(device.IsConnected());
        keyboard.ClearTrafficLog();
    }
    // The controller is a member of the fixture, so the global pointer to it is cleared before it
    // is destroyed.
    void TearDown() override { SetHidCtrl(nullptr); }

    std::vector<TrafficEntry> Outputs() const
    {
        std::vector<TrafficEntry> result;
        for (const TrafficEntry& entry : keyboard.Traffic())
            if (entry.kind == TrafficEntry::Kind::Out)
                result.push_back(entry);
        return result;
    }

    // Members are destroyed in reverse order: the device goes first and the controller last, after
    // both objects that were connected through it.
    SimHidController controller;
    KeyboardEmulator keyboard;
    TestDevice device;
};
