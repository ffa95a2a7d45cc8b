#pragma once
// The match rule for a vendor-defined HID interface: identity, usage, report
// lengths and report ids, checked in a fixed order.
#include "device/HidController.h"

struct VendorInterface {
    int vendorId;
    int productId;
    uint16_t usagePage;
    uint16_t usage;
    uint16_t reportLength; // input and output, including the report id
    uint8_t reportId;      // must appear among input and output value caps
};

// Which check failed first, for diagnostics and tests.
enum class MatchFailure {
    None,
    NotPluggedIn,
    Identity,
    UsagePage,
    Usage,
    InputLength,
    OutputLength,
    InputReportId,
    OutputReportId,
};

MatchFailure CheckVendorInterface(const THidDevice& device, const VendorInterface& wanted);
inline bool MatchesVendorInterface(const THidDevice& device, const VendorInterface& wanted)
{
    return CheckVendorInterface(device, wanted) == MatchFailure::None;
}
