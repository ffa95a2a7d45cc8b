#pragma once
// The performance page: key mode (16-key or N-key rollover) and the key
// repeat with its test field.
#include "skin/Skin.h"

class TClassDevice5172;
class TKeyboardPages;
class IMainWindow;
struct ProfileRecord;

class TPerformancePage {
public:
    explicit TPerformancePage(TKeyboardPages& pages);

    void Build(TSkin* page);
    void ApplyTexts();
    void Refresh();
    void RefreshRepeatCaptions(const ProfileRecord& record);
    void OnClick(TSkin* page, const QString& name);
    void PlaceRepeatTestEdit();

private:
    TSkin* Page() const;

    TKeyboardPages& pages_;
    TClassDevice5172& device_;
    IMainWindow& main_;
};
