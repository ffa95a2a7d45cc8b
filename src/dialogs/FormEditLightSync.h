#pragma once
// The editor window's light sync: the common effect, colour mode, brightness,
// speed and colour of every lighting device, and which device types take part.
#include "device/LightSync.h"

#include <QString>

class TFormEdit;
class TSkinButton;

class TEditLightSyncMode {
public:
    explicit TEditLightSyncMode(TFormEdit& form) : form_(form) {}

    // On 1 the record holds the edited settings.
    int Run(const QString& skinFile, LightSyncRecord& record);
    const LightSyncRecord& Record() const { return syncRecord_; }
    void SetColour(uint32_t colour) { syncRecord_.colour = colour; }
    void DevicesChanged(unsigned present, bool apply);
    void ChooseEffect(int effect);
    void Preview();
    bool OnClick(TSkinButton* button);

private:
    void BuildPage();
    void ShowSettings();
    void ShowColours();

    TFormEdit& form_;
    LightSyncRecord syncRecord_{};
};
