#pragma once
// The main window: the process frame (construction, single instance, start,
// close and destruction), device attach and input dispatch, the skinned face
// that shows one device at a time, the tray icon and pop-up menus, and the
// services through which device classes and dialogs reach the screen.
#include "app/InstanceProtocol.h"
#include "device/LightSync.h"
#include "dialogs/ProfileExchange.h"
#include "app/StartOptions.h"
#include "device/DeviceTable.h"
#include "skin/MainSkinLayout.h"
#include "skin/Skin.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class THidController;
class THidDevice;
class KeyboardEmulator;
class TKeyboardPages;
class TSkin;
class TSkinImage;
class TBalloonHint;
class TForegroundWatcher;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Interval of the keep-alive timer.
    static constexpr int kKeepAliveMs = 10000;

    explicit TForm1(const StartOptions& options);
    ~TForm1() override;

    // The start step between window creation and the event loop.
    void PostCreateStart();
    // 0 = a plain close hides the window; 1 = exit request, the close goes through.
    int tag = 0;

    // --- devices and pages ---
    bool SelectDevice(int index, bool force);
    bool SelectNextDevice();
    bool SelectPreviousDevice();
    // -1 = the current device's requested (or current) page.
    void ShowDevicePage(int index);
    void BuildPageTabs();
    void RefreshDeviceCaptions();
    void RefreshProfileMenu();
    // profile -1 = the device's selected one; device -1 = the current device.
    void SelectProfileOn(int profile, int device);
    void ShowMainWindow(bool makeVisible, bool reload);
    void KeepAliveTick(int index);
    // The main skin's element actions (action index of the action table, or tab index).
    void MainSkinButton(int action, int tab);
    // Export and import of the current device's selected profile, without dialogs.
    bool ExportProfileTo(const QString& fileName);
    bool ImportProfileFrom(const QString& fileName);

    // --- HID component events ---
    void HidCtrlDeviceChange();
    void HidCtrlDeviceData(THidDevice* device, uint8_t reportId, const QByteArray& data);

    // --- services ---
    void SetUiEnabled(bool enabled);
    bool IsUiEnabled() const { return uiEnabled_; }
    // -1 nothing chosen, 0 the update ran, 1 file error or declined.
    int RunFirmwareUpdate(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                          bool useOffered, const QString& progressElement, const QString& stateElement);
    // The same once the file is known (empty: none chosen).
    int RunFirmwareUpdateFile(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                              bool useOffered, const QString& file, const QString& progressElement,
                              const QString& stateElement);
    void SetProgressSink(TSkin* sink, const QString& stateElement, const QString& progressElement);
    void ClearProgressSink();
    void SinkSetRange(int minimum, int maximum, int value);
    void SinkSetValue(int value);
    void SinkComplete();
    void SinkShowText(int textIndex);
    void SetPendingUpdateCount(int count);
    int PendingUpdateCount() const { return pendingUpdateCount_; }
    void RefreshUpdateControls();
    // mode < 1 fills the exchange block from the device; 0 runs the dialog;
    // the block is then written back. Returns the selected profile or -1.
    int RunProfileManager(int mode, int placement);
    ProfileExchangeBlock& ProfileExchange() { return profileExchange_; }

    // --- light sync and automatic profile switching ---
    const LightSyncRecord& StoredLightSync() const { return lightSync_; }
    // The light sync dialog on a working copy; OK stores, saves and sends it.
    void RunLightSync();
    // Automatic profile switching: wanted (remember) and active.
    void SetShellHookActive(bool active, bool remember);
    TForegroundWatcher* ForegroundWatcher() const { return foregroundWatcher_; }
    // A watched program started: select and commit the profile on the device.
    void ProfileSwitch(int device, int profile);

    // Control pools: each holds at most kPoolLimit controls for the main
    // window's life. A creating service does nothing when the slot is taken or
    // the pool is full, and returns whether the slot holds a control.
    static constexpr int kPoolLimit = 256;
    using EditCallback = std::function<void(QLineEdit*)>;
    using KeyCallback = std::function<void(QLineEdit*, QChar)>;
    using TimerCallback = std::function<void(QTimer*)>;
    bool CreatePopupMenu(QMenu*& slot, QWidget* owner);
    bool CreateEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                    int maxLength);
    bool CreateCenterEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                          int maxLength);
    bool CreateDigitEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                         int maxLength);
    bool CreateTimer(QTimer*& slot, int interval, QObject* owner, TimerCallback callback, bool enabled);
    void PlaceControl(const QRect& rect, QWidget* control, bool focus, uint32_t textColour, uint32_t backColour);
    bool PlaceControlOnElement(TSkin* skin, const QString& name, QWidget* control, bool focus, uint32_t textColour,
                               uint32_t backColour);
    bool PlaceControlOnElementAt(TSkin* skin, const QString& name, QWidget* control, int x, int y, bool focus);
    QAction* AddMenuItem(QMenu* menu, const QString& caption, intptr_t tag);
    void ReportDeviceAction(int action, TClassDevice* device);
    void HideOverlayControls();
    // true: close the main window; false: close the other windows.
    void CloseWindows(bool mainToo);

    // --- accessors ---
    TClassDevice* GetDevice(int index) const { return DeviceAt(index); }
    int GetDeviceCount() const { return deviceMaxCount; }
    TClassDevice* GetCurrentDevice() const { return DeviceAt(currentDevice); }
    QString GetSkinDir() const;
    QString GetConfigDir() const;
    QRect GetMainWindowRect() const { return frameGeometry(); }
    // The value WM_DEVICE_ACTION carries in lParam: fixed for the process's life.
    static intptr_t GetMainWindowHandle();
    bool IsMainWindowVisible() const { return isVisible(); }
    Qt::WindowStates GetMainWindowState() const { return windowState(); }
    QString GetMainFontName() const;
    int GetMainFontCharset() const;
    THidController* GetHidController() const { return hidController_; }
    QMenu* GetKeyFunctionMenu() const { return keyFunctionMenu_; }
    TBalloonHint& GetBalloonHint() const;
    bool IsDemoMode() const;
    TSkin* MainSkin() const { return mainLayout_.page(); }
    TSkinImage* MainImage() const { return Image1; }
    KeyboardEmulator* SimulatedKeyboard() const { return simulatedKeyboard_; }
    THidController* HidController() const { return hidController_; }
    int UiDisableDepth() const { return uiDisableDepth_; }

    // --- tray and pop-up menus ---
    // < 0: by availability; 0: no-device state; > 0: device state.
    void UpdateTrayState(int state);
    bool IsConfigEnabled() const { return configEnabled_; }
    bool HasTrayIcon() const { return trayIcon_ != nullptr; }
    QMenu* TrayMenu() const { return TntPopupMenuTrayIcon; }
    QMenu* ProfileMenu() const { return TntPopupMenuProfileSelect; }
    QMenu* LanguageMenu() const { return TntPopupMenuLanguage; }
    QMenu* DeviceMenu() const { return deviceSelectMenu_; }
    void TrayConfigClick();
    void TrayDoubleClick();
    void TrayExitClick();
    // Opens a menu at an element and calls back with the chosen leaf's tag.
    void PopupMenuWithCallback(QMenu* menu, TSkin* skin, const QString& element, bool beside,
                               const std::function<void(intptr_t tag)>& callback);
    // Opens a menu at an element; the chosen action or null.
    QAction* PopupMenuAtElement(QMenu* menu, TSkin* skin, const QString& element, bool beside);
    // Sizes the top-level items of a menu subtree; true: no skinned menu drawing is installed.
    bool SetMenuHandlers(QMenu* menu, bool measure);
    void DeleteUserData();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool SingleInstanceCheckAndInit();
    void EndOtherInstance(bool deleteData);
    bool Initialise();
    bool BuildMainLayout();
    bool BuildDevicePages(const QPoint& pagePos);
    void CreateHidController();
    static std::vector<DeviceFactory> DeviceFactories();
    void AttachWindowSides();
    void OnInstanceMessage(const InstanceMessage& message);
    void OnKeepAliveTimer();
    void OnDeviceAction(uintptr_t wParam, intptr_t lParam);
    void CreateTrayIcon();
    void CreateMenus();
    void BuildKeyFunctionMenu();
    void ApplyMainTexts();
    void ApplyMainFont(const QString& face, int charset);
    void SetKeyFunctionVisibility();
    QString TabCaption(int tab, bool pageCaption) const;
    void ShowTrayIconState(bool deviceState);
    void PopupDeviceSelect();
    void ResetDefaultClicked();
    void ExportClicked();
    bool ImportClicked();
    void InstallEditorHooks();
    QString RunFileDialog(bool save, const QString& start, const QString& filter, const QString& defaultSuffix);
    void WaitMouseReleaseAfterDialog();
    QString ChooseFirmwareFile(TClassDevice* device);
    void SetControlsEnabledForUi(bool enabled);

    StartOptions options_;
    std::unique_ptr<InstanceGuard> instance_;
    bool terminate_ = false;
    THidController* hidController_ = nullptr;
    KeyboardEmulator* simulatedKeyboard_ = nullptr;
    QIcon normalIcon_;
    QIcon unplugIcon_;
    TSkinImage* Image1 = nullptr;
    TMainSkinLayout mainLayout_;
    std::vector<std::unique_ptr<TKeyboardPages>> windowSides_;
    QTimer* TimerLightSyncSetTickCount = nullptr;
    bool showMainWindowGuard_ = false;
    bool configEnabled_ = false;
    TForegroundWatcher* foregroundWatcher_ = nullptr;
    LightSyncRecord lightSync_{};
    LightSyncRecord lightSyncWork_{};

    // Tray and menus.
    QSystemTrayIcon* trayIcon_ = nullptr;
    bool trayMouseEnabled_ = false;
    QMenu* TntPopupMenuTrayIcon = nullptr;
    QAction* Config = nullptr;
    QAction* N2 = nullptr;
    QAction* CheckUpdate = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit = nullptr;
    QMenu* TntPopupMenuLanguage = nullptr;
    QMenu* TntPopupMenuProfileSelect = nullptr;
    QMenu* deviceSelectMenu_ = nullptr;
    QMenu* keyFunctionMenu_ = nullptr;
    int popupItemWidth_ = 0;

    // User-interface state.
    bool uiEnabled_ = true;
    int uiDisableDepth_ = 0;
    std::vector<std::pair<QPointer<QWidget>, bool>> rememberedEnabled_;

    // Progress sink and updates.
    TSkin* sinkPage_ = nullptr;
    QString sinkStateElement_;
    QString sinkProgressElement_;
    int pendingUpdateCount_ = 0;

    // Profile manager exchange and the pointers it was filled from.
    ProfileExchangeBlock profileExchange_{};
    std::array<const char16_t*, kProfileCount> exchangeNames_{};
    std::array<const char16_t*, kProfileCount> exchangePaths_{};

    QLineEdit* repeatTestEdit_ = nullptr; // shared by the keyboards' performance pages

    // Pool sizes.
    int popupMenuCount_ = 0;
    int editCount_ = 0;
    int centerEditCount_ = 0;
    int timerCount_ = 0;
};

// The main window of the process, once constructed.
TForm1* Form1();
