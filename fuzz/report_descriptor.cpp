// HID report descriptors as a hidraw node hands them over.
#include "FuzzSupport.h"
#include "device/ReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parsed = ParseReportDescriptor(std::span<const uint8_t>(data, size));
    if (parsed)
        for (HidReportType type : {HidReportType::Input, HidReportType::Output, HidReportType::Feature})
            (void)parsed->ValueCaps(type).size();
    return 0;
}
