/*
 * Compares one HID device with a wanted interface and returns at the first check that differs, so
 * the result names the earliest mismatch even when later ones exist.
 */
#include "device/DeviceMatch.h"

#include <algorithm>

namespace {
constexpr size_t kMaxValueCaps = 256;

// One value capability carrying the id is enough. Ids that appear only beyond the first 256
// entries are not looked at.
bool HasReportId(const THidDevice& device, HidReportType type, uint8_t reportId)
{
    std::vector<HidValueCap> caps;
    if (!device.ValueCaps(type, caps, kMaxValueCaps))
        return false; // a failed query counts as no capabilities
    return std::any_of(caps.begin(), caps.end(), [reportId](const HidValueCap& cap) { return cap.reportId == reportId; });
}
} // namespace

MatchFailure CheckVendorInterface(const THidDevice& device, const VendorInterface& wanted)
{
    if (!device.IsPluggedIn())
        return MatchFailure::NotPluggedIn;
    const HidAttributes attributes = device.Attributes();
    // The device ids are 16 bits wide and the wanted ones int, so a wanted value outside 0..65535
    // never matches.
    if (attributes.vendorId != wanted.vendorId || attributes.productId != wanted.productId)
        return MatchFailure::Identity;
    const HidCaps caps = device.Caps();
    if (caps.usagePage != wanted.usagePage)
        return MatchFailure::UsagePage;
    if (caps.usage != wanted.usage)
        return MatchFailure::Usage;
    if (caps.inputReportByteLength != wanted.reportLength)
        return MatchFailure::InputLength;
    if (caps.outputReportByteLength != wanted.reportLength)
        return MatchFailure::OutputLength;
    if (!HasReportId(device, HidReportType::Input, wanted.reportId))
        return MatchFailure::InputReportId;
    if (!HasReportId(device, HidReportType::Output, wanted.reportId))
        return MatchFailure::OutputReportId;
    return MatchFailure::None;
}
