#pragma once
// The keyboard's pages on the main window: performance, backlight and
// assignment as skin pages at the main window's page position, and the
// keyboard picture laid over them at the backlight page's "Keyboard Pos".
// This is the keyboard object's window side: it shows the selected profile's
// values, paints the picture from the keyboard's LED snapshot and passes the
// command set's requests on to the main window.
#include "dialogs/ColourField.h"
#include "keyboard/KeyboardWindowSide.h"
#include "skin/Skin.h"
#include "texts/TextId.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QMenu;
class TClassDevice5172;
class TSkinMenu;
struct DeviceSettings;
struct ProfileRecord;

// What the pages need from the main window.
struct KeyboardPagesHost {
    std::function<void(bool enabled)> setUiEnabled;
    std::function<bool()> isMainWindowVisible;
    // The main window's current device is this keyboard (shown or not).
    std::function<bool()> isCurrentDevice;
    // The main window shows this keyboard, visible, not minimised, active.
    std::function<bool()> isShowingKeyboard;
    std::function<void(int wParam)> postDeviceAction;
    // The main window's shared edit box for trying out the key repeat (made
    // on first use), and laying a control over a page element.
    std::function<QWidget*()> repeatTestEdit;
    std::function<bool(TSkin* page, const QString& element, QWidget* control)> placeOnElement;
    // Opens the assignment menu at an element; the callback gets the chosen
    // item's tag (a KeyFunctionItem pointer).
    std::function<void(TSkin* page, const QString& element, const std::function<void(intptr_t)>& chosen)>
        popupAssignmentMenu;
    // The main window's number edit for red (0), green (1) or blue (2) of the
    // colour preview (made on first use).
    std::function<QLineEdit*(int channel)> colourEdit;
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
    void TellSettingsNotTaken() override;
    bool AskProfileOverKeyboard(int profile, const QString& keptCopy) override;
    void TellProfileRefused(FileRefusal refusal, const QString& badField) override;
    bool AskImportActions(const std::vector<GKeyAction>& actions) override;

    // The skin page of a keyboard page (0..2), or null.
    TSkin* Page(int index) const;
    TSkin* Picture() const { return picture_.get(); }
    // The colour field and hue bar laid over the backlight page (null before it is built).
    TColourField* ColourField() const { return colourField_; }
    TColourHueBar* HueBar() const { return hueBar_; }

    QMenu* EffectMenu() const;
    QMenu* SideMenu() const;

    // Effect table: code and name text of entry j = group * 3 + variant.
    static int EffectCode(int group, int variant);
    // The code of the effect the settings choose (group 0 for a group out of range).
    static int CurrentEffect(const DeviceSettings& settings);
    static TextId EffectNameText(int code);
    static TextId SideEffectText(int sideEffect);
    // (group, variant) of an effect code; false for an unknown code.
    static bool GroupOf(int code, int& group, int& variant);
    static bool EffectHasSpeed(int code);
    static bool EffectHasColour(int code);
    // Basic colour 0..7 as 0x00BBGGRR; NO_COLOUR for 8 (multicoloured / unlit).
    static uint32_t BasicColour(int index);
    // The basic colour 0..7 the keyboard can show for a colour picked on the
    // colour field: white for weak saturation, else the nearest hue.
    static int NearestBasicColour(int hue, int saturation);
    // The basic colour the page shows for a record: the painting colour in
    // user mode, else the effect's; -1 when the effect has none.
    static int ShownColourIndex(const ProfileRecord& record);

    // Key i of the key list in the record's colour map (through the keyboard's
    // key matrix map); painting a lock key notes its override.
    void SetKeyColour(ProfileRecord& record, int key, int value);
    int KeyColour(const ProfileRecord& record, int key) const;
    // The matrix code of key i of the key list, -1 when it has no light.
    int MatrixCodeOf(int key) const;

    // Page events, as the skin reports them.
    void OnPageClick(TSkin* page, TSkinButton* button);
    void OnPictureClick(TSkin* picture, TSkinButton* button);

private:
    // Gives light (index in pictureLights_) a colour and tint strength.
    void ShowLight(size_t light, uint32_t colour, int tint);
    void BuildPerformancePage(TSkin* page);
    void BuildBacklightPage(TSkin* page, QWidget* form, const QString& skinFolder, int left, int top);
    void BuildAssignmentPage(TSkin* page);
    void RefreshPerformancePage();
    void RefreshBacklightPage();
    void RefreshAssignmentPage();
    void RefreshColourPreview(uint32_t colour);
    void ShowColourControls(bool show);
    void BuildColourField(QWidget* form);
    void OnColourPicked(int basic);
    void EndColourPick();
    void ShowColourOnField(uint32_t colour);
    void ConnectColourEdits();
    void OnColourEditChanged(int channel, const QString& text);
    // Tab order, element names and the picture as one graphic, for keyboard users and assistive tools.
    void ApplyPageAccess();
    void BuildMenus();
    void FillMenus();
    ProfileRecord* SelectedRecord() const;
    void OnPerformanceClick(TSkin* page, const QString& name);
    void OnBacklightClick(TSkin* page, const QString& name);
    void OnAssignmentClick(TSkin* page, const QString& name);
    void PopupEffectMenu(TSkin* page);
    void PopupSideMenu(TSkin* page);
    void OnSwatchClick(int index);
    void RefreshRepeatCaptions(const ProfileRecord& record);
    // The system repeat follows the shown profile only while this keyboard is
    // connected with a supported firmware; only a differing value is written.
    bool MaySetSystemRepeat() const;
    void SetWindowsRepeatDelay(int value, bool persistent);
    void SetWindowsRepeatSpeed(int value, bool persistent);
    void PlaceRepeatTestEdit();

    TClassDevice5172& device_;
    KeyboardPagesHost host_;
    TSkinPtr picture_;
    // The picture's keys (in key list order), state LEDs and side LEDs, found
    // once: the picture is painted twenty times a second.
    std::vector<TSkinButton*> pictureLights_;
    // What each light of the picture was last given: its colour, and its tint
    // strength above it; none yet is a value no light is given.
    static constexpr uint64_t kNoLightGiven = ~uint64_t(0);
    std::vector<uint64_t> lightsGiven_;
    std::unique_ptr<TSkinMenu> effectMenu_;
    std::unique_ptr<TSkinMenu> sideMenu_;
    QPointer<TColourField> colourField_;
    QPointer<TColourHueBar> hueBar_;
    bool colourEditsConnected_ = false;
    bool settingColourEdits_ = false;
    // While a button is down on the field, the marker follows the mouse, not the preview.
    bool pickingColour_ = false;
    bool refreshingPicture_ = false;
};
