#pragma once
// A device object with neutral answers to every question the device layer
// asks, for fixtures that care about one or two of them.
#include "device/ClassDevice.h"

#include <QString>

class StubDevice : public TClassDevice {
public:
    using TClassDevice::TClassDevice;

    int CommandReportId() override { return 8; }
    void DeleteDataFiles() override {}
    QString DeviceImageFile() override { return {}; }
    QString GetDisplayName() override { return QStringLiteral("Stub"); }
    unsigned LightSyncDeviceTypes() override { return 1; }
    uint16_t MinFirmwareVersion() override { return 0; }
    uint16_t MaxFirmwareVersion() override { return 0xFFFF; }
    QString ProfileFileExtension() override { return {}; }
    QString ProfileFileTypeName() override { return {}; }
    bool SupportsFirmwareUpdate() override { return false; }
    int FirmwareLoaderKind() override { return 0; }
    QString FirmwareFileMask() override { return {}; }
    QString FirmwareIdentity() override { return {}; }
    bool ParseFirmwareFileName(const QString&, int&, uint32_t&) override { return false; }
};
