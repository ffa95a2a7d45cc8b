#pragma once
// Device actions: a macro key's program launch or typed text, which a device
// posts to the main window as a private window message and the main window
// runs once the event loop is free.
#include <cstdint>

class QWidget;
class TClassDevice;

class TDeviceActions {
public:
    // Messages go to `window`, which hands them back to Run.
    explicit TDeviceActions(QWidget* window) : window_(window) {}

    // wParam = device index << 8 | action.
    void Post(int wParam);
    // The same for a device of the table; nothing for another.
    void Report(int action, TClassDevice* device);
    // A posted WM_DEVICE_ACTION: lParam must be this process's handle.
    void Run(uintptr_t wParam, intptr_t lParam);
    // The value WM_DEVICE_ACTION carries in lParam: fixed for the process's life.
    static intptr_t WindowHandle();

private:
    QWidget* window_;
};
