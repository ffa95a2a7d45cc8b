#pragma once
// The device objects, in creation order, and the one whose pages are shown.
#include "device/ClassDevice.h"

#include <functional>
#include <memory>

constexpr int DEVICE_MAX_COUNT = 32;

extern std::array<std::unique_ptr<TClassDevice>, DEVICE_MAX_COUNT> deviceTable;
extern int deviceMaxCount;
extern int currentDevice;

using DeviceFactory = std::function<std::unique_ptr<TClassDevice>()>;
// Shows a plain start-up failure text (a message box, or stderr without a display).
using PlainMessage = std::function<void(const QString&)>;

// Destroys the existing objects and creates one per factory, in order; in demo
// mode each becomes a virtual device. False (after telling why) when the count
// is outside 1..DEVICE_MAX_COUNT or a factory fails.
bool CreateDeviceObjects(const std::vector<DeviceFactory>& factories, const PlainMessage& message);
void DestroyDeviceObjects();

bool AnyAvailable(bool requireReady);
bool AnyConnected();
// The object at index (currentDevice when negative) is available.
bool DeviceAvailable(bool requireReady, int index);
// The object at index, or null.
TClassDevice* DeviceAt(int index);
int IndexOfDevice(const TClassDevice* device);
