/*
 * Keeps the shared lighting record valid on disk and hands it to the device objects. Loading
 * accepts a file only when its length and checksum fit, and otherwise falls back to the default
 * record and tries to write that in its place; saving recomputes the checksum first.
 * DistributeLightSync and PresentLightSyncTypes walk the device table with the same TakesPart
 * test, so they agree on which devices are considered.
 */
#include "device/LightSync.h"

#include "device/DeviceTable.h"
#include "util/Checksum.h"
#include "util/FileIo.h"
#include "util/ProcessState.h"

#include <QDir>
#include <cstring>

namespace {
constexpr size_t kDataBytes = offsetof(LightSyncRecord, checksum);

// Red sits in the lowest byte: Rgb(255, 127, 0) gives 0x007FFF.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | green << 8 | blue << 16;
}
} // namespace

LightSyncRecord DefaultLightSyncRecord()
{
    LightSyncRecord record{};
    record.effect = kSyncBreathe;
    record.colourMode = 0;
    record.brightness = 3;
    record.speed = 3;
    // With no type set, the record shares none with a device, so DistributeLightSync sends each
    // qualifying device null until this is filled in.
    record.deviceTypes = 0;
    record.colour = Rgb(0, 0, 255);
    record.userColours = {Rgb(255, 0, 0),   Rgb(255, 127, 0), Rgb(255, 255, 0), Rgb(0, 255, 0),  Rgb(0, 0, 255),
                          Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(255, 255, 255), Rgb(0, 0, 0)};
    record.checksum = LightSyncChecksum(record);
    return record;
}

uint16_t LightSyncChecksum(const LightSyncRecord& record)
{
    return Sum16(checksum::kLightSync, &record, kDataBytes);
}

bool LightSyncUsesColour(const LightSyncRecord& record)
{
    return record.colourMode != 1 && record.effect != kSyncColorfulCycle;
}

bool ParseLightSync(const void* data, size_t length, LightSyncRecord& record)
{
    if (!data || length != sizeof(LightSyncRecord))
        return false;
    // Filled as a local first, so the caller's record stays unchanged on failure.
    LightSyncRecord parsed;
    std::memcpy(&parsed, data, sizeof parsed);
    if (parsed.checksum != LightSyncChecksum(parsed))
        return false;
    record = parsed;
    return true;
}

LightSyncRecord LoadLightSyncFrom(const QString& path)
{
    LightSyncRecord record;
    const std::optional<QByteArray> bytes = ReadWholeFile(path, sizeof(LightSyncRecord));
    if (bytes && ParseLightSync(bytes->constData(), size_t(bytes->size()), record))
        return record;
    // Must come before the save, which replaces the file.
    KeepDamagedCopy(path); // nothing when it was missing
    record = DefaultLightSyncRecord();
    SaveLightSyncTo(path, record);
    return record;
}

LightSyncRecord LoadLightSync()
{
    QDir().mkpath(configDir);
    // Joined without a separator, so configDir must end with one.
    return LoadLightSyncFrom(configDir + kLightSyncFileName);
}

bool SaveLightSyncTo(const QString& path, LightSyncRecord& record)
{
    record.checksum = LightSyncChecksum(record);
    return WriteFileAtomic(path, &record, sizeof record);
}

bool SaveLightSync(LightSyncRecord& record)
{
    QDir().mkpath(configDir);
    return SaveLightSyncTo(configDir + kLightSyncFileName, record);
}

namespace {
bool TakesPart(int index)
{
    TClassDevice* device = DeviceAt(index);
    return device && DeviceAvailable(false, index) && device->SupportsLightSync();
}
} // namespace

int DistributeLightSync(const LightSyncRecord* record, bool on, bool preview, int type)
{
    int count = 0;
    for (int i = 0; i < deviceMaxCount; ++i) {
        if (!TakesPart(i))
            continue;
        TClassDevice* device = DeviceAt(i);
        const unsigned types = device->LightSyncDeviceTypes();
        // types is a bit set: with 5 (bits 0 and 2), type 2 qualifies and type 1 does not. The
        // limit of 32 keeps the shift within the width of unsigned. A record with deviceTypes 2
        // shares nothing with 5.
        const bool qualifies = type < 0 ? types != 0 : type < 32 && (types >> type & 1u) != 0;
        if (!qualifies)
            continue;
        ++count;
        if (!record || (types & record->deviceTypes) != 0)
            device->ApplyLightSync(record, on, preview);
        else
            device->ApplyLightSync(nullptr, false, false);
    }
    return count;
}

unsigned PresentLightSyncTypes()
{
    unsigned types = 0;
    for (int i = 0; i < deviceMaxCount; ++i)
        if (TakesPart(i))
            types |= DeviceAt(i)->LightSyncDeviceTypes();
    return types;
}
