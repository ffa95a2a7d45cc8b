#pragma once
// A virtual (always available) device with a set of light-sync types that
// records every ApplyLightSync it is given.
#include "device/ClassDevice.h"
#include "support/StubDevice.h"
#include "device/LightSync.h"

#include <vector>

// A device with a set of light-sync types that records what it was given.
class LightDevice : public StubDevice {
public:
    explicit LightDevice(unsigned types) : StubDevice(1, 2), types_(types) { isVirtualDevice = true; }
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
    QString GetDisplayName() override { return QStringLiteral("Light"); }
    unsigned LightSyncDeviceTypes() override { return types_; }

private:
    unsigned types_;
};
