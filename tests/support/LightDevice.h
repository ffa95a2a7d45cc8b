#pragma once
// A virtual (always available) device with a set of light-sync types that
// records every ApplyLightSync it is given.
#include "device/ClassDevice.h"
#include "device/LightSync.h"

#include <vector>

// A device with a set of light-sync types that records what it was given.
class LightDevice : public TClassDevice {
public:
    explicit LightDevice(unsigned types) : TClassDevice(1, 2), types_(types) { isVirtualDevice = true; }
    struct Call {
        bool withRecord;
        bool on;
        bool preview;
        LightSyncRecord record; // zero without one
    };
    std::vector<Call> calls;

    void ApplyLightSync(const LightSyncRecord* record, bool on, bool preview) override
    {
        calls.push_back({record != nullptr, on, preview, record ? *record : LightSyncRecord{}});
    }
    int CommandReportId() override { return 8; }
    void DeleteDataFiles() override {}
    QString DeviceImageFile() override { return {}; }
    QString GetDisplayName() override { return QStringLiteral("Light"); }
    unsigned LightSyncDeviceTypes() override { return types_; }
    uint16_t MinFirmwareVersion() override { return 0; }
    uint16_t MaxFirmwareVersion() override { return 0xFFFF; }
    QString ProfileFileExtension() override { return {}; }
    QString ProfileFileTypeName() override { return {}; }
    bool SupportsFirmwareUpdate() override { return false; }
    int FirmwareLoaderKind() override { return 0; }
    QString FirmwareFileMask() override { return {}; }
    QString FirmwareIdentity() override { return {}; }
    bool ParseFirmwareFileName(const QString&, int&, uint32_t&) override { return false; }

private:
    unsigned types_;
};
