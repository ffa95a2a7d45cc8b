/*
 * Connects emulated keyboards to the HID controller interface, so that code above it can find,
 * open and use them as HID devices. Add wraps an emulator or a bare description in a device and
 * announces the change through the event loop. Host transfers go straight from the device into the
 * emulator, while input reports come back through the sink set in Open and the post callback to
 * PostInputReport. The emulator's signals for unplug, restart and destruction lead back to
 * UnplugDevice and PlugIn.
 */
#include "sim/SimHidController.h"
#include "device/ReportDescriptor.h"

#include <QMetaObject>
#include <QTimer>

namespace {
// The enum value doubles as the index into the three-element arrays valueCaps_ and failValueCaps,
// so the report types have to stay within 0 to 2.
int TypeIndex(HidReportType type) { return static_cast<int>(type); }
} // namespace

// --- SimHidDevice ---

SimHidDevice::SimHidDevice(THidController&, KeyboardEmulator* emulator, SimDeviceDescription description,
                           std::function<void(SimHidDevice*, const QByteArray&)> post)
    : emulator_(emulator)
    , emulated_(emulator != nullptr)
    , description_(std::move(description))
    , post_(std::move(post))
{
    const auto& bytes = description_.reportDescriptor;
    // A descriptor that does not parse is no error here: the value caps stay empty, and the
    // overrides below still apply.
    if (auto parsed = ParseReportDescriptor({reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())})) {
        caps_ = parsed->caps;
        for (auto type : {HidReportType::Input, HidReportType::Output, HidReportType::Feature})
            valueCaps_[TypeIndex(type)] = parsed->ValueCaps(type);
    }
    // The overrides have to follow the parse, or the descriptor's values would replace them.
    if (description_.caps)
        caps_ = *description_.caps;
    if (description_.inputValueCaps)
        valueCaps_[TypeIndex(HidReportType::Input)] = *description_.inputValueCaps;
    if (description_.outputValueCaps)
        valueCaps_[TypeIndex(HidReportType::Output)] = *description_.outputValueCaps;
}

HidAttributes SimHidDevice::Attributes() const
{
    // The emulator may change its version between plug-ins; it answers for itself.
    return emulator_ ? emulator_->Attributes() : description_.attributes;
}

QString SimHidDevice::ProductString() const
{
    return emulator_ ? emulator_->ProductString() : description_.productString;
}

bool SimHidDevice::ValueCaps(HidReportType type, std::vector<HidValueCap>& caps, size_t maxCount) const
{
    caps.clear();
    // The list is already cleared, so a failed query leaves the caller with no stale entries.
    if (description_.failValueCaps[TypeIndex(type)])
        return false;
    const auto& all = valueCaps_[TypeIndex(type)];
    // Clamping keeps the end iterator inside the list: with 5 entries, a maxCount of 2 copies the
    // first two and 256 copies all five. A shortened list still counts as success.
    caps.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(maxCount, all.size())));
    return true;
}

bool SimHidDevice::Write(const uint8_t* buffer, size_t length, size_t& written)
{
    written = 0;
    // Usable comes first because it also proves emulator_ non-null. There are no partial writes:
    // the count is either 0 or the full length.
    if (!Usable() || !emulator_->WriteOutputReport(buffer, length))
        return false;
    written = length;
    return true;
}

bool SimHidDevice::GetFeature(uint8_t* buffer, size_t length)
{
    return Usable() && emulator_->GetFeature(buffer, length);
}

bool SimHidDevice::SetFeature(const uint8_t* buffer, size_t length)
{
    return Usable() && emulator_->SetFeature(buffer, length);
}

bool SimHidDevice::Open()
{
    if (description_.accessDenied)
        return false;
    // A description-only device opens, but its transfers fail afterwards because Usable needs an
    // emulator.
    if (!emulator_)
        return true;
    // The sink holds a raw pointer to this device, so it must be removed when the device is let
    // go: Close does it while plugged in, UnplugDevice when a checked-out device disappears.
    emulator_->SetInputSink([this](const QByteArray& report) {
        if (pluggedIn_)
            post_(this, report);
    });
    return true;
}

void SimHidDevice::Close()
{
    // An unplugged device already let go; the emulator may be plugged in anew.
    if (emulator_ && pluggedIn_)
        emulator_->SetInputSink(nullptr);
}

// --- SimHidController ---

SimHidController::SimHidController(QObject* parent)
    : THidController(parent)
{
}

void SimHidController::Enumerate()
{
    RaiseDeviceChange();
}

void SimHidController::RaiseDeviceChange()
{
    // Queued delivery lets PlugIn or Unplug return before listeners react, so they meet a finished
    // device list. With this as context, a pending call is dropped if the controller is destroyed.
    QMetaObject::invokeMethod(this, [this] { emit DeviceChange(); }, Qt::QueuedConnection);
}

SimDeviceDescription SimHidController::DescriptionOf(const KeyboardEmulator& emulator)
{
    SimDeviceDescription description;
    description.attributes = emulator.Attributes();
    description.productString = emulator.ProductString();
    description.reportDescriptor = KeyboardEmulator::ReportDescriptor();
    return description;
}

SimHidDevice* SimHidController::Add(KeyboardEmulator* emulator, const SimDeviceDescription& description)
{
    auto post = [this](SimHidDevice* device, const QByteArray& report) { PostInputReport(device, report); };
    auto* device = static_cast<SimHidDevice*>(AddDevice(std::make_unique<SimHidDevice>(*this, emulator, description, post)));
    RaiseDeviceChange();
    return device;
}

SimHidDevice* SimHidController::PlugIn(KeyboardEmulator* emulator)
{
    if (!emulator)
        return nullptr;
    // Plugging in twice yields the same device and raises no second DeviceChange.
    if (SimHidDevice* present = DeviceOf(emulator))
        return present;
    // A fault may pull the keyboard out in the middle of a transfer.
    connect(emulator, &KeyboardEmulator::UnplugRequested, this, &SimHidController::OnUnplugRequested, Qt::UniqueConnection);
    // The connections outlive an unplug, so without UniqueConnection each new plug-in would make a
    // slot run once more per signal.
    connect(emulator, &KeyboardEmulator::RestartRequested, this, &SimHidController::OnRestartRequested, Qt::UniqueConnection);
    connect(emulator, &QObject::destroyed, this, &SimHidController::OnEmulatorDestroyed, Qt::UniqueConnection);
    return Add(emulator, DescriptionOf(*emulator));
}

SimHidDevice* SimHidController::PlugInDescription(const SimDeviceDescription& description)
{
    return Add(nullptr, description);
}

void SimHidController::Unplug(KeyboardEmulator* emulator)
{
    UnplugDevice(DeviceOf(emulator));
}

void SimHidController::UnplugDevice(THidDevice* device)
{
    // Null, a foreign device or one already unplugged is ignored, so callers may pass the result
    // of DeviceOf unchecked.
    if (!device || !Owns(device) || !device->IsPluggedIn())
        return;
    // This has to happen before MarkUnplugged, since Close leaves the sink alone once the device
    // is unplugged.
    if (auto* sim = static_cast<SimHidDevice*>(device); sim->Emulator() && device->IsCheckedOut())
        sim->Emulator()->SetInputSink(nullptr);
    MarkUnplugged(device);
    RaiseDeviceChange();
}

SimHidDevice* SimHidController::DeviceOf(const KeyboardEmulator* emulator) const
{
    if (!emulator)
        return nullptr;
    for (THidDevice* device : Devices()) {
        auto* sim = static_cast<SimHidDevice*>(device);
        // The plugged-in test skips a device that the same emulator left behind at an earlier
        // unplug.
        if (sim->Emulator() == emulator && device->IsPluggedIn())
            return sim;
    }
    return nullptr;
}

void SimHidController::OnUnplugRequested()
{
    Unplug(qobject_cast<KeyboardEmulator*>(sender()));
}

void SimHidController::OnRestartRequested(int downMs)
{
    // The rebooted keyboard enumerates as a new HID device.
    QPointer<KeyboardEmulator> emulator = qobject_cast<KeyboardEmulator*>(sender());
    // The QPointer turns null if the emulator is destroyed during the wait, and then nothing is
    // plugged in.
    QTimer::singleShot(downMs, this, [this, emulator] {
        if (emulator)
            PlugIn(emulator);
    });
}

// QPointers are already null when destroyed is emitted, so DeviceOf could not find the device;
// EmulatorGone recognises it instead.
void SimHidController::OnEmulatorDestroyed()
{
    // A keyboard that no longer exists has left the bus.
    for (THidDevice* device : Devices())
        if (static_cast<SimHidDevice*>(device)->EmulatorGone())
            UnplugDevice(device);
}
