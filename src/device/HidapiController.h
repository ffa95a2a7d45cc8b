#pragma once
// The real HID backend: hidapi (hidraw) for enumeration and I/O, a libudev
// monitor on the hidraw subsystem for arrival and removal, capabilities from
// the node's report descriptor, one read thread per checked-out device.
#include "device/HidController.h"

struct udev;
struct udev_monitor;
class QSocketNotifier;

class HidapiController : public THidController {
    Q_OBJECT
public:
    explicit HidapiController(QObject* parent = nullptr);
    ~HidapiController() override;

    void Enumerate() override;

private:
    void OnUdevEvent();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    bool hidapiReady_ = false;
};
