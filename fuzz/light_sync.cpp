// lightSyncData.bin as another program of the family may have left it. An
// input of the record's size gets a matching checksum first, so the use of an
// accepted record is reached too.
#include "FuzzSupport.h"
#include "device/LightSync.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::WithMendedSum<LightSyncRecord>(fuzz::Bytes(data, size), [](LightSyncRecord& r) { r.checksum = LightSyncChecksum(r); });
    LightSyncRecord record {};
    if (!ParseLightSync(bytes.constData(), size_t(bytes.size()), record))
        return 0;
    // Only a whole record with a matching sum may be accepted.
    if (size_t(bytes.size()) != sizeof record || LightSyncChecksum(record) != record.checksum
        || std::memcmp(&record, bytes.constData(), sizeof record) != 0)
        __builtin_trap();
    (void)LightSyncUsesColour(record);
    // Saved and read again, it is the same record.
    const QString path = fuzz::ScratchFolder() + QStringLiteral("lightSyncData.bin");
    LightSyncRecord saved = record;
    if (!SaveLightSyncTo(path, saved))
        __builtin_trap();
    const LightSyncRecord loaded = LoadLightSyncFrom(path);
    if (std::memcmp(&loaded, &record, sizeof record) != 0)
        __builtin_trap();
    return 0;
}
