#pragma once
// Our own HID report-descriptor parser: the capabilities and value
// capabilities the match rule needs, from a hidraw node's descriptor.
#include "device/HidController.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct ParsedDescriptor {
    HidCaps caps;
    std::vector<HidValueCap> inputValueCaps;
    std::vector<HidValueCap> outputValueCaps;
    std::vector<HidValueCap> featureValueCaps;
    bool usesReportIds = false;

    const std::vector<HidValueCap>& ValueCaps(HidReportType type) const;
};

// Nothing for a truncated or malformed descriptor (an item running past the
// end, unbalanced collections or push/pop, absurd sizes).
std::optional<ParsedDescriptor> ParseReportDescriptor(std::span<const uint8_t> descriptor);
