#pragma once
// The keyboard's pages on the main window: performance, backlight and
// assignment as skin pages at the main window's page position, and the
// keyboard picture laid over them at the backlight page's "Keyboard Pos".
// This is the keyboard object's window side: it builds the pages, shows the
// selected profile's values and its edits through them and passes the
// command set's requests on to the main window. Each page and the picture
// is a class of its own.
#include "dialogs/ColourField.h"
#include "keyboard/KeyboardWindowSide.h"
#include "skin/MainWindowAccess.h"
#include "skin/Skin.h"
#include "texts/TextId.h"

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QMenu;
class ProfileEdits;
class TAssignmentPage;
class TBacklightPage;
class TClassDevice5172;
class TKeyboardPicture;
class TPerformancePage;
struct DeviceSettings;
struct ProfileChange;
struct ProfileRecord;

class TKeyboardPages : public IKeyboardWindowSide {
public:
    static constexpr int kPerformancePage = 0;
    static constexpr int kBacklightPage = 1;
    static constexpr int kAssignmentPage = 2;

    TKeyboardPages(TClassDevice5172& device, IMainWindow& main);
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
    TSkin* Picture() const;
    // The colour field and hue bar laid over the backlight page (null before it is built).
    TColourField* ColourField() const;
    TColourHueBar* HueBar() const;
    QMenu* EffectMenu() const;
    QMenu* SideMenu() const;
    // The page files of the three pages and of the keyboard picture, in the order they are built.
    static QStringList SkinFiles();
    // The code of the effect the settings choose (group 0 for a group out of range).
    static int CurrentEffect(const DeviceSettings& settings);
    // The basic colour 0..7 the keyboard can show for a colour picked on the
    // colour field: white for weak saturation, else the nearest hue.
    static int NearestBasicColour(int hue, int saturation);

    // Key i of the key list in the record's colour map (through the keyboard's
    // key matrix map); painting a lock key notes its override. Not announced:
    // the pages' own edits go through the record's edits.
    void SetKeyColour(ProfileRecord& record, int key, int value);
    int KeyColour(const ProfileRecord& record, int key) const;
    // The matrix code of key i of the key list, -1 when it has no light.
    int MatrixCodeOf(int key) const;

    // Page events, as the skin reports them.
    void OnPageClick(TSkin* page, TSkinButton* button);

    // What the pages share.
    TClassDevice5172& Device() const { return device_; }
    IMainWindow& Main() const { return main_; }
    // In white on the element's own background, as the main window's overlay controls are.
    void PlaceOnElement(TSkin* page, const QString& element, QWidget* control) const;
    ProfileRecord* SelectedRecord() const;
    ProfileEdits& Edits() const;

private:
    // Redraws what an edit of the selected profile changed.
    void ShowEdit(const ProfileChange& change);
    // Tab order, element names and the picture as one graphic, for keyboard users and assistive tools.
    void ApplyPageAccess();
    // The system repeat follows the shown profile only while this keyboard is
    // connected with a supported firmware; only a differing value is written.
    bool MaySetSystemRepeat() const;
    void SetWindowsRepeatDelay(int value, bool persistent);
    void SetWindowsRepeatSpeed(int value, bool persistent);

    TClassDevice5172& device_;
    IMainWindow& main_;
    std::unique_ptr<TKeyboardPicture> picture_;
    std::unique_ptr<TPerformancePage> performance_;
    std::unique_ptr<TBacklightPage> backlight_;
    std::unique_ptr<TAssignmentPage> assignment_;
    int editFollower_ = 0;
};
