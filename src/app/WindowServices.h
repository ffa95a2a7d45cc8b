/*
 * Stands between IMainWindow's callers and the form, which it borrows and which must outlive it.
 * The methods look up what they need through that reference when called. The only state of its own
 * is a set of edit control pointers, filled as pages ask for the controls and reused by later
 * calls.
 */
#pragma once
// The main window's answers to what its windows and pages ask (IMainWindow),
// given from its collaborators.
#include "skin/MainWindowAccess.h"

#include <array>

class TForm1;

class TWindowServices final : public IMainWindow {
public:
    explicit TWindowServices(TForm1& form) : form_(form) {}

    QRect WindowRect() const override;
    bool IsWindowVisible() const override;
    QString FontName() const override;
    TClassDevice* CurrentDevice() const override;
    bool IsShowing(const TClassDevice* device) const override;
    void SetUiEnabled(bool enabled) override;
    void PostDeviceAction(int wParam) override;
    void KeepAliveTick() override;
    void SetProfileSwitching(bool active) override;
    bool PlaceOnElement(TSkin* page, const QString& element, QWidget* control, bool focus, uint32_t textColour,
                        uint32_t backColour) override;
    void HideOverlayControls() override;
    QWidget* RepeatTestEdit() override;
    // Gives nullptr unless `channel` is 0, 1 or 2, so a caller that computes the index must check
    // the result.
    QLineEdit* ColourEdit(int channel) override;
    QAction* PopupAtElement(QMenu* menu, TSkin* page, const QString& element) override;
    void PopupKeyFunctionMenu(TSkin* page, const QString& element,
                              const std::function<void(intptr_t)>& chosen) override;
    void SelectProfile(int profile) override;
    int RunProfileExchange(int mode) override;
    bool ImportProfile(int profile) override;
    bool ExportProfile(int profile) override;
    int RunFirmwareUpdate(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                          bool useOffered, const QString& progressElement, const QString& stateElement) override;
    void SetProgressSink(TSkin* sink, const QString& stateElement, const QString& progressElement) override;
    void ClearProgressSink() override;
    void SetPendingUpdateCount(int count) override;

private:
    TForm1& form_;
    // Null until RepeatTestEdit or ColourEdit hands the pointer to the pool's create call. This
    // class does not delete the controls.
    QLineEdit* repeatTestEdit_ = nullptr;        // shared by the keyboards' performance pages
    std::array<QLineEdit*, 3> colourEdits_{};    // red, green, blue of the backlight pages' colour preview
};
