#pragma once
// A stand-in for the kernel's hidraw nodes and udev's device table, so the
// real hidapi-hidraw backend runs against emulated keyboards in a test.
// This test binary defines open, close, ioctl and the udev calls hidapi and
// the backend use; every call that is not about a fake node goes on to the
// C library. A fake node is one end of a packet socket pair: hidapi polls,
// reads and writes it as it would a hidraw node, and the other end feeds the
// emulator. Feature reports and the descriptor go through ioctl.
#include "sim/KeyboardEmulator.h"

#include <QTemporaryDir>

class FakeHidrawTable {
public:
    FakeHidrawTable();
    ~FakeHidrawTable();

    // The keyboard appears as /dev/hidraw-fake<n> with a sysfs folder holding
    // its report descriptor, and every udev monitor is told.
    void PlugIn(KeyboardEmulator* emulator);
    // Every open node of the keyboard hangs up, the node disappears, and the
    // monitors are told.
    void Unplug(KeyboardEmulator* emulator);
    // Nodes of the keyboard open now (hidapi's handle and passing opens).
    int OpenCount(const KeyboardEmulator* emulator) const;

private:
    QTemporaryDir sysfs_;
};
