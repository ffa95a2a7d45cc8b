#pragma once
// The light sync settings: the record kept in the data folder, and the light
// sync dialog run on a working copy of it.
#include "device/LightSync.h"

class TForm1;

class TLightSyncSettings {
public:
    explicit TLightSyncSettings(TForm1& form) : form_(form) {}

    void Load();
    const LightSyncRecord& Stored() const { return stored_; }
    // The dialog on a working copy; OK stores, saves and sends it.
    void Run();

private:
    TForm1& form_;
    LightSyncRecord stored_{};
    LightSyncRecord work_{};
};
