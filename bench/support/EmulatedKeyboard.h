#pragma once
// The keyboard device object wired to an emulated keyboard through the
// simulated HID controller, in a private data folder. Plugging in is left to
// the bench, which may time it.
#include "keyboard/ClassDevice5172.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"
#include "util/ProcessState.h"

#include <QTemporaryDir>

struct EmulatedKeyboard {
    EmulatedKeyboard()
    {
        SetProgramFolders(config.path() + "/", config.path() + "/", config.path() + "/");
        SetHidCtrl(&controller);
        keyboard.SetKeepTrafficInMemory(false);
        QObject::connect(&controller, &THidController::DeviceData,
                         [this](THidDevice* hid, uint8_t id, const QByteArray& data) {
                             device.HandleInputReport(hid, id, int(data.size()),
                                                      reinterpret_cast<const uint8_t*>(data.constData()));
                         });
    }
    ~EmulatedKeyboard() { SetHidCtrl(nullptr); }

    QTemporaryDir config;
    SimHidController controller;
    KeyboardEmulator keyboard;
    TClassDevice5172 device;
};
