#pragma once
// The HID controller backend of emulated keyboards: tests and the "Simulate"
// start word plug emulators in and out; caps and value caps come from each
// device's report descriptor through the same parser the hidraw backend uses.
#include "device/HidController.h"
#include "sim/KeyboardEmulator.h"

#include <QPointer>

#include <optional>

// Any HID interface a test wants to present (for match-rule tables): identity,
// product string and a report descriptor; caps or value caps given here take
// the place of what the descriptor yields, and a report type can be made to
// fail its value-caps query.
struct SimDeviceDescription {
    HidAttributes attributes;
    QString productString;
    QByteArray reportDescriptor;
    std::optional<HidCaps> caps;
    std::optional<std::vector<HidValueCap>> inputValueCaps;
    std::optional<std::vector<HidValueCap>> outputValueCaps;
    bool failValueCaps[3] = {false, false, false}; // input, output, feature
    bool accessDenied = false; // listed, but this user may not open it
};

class SimHidDevice : public THidDevice {
public:
    SimHidDevice(THidController& controller, KeyboardEmulator* emulator, SimDeviceDescription description,
                 std::function<void(SimHidDevice*, const QByteArray&)> post);

    HidAttributes Attributes() const override;
    QString ProductString() const override;
    HidCaps Caps() const override { return caps_; }
    bool ValueCaps(HidReportType type, std::vector<HidValueCap>& caps, size_t maxCount = 256) const override;
    bool Write(const uint8_t* buffer, size_t length, size_t& written) override;
    bool GetFeature(uint8_t* buffer, size_t length) override;
    bool SetFeature(const uint8_t* buffer, size_t length) override;
    bool AccessDenied() const override { return description_.accessDenied; }

    KeyboardEmulator* Emulator() const { return emulator_; }
    // Made for an emulator that no longer exists.
    bool EmulatorGone() const { return emulated_ && !emulator_; }

protected:
    bool Open() override;
    void Close() override;

private:
    bool Usable() const { return emulator_ && pluggedIn_ && checkedOut_; }

    QPointer<KeyboardEmulator> emulator_; // null for a description-only device
    bool emulated_;
    SimDeviceDescription description_;
    HidCaps caps_;
    std::vector<HidValueCap> valueCaps_[3];
    std::function<void(SimHidDevice*, const QByteArray&)> post_;
};

class SimHidController : public THidController {
    Q_OBJECT
public:
    explicit SimHidController(QObject* parent = nullptr);

    // Raises DeviceChange (queued, like a system notification).
    void Enumerate() override;

    // The emulator appears as a new HID device; DeviceChange follows.
    SimHidDevice* PlugIn(KeyboardEmulator* emulator);
    // The emulator's device disappears; DeviceChange follows.
    void Unplug(KeyboardEmulator* emulator);
    // Test hook: a device with an arbitrary identity and descriptor.
    SimHidDevice* PlugInDescription(const SimDeviceDescription& description);
    void UnplugDevice(THidDevice* device);

    // The device the emulator is plugged in as, or null.
    SimHidDevice* DeviceOf(const KeyboardEmulator* emulator) const;

    static SimDeviceDescription DescriptionOf(const KeyboardEmulator& emulator);

private slots:
    void OnUnplugRequested();
    void OnRestartRequested(int downMs);
    void OnEmulatorDestroyed();

private:
    SimHidDevice* Add(KeyboardEmulator* emulator, const SimDeviceDescription& description);
    void RaiseDeviceChange();
};
