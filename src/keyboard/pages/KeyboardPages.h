#pragma once
// The keyboard's pages on the main window: performance, backlight and
// assignment as skin pages at the main window's page position, and the
// keyboard picture laid over them at the backlight page's "Keyboard Pos".
// This is the keyboard object's window side: it shows the selected profile's
// values, paints the picture from the keyboard's LED snapshot and passes the
// command set's requests on to the main window.
#include "keyboard/KeyboardWindowSide.h"
#include "skin/Skin.h"

#include <functional>

class TClassDevice5172;

// What the pages need from the main window.
struct KeyboardPagesHost {
    std::function<void(bool enabled)> setUiEnabled;
    std::function<bool()> isMainWindowVisible;
    // The main window shows this keyboard, visible, not minimised, active.
    std::function<bool()> isShowingKeyboard;
    std::function<void(int wParam)> postDeviceAction;
    // The main window's shared edit box for trying out the key repeat (made
    // on first use), and laying a control over a page element.
    std::function<QWidget*()> repeatTestEdit;
    std::function<bool(TSkin* page, const QString& element, QWidget* control)> placeOnElement;
};

class TKeyboardPages : public IKeyboardWindowSide {
public:
    static constexpr int kPerformancePage = 0;
    static constexpr int kBacklightPage = 1;
    static constexpr int kAssignmentPage = 2;

    TKeyboardPages(TClassDevice5172& device, KeyboardPagesHost host);
    ~TKeyboardPages() override;

    void LockControls(bool lock) override;
    void RefreshPages() override;
    void RefreshSettingsControls() override;
    void RefreshPicture(bool read) override;
    void ClearKeySelection() override;
    void OnPageShown(int page) override;
    void ApplyRepeatSettings(int profile) override;
    void RestoreRepeatSettings() override;
    void PostDeviceAction(int wParam) override;
    bool IsMainWindowVisible() const override;
    bool CanRefreshPictureNow() const override;
    int BuildPages(const QString& skinFolder, QWidget* form, int left, int top) override;
    void ApplyTexts() override;

    // The skin page of a keyboard page (0..2), or null.
    TSkin* Page(int index) const;
    TSkin* Picture() const { return picture_.get(); }

    // Effect table: code and name text of entry j = group * 3 + variant.
    static int EffectCode(int group, int variant);
    static int EffectNameText(int code);
    static int SideEffectText(int sideEffect);

private:
    void BuildPerformancePage(TSkin* page);
    void BuildBacklightPage(TSkin* page, QWidget* form, const QString& skinFolder, int left, int top);
    void BuildAssignmentPage(TSkin* page);
    void RefreshPerformancePage();
    void RefreshBacklightPage();
    void RefreshAssignmentPage();
    QString SlotCaption(int key) const;
    // The system repeat follows the shown profile only while this keyboard is
    // connected with a supported firmware; only a differing value is written.
    bool MaySetSystemRepeat() const;
    void SetWindowsRepeatDelay(int value, bool persistent);
    void SetWindowsRepeatSpeed(int value, bool persistent);
    void OnPageClick(TSkin* page, TSkinButton* button);
    void PlaceRepeatTestEdit();

    TClassDevice5172& device_;
    KeyboardPagesHost host_;
    TSkinPtr picture_;
};
