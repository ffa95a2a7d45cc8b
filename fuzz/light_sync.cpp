// lightSyncData.bin as another program of the family may have left it.
#include "FuzzSupport.h"
#include "device/LightSync.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LightSyncRecord record {};
    if (!ParseLightSync(data, size, record))
        return 0;
    // Only a whole record with a matching sum may be accepted.
    if (size != sizeof record || LightSyncChecksum(record) != record.checksum
        || std::memcmp(&record, data, sizeof record) != 0)
        __builtin_trap();
    (void)LightSyncUsesColour(record);
    return 0;
}
