/*
 * Owns the device objects and lends them out. A backend adds devices and marks removed ones, a
 * caller borrows one through CheckOutByCallback and returns it through CheckIn, and an object is
 * erased once it is both unplugged and not checked out. Input reports take another path:
 * PostInputReport queues them with the device's serial number, and DeliverInputReport looks that
 * number up again before it raises DeviceData.
 */
#include "device/HidController.h"

#include <QMetaObject>
#include <algorithm>

THidController::THidController(QObject* parent)
    : QObject(parent)
{
}

THidController::~THidController()
{
    for (auto& device : devices_)
        if (device->checkedOut_)
            device->Close();
}

std::vector<THidDevice*> THidController::Devices() const
{
    std::vector<THidDevice*> result;
    for (const auto& device : devices_)
        result.push_back(device.get());
    return result;
}

bool THidController::CheckOutByCallback(THidDevice*& device, const std::function<bool(THidDevice&)>& match)
{
    device = nullptr;
    // Copy: a match function may pump events that change the list.
    for (THidDevice* candidate : Devices()) {
        // Owns compares addresses only, so it must come before any access to candidate, which may
        // have been destroyed during an earlier match.
        if (!Owns(candidate) || !candidate->pluggedIn_ || candidate->checkedOut_ || !match(*candidate))
            continue;
        // Asked again because match itself may have led to the removal of this device.
        if (!Owns(candidate) || !candidate->Open())
            continue;
        candidate->checkedOut_ = true;
        device = candidate;
        return true;
    }
    return false;
}

void THidController::CheckIn(THidDevice*& device)
{
    if (!device)
        return;
    THidDevice* released = device;
    device = nullptr;
    if (!Owns(released))
        return;
    if (released->checkedOut_)
        released->Close();
    released->checkedOut_ = false;
    if (!released->pluggedIn_)
        std::erase_if(devices_, [released](const auto& d) { return d.get() == released; });
}

THidDevice* THidController::AddDevice(std::unique_ptr<THidDevice> device)
{
    device->serial_ = nextSerial_++;
    devices_.push_back(std::move(device));
    return devices_.back().get();
}

void THidController::MarkUnplugged(THidDevice* device)
{
    if (!Owns(device))
        return;
    device->pluggedIn_ = false;
    if (!device->checkedOut_)
        std::erase_if(devices_, [device](const auto& d) { return d.get() == device; });
}

bool THidController::Owns(const THidDevice* device) const
{
    return std::any_of(devices_.begin(), devices_.end(), [device](const auto& d) { return d.get() == device; });
}

void THidController::PostInputReport(THidDevice* device, const QByteArray& report)
{
    // A serial is handed out once, whereas the address of a destroyed device can be reused by a
    // new one before the queued call runs.
    const quint64 serial = device->serial_;
    QMetaObject::invokeMethod(this, [this, serial, report] { DeliverInputReport(serial, report); }, Qt::QueuedConnection);
}

void THidController::DeliverInputReport(quint64 serial, const QByteArray& report)
{
    if (report.isEmpty())
        return;
    auto it = std::find_if(devices_.begin(), devices_.end(), [serial](const auto& d) { return d->serial_ == serial; });
    if (it == devices_.end() || !(*it)->checkedOut_)
        return;
    emit DeviceData(it->get(), static_cast<uint8_t>(report[0]), report.mid(1));
}
