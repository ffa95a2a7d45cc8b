#pragma once
// The HID device controller: device arrival/removal and input reports reach
// the program as signals on the GUI thread; devices are checked out by a match
// callback and checked in again. Backends: hidapi + udev (HidapiController)
// and the emulator (SimHidController).
#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
};

// Report lengths include the report id byte.
struct HidCaps {
    uint16_t usage = 0;
    uint16_t usagePage = 0;
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
};

enum class HidReportType { Input, Output, Feature };

struct HidValueCap {
    uint8_t reportId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

class THidController;

// One HID interface. Owned by its controller; stays valid while checked out,
// even after it was unplugged, until it is checked in.
class THidDevice {
public:
    virtual ~THidDevice() = default;

    bool IsPluggedIn() const { return pluggedIn_; }
    bool IsCheckedOut() const { return checkedOut_; }

    virtual HidAttributes Attributes() const = 0;
    virtual QString ProductString() const = 0;
    virtual HidCaps Caps() const = 0;
    // Value capabilities of one report type, at most maxCount; false when the
    // query fails.
    virtual bool ValueCaps(HidReportType type, std::vector<HidValueCap>& caps, size_t maxCount = 256) const = 0;

    // buffer[0] is the report id. written receives the bytes written.
    virtual bool Write(const uint8_t* buffer, size_t length, size_t& written) = 0;
    // buffer[0] holds the requested report id on the way in, the returned one after.
    virtual bool GetFeature(uint8_t* buffer, size_t length) = 0;
    virtual bool SetFeature(const uint8_t* buffer, size_t length) = 0;
    // Present, but this user may not open it (no access rule installed).
    virtual bool AccessDenied() const { return false; }

protected:
    friend class THidController;
    // Open for I/O and start delivering input reports; close stops both.
    virtual bool Open() = 0;
    virtual void Close() = 0;

    bool pluggedIn_ = true;
    bool checkedOut_ = false;
    quint64 serial_ = 0; // set by the controller; identifies queued reports
};

class THidController : public QObject {
    Q_OBJECT
public:
    explicit THidController(QObject* parent = nullptr);
    ~THidController() override;

    // Re-scans the attached devices and raises DeviceChange.
    virtual void Enumerate() = 0;

    // Offers each plugged-in device that is not checked out to match; the first
    // accepted is opened, checked out and stored in device. Else device = null.
    bool CheckOutByCallback(THidDevice*& device, const std::function<bool(THidDevice&)>& match);
    // Closes the device, marks it not checked out and sets the variable to null.
    void CheckIn(THidDevice*& device);

    // Pause in ms between the reads of a polling read thread. The read threads
    // here block on the device instead of polling, so it changes nothing; the
    // main window still sets it to 0 (no pause), the value a polling backend needs.
    int readThreadSleepTime = 0;

    // Every device the controller knows (plugged in, or unplugged and still
    // checked out). For tests and diagnostics.
    std::vector<THidDevice*> Devices() const;

signals:
    void DeviceChange();
    // One input report of a checked-out device: data are the bytes after the
    // report id (size = bytes read - 1).
    void DeviceData(THidDevice* device, uint8_t reportId, const QByteArray& data);

protected:
    // Backends add newly found devices and mark removed ones; a removed device
    // that is not checked out is destroyed, a checked-out one waits for CheckIn.
    THidDevice* AddDevice(std::unique_ptr<THidDevice> device);
    void MarkUnplugged(THidDevice* device);
    bool Owns(const THidDevice* device) const;

public:
    // Queues one whole input report (report id first) for delivery on the GUI
    // thread; callable from any thread. Reports of devices checked in or
    // removed meanwhile are dropped.
    void PostInputReport(THidDevice* device, const QByteArray& report);

private:
    void DeliverInputReport(quint64 serial, const QByteArray& report);
    std::vector<std::unique_ptr<THidDevice>> devices_;
    quint64 nextSerial_ = 1;
};
