/*
 * Keeps the device objects in slots 0 to deviceMaxCount - 1 and answers questions about them by
 * index, by pointer or across the table. CreateDeviceObjects fills the slots, and the lookups stay
 * within that range. A factory may have returned null, so the loops that call into a slot test it
 * first.
 */
#include "device/DeviceTable.h"
#include "util/ProcessState.h"

std::array<std::unique_ptr<TClassDevice>, DEVICE_MAX_COUNT> deviceTable;
int deviceMaxCount = 0;
int currentDevice = 0;

// currentDevice keeps its value, so it can point past the emptied table; DeviceAt then gives null.
void DestroyDeviceObjects()
{
    for (auto& device : deviceTable)
        device.reset();
    deviceMaxCount = 0;
}

bool CreateDeviceObjects(const std::vector<DeviceFactory>& factories, const PlainMessage& message)
{
    DestroyDeviceObjects();
    for (const auto& factory : factories) {
        if (deviceMaxCount >= DEVICE_MAX_COUNT) {
            ++deviceMaxCount; // counted, not stored: reported below
            continue;
        }
        deviceTable[deviceMaxCount++] = factory();
    }
    if (deviceMaxCount <= 0) {
        message(QStringLiteral("deviceMaxCount <= 0"));
        return false;
    }
    // With 33 factories the count reaches 33 while 32 objects are stored; setting it back to 32
    // keeps later loops inside the array.
    if (deviceMaxCount > DEVICE_MAX_COUNT) {
        message(QStringLiteral("deviceMaxCount > DEVICE_MAX_COUNT!!"));
        deviceMaxCount = DEVICE_MAX_COUNT;
        return false;
    }
    for (int i = 0; i < deviceMaxCount; ++i) {
        if (!deviceTable[i])
            return false;
        if (demoMode) {
            deviceTable[i]->isVirtualDevice = true;
            deviceTable[i]->ResetFirmwareImage();
        }
    }
    return true;
}

TClassDevice* DeviceAt(int index)
{
    return index >= 0 && index < deviceMaxCount ? deviceTable[index].get() : nullptr;
}

int IndexOfDevice(const TClassDevice* device)
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i].get() == device)
            return i;
    return -1;
}

bool AnyAvailable(bool requireReady)
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && deviceTable[i]->IsAvailable(requireReady))
            return true;
    return false;
}

bool AnyConnected()
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && deviceTable[i]->IsConnected())
            return true;
    return false;
}

bool DeviceAvailable(bool requireReady, int index)
{
    TClassDevice* device = DeviceAt(index < 0 ? currentDevice : index);
    return device && device->IsAvailable(requireReady);
}
