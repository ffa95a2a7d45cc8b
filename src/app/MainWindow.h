#pragma once
// The main window: the process frame (construction, single instance, start,
// close and destruction), device attach and input dispatch, and the skinned
// face that shows one device at a time. Its services live in collaborators
// with their own files: the tray and its menus (TTrayMenus), the control
// pools (TControlPools), nested disabling (TUiLock), the progress sink and
// the firmware update run (TUpdateRun) and the profile exchange
// (TProfileExchange); the forwarding members below keep the names the rest of
// the program calls.
#include "app/ControlPools.h"
#include "app/InstanceProtocol.h"
#include "device/LightSync.h"
#include "app/ProfileExchange.h"
#include "app/StartOptions.h"
#include "app/TrayMenus.h"
#include "app/UiLock.h"
#include "app/UpdateRun.h"
#include "device/DeviceTable.h"
#include "skin/MainSkinLayout.h"
#include "skin/Skin.h"
#include "texts/TextId.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QTimer;
class THidController;
class THidDevice;
class KeyboardEmulator;
class TClassDevice5172;
class TKeyboardPages;
class TSkin;
class TSkinImage;
class TBalloonHint;
class TForegroundWatcher;
class TKeyboardOperations;
class TBusService;
class TNoKeyboardWindow;
struct InstanceReply;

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

    // --- collaborators ---
    TTrayMenus& Tray() { return *tray_; }
    TControlPools& Pools() { return pools_; }
    TUpdateRun& Updates() { return updates_; }
    TProfileExchange& Exchange() { return exchange_; }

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
    // "Apply" and "Reset": every device's edits made active and saved, or thrown away.
    void ApplyChanges();
    void DiscardChanges();
    bool HasUnappliedChanges() const;
    // Export and import of the current device's selected profile, without dialogs.
    bool ExportProfileTo(const QString& fileName) { return exchange_.ExportProfileTo(fileName); }
    bool ImportProfileFrom(const QString& fileName) { return exchange_.ImportProfileFrom(fileName); }

    // --- HID component events ---
    void HidCtrlDeviceChange();
    void HidCtrlDeviceData(THidDevice* device, uint8_t reportId, const QByteArray& report);

    // --- services ---
    void SetUiEnabled(bool enabled);
    bool IsUiEnabled() const { return uiLock_.IsEnabled(); }
    int UiDisableDepth() const { return uiLock_.Depth(); }
    // -1 nothing chosen, 0 the update ran, 1 file error or declined.
    int RunFirmwareUpdate(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                          bool useOffered, const QString& progressElement, const QString& stateElement)
    {
        return updates_.Run(device, pathEdit, sink, confirmOffered, useOffered, progressElement, stateElement);
    }
    // The same once the file is known (empty: none chosen).
    int RunFirmwareUpdateFile(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                              bool useOffered, const QString& file, const QString& progressElement,
                              const QString& stateElement)
    {
        return updates_.RunFile(device, pathEdit, sink, confirmOffered, useOffered, file, progressElement,
                                stateElement);
    }
    void SetProgressSink(TSkin* sink, const QString& stateElement, const QString& progressElement)
    {
        updates_.SetProgressSink(sink, stateElement, progressElement);
    }
    void ClearProgressSink() { updates_.ClearProgressSink(); }
    void SinkSetRange(int minimum, int maximum, int value) { updates_.SinkSetRange(minimum, maximum, value); }
    void SinkSetValue(int value) { updates_.SinkSetValue(value); }
    void SinkComplete() { updates_.SinkComplete(); }
    void SinkShowText(TextId textIndex) { updates_.SinkShowText(textIndex); }
    void SetPendingUpdateCount(int count) { updates_.SetPendingUpdateCount(count, MainSkin(), GetCurrentDevice()); }
    int PendingUpdateCount() const { return updates_.PendingUpdateCount(); }
    void RefreshUpdateControls() { updates_.RefreshUpdateControls(MainSkin(), GetCurrentDevice()); }
    // mode < 1 fills the exchange block from the device; 0 runs the dialog;
    // the block is then written back. Returns the selected profile or -1.
    int RunProfileManager(int mode, int /*placement*/) { return exchange_.RunProfileManager(mode); }
    ProfileExchangeBlock& ProfileExchange() { return exchange_.Block(); }

    // --- light sync and automatic profile switching ---
    const LightSyncRecord& StoredLightSync() const { return lightSync_; }
    // The light sync dialog on a working copy; OK stores, saves and sends it.
    void RunLightSync();
    // Automatic profile switching: wanted (remember) and active.
    void SetShellHookActive(bool active, bool remember);
    TForegroundWatcher* ForegroundWatcher() const { return foregroundWatcher_; }
    // A watched program started: select and commit the profile on the device.
    void ProfileSwitch(int device, int profile);

    // Control pools (see TControlPools).
    static constexpr int kPoolLimit = TControlPools::kPoolLimit;
    using EditCallback = TControlPools::EditCallback;
    using KeyCallback = TControlPools::KeyCallback;
    using TimerCallback = TControlPools::TimerCallback;
    bool CreatePopupMenu(QMenu*& slot, QWidget* owner) { return pools_.CreatePopupMenu(slot, owner); }
    bool CreateEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                    int maxLength)
    {
        return pools_.CreateEdit(slot, readOnly, owner, std::move(change), std::move(key), maxLength);
    }
    bool CreateCenterEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                          int maxLength)
    {
        return pools_.CreateCenterEdit(slot, readOnly, owner, std::move(change), std::move(key), maxLength);
    }
    bool CreateDigitEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                         int maxLength)
    {
        return pools_.CreateDigitEdit(slot, readOnly, owner, std::move(change), std::move(key), maxLength);
    }
    bool CreateTimer(QTimer*& slot, int interval, QObject* owner, TimerCallback callback, bool enabled)
    {
        return pools_.CreateTimer(slot, interval, owner, std::move(callback), enabled);
    }
    void PlaceControl(const QRect& rect, QWidget* control, bool focus, uint32_t textColour, uint32_t backColour)
    {
        pools_.PlaceControl(rect, control, focus, textColour, backColour);
    }
    bool PlaceControlOnElement(TSkin* skin, const QString& name, QWidget* control, bool focus, uint32_t textColour,
                               uint32_t backColour)
    {
        return pools_.PlaceControlOnElement(skin, name, control, focus, textColour, backColour);
    }
    bool PlaceControlOnElementAt(TSkin* skin, const QString& name, QWidget* control, int x, int y, bool focus)
    {
        return pools_.PlaceControlOnElementAt(skin, name, control, x, y, focus);
    }
    void HideOverlayControls() { pools_.HideOverlayControls(); }
    QAction* AddMenuItem(QMenu* menu, const QString& caption, intptr_t itemTag)
    {
        return TTrayMenus::AddMenuItem(menu, caption, itemTag);
    }
    void ReportDeviceAction(int action, TClassDevice* device);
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
    QMenu* GetKeyFunctionMenu() const { return tray_->KeyFunctionMenu(); }
    TBalloonHint& GetBalloonHint() const;
    bool IsDemoMode() const;
    TSkin* MainSkin() const { return mainLayout_.page(); }
    TSkinImage* MainImage() const { return Image1; }
    KeyboardEmulator* SimulatedKeyboard() const { return simulatedKeyboard_; }
    THidController* HidController() const { return hidController_; }

    // --- tray and pop-up menus (see TTrayMenus) ---
    // < 0: by availability; 0: no-device state; > 0: device state.
    void UpdateTrayState(int state);
    bool IsConfigEnabled() const { return tray_->IsConfigEnabled(); }
    bool HasTrayIcon() const { return tray_->HasTrayIcon(); }
    QMenu* TrayMenu() const { return tray_->TrayMenu(); }
    QMenu* ProfileMenu() const { return tray_->ProfileMenu(); }
    QMenu* LanguageMenu() const { return tray_->LanguageMenu(); }
    QMenu* DeviceMenu() const { return tray_->DeviceMenu(); }
    void TrayConfigClick() { tray_->ConfigClick(); }
    void TrayDoubleClick() { tray_->DoubleClick(); }
    void TrayExitClick() { tray_->ExitClick(); }
    // Opens a menu at an element and calls back with the chosen leaf's tag.
    void PopupMenuWithCallback(QMenu* menu, TSkin* skin, const QString& element, bool beside,
                               const std::function<void(intptr_t tag)>& callback)
    {
        tray_->PopupWithCallback(menu, skin, element, beside, GetCurrentDevice(), callback);
    }
    // Opens a menu at an element; the chosen action or null.
    QAction* PopupMenuAtElement(QMenu* menu, TSkin* skin, const QString& element, bool beside)
    {
        return tray_->PopupAtElement(menu, skin, element, beside);
    }
    // Sizes the top-level items of a menu subtree; true: no skinned menu drawing is installed.
    bool SetMenuHandlers(QMenu* menu, bool measure) { return tray_->SetMenuHandlers(menu, measure); }
    void DeleteUserData();

    // --- reaching the program from the desktop (bus, command line, tray) ---
    TKeyboardOperations& Operations() const { return *operations_; }
    TNoKeyboardWindow* NoKeyboardWindow() const { return noKeyboardWindow_; }
    // The main window when a keyboard is there, otherwise the no-keyboard window.
    void ShowWindowOrNotice();
    // Something the bus and the tray show may have changed.
    void NoteKeyboardStateChange();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool SingleInstanceCheckAndInit();
    void EndOtherInstance(bool deleteData);
    bool Initialise();
    bool BuildMainLayout();
    bool BuildDevicePages(const QPoint& pagePos);
    // Ctrl+Tab, Ctrl+Shift+Tab and Alt+1..3 press a page tab; true when the key was one of them.
    bool PageSwitchKey(const QKeyEvent& key);
    void CreateHidController();
    std::vector<DeviceFactory> DeviceFactories();
    void AttachKeyboardPages(TClassDevice5172& keyboard);
    void OnInstanceMessage(const InstanceMessage& message);
    void OnKeepAliveTimer();
    void OnDeviceAction(uintptr_t wParam, intptr_t lParam);
    void ApplyMainTexts();
    void ApplyMainFont(const QString& face, int charset);
    QString TabCaption(int tab, bool pageCaption) const;
    void PopupDeviceSelect();
    void ResetDefaultClicked();
    void InstallEditorHooks();
    void CreateOperations();
    void StartDesktopReach();
    void ShowNoKeyboardWindow();
    void RefreshTrayKeyboardItems();
    void TellTrayResult(bool ok, const QString& message);
    InstanceReply OnInstanceCommand(const QStringList& words);

    StartOptions options_;
    std::unique_ptr<InstanceGuard> instance_;
    bool terminate_ = false;
    THidController* hidController_ = nullptr;
    KeyboardEmulator* simulatedKeyboard_ = nullptr;
    TClassDevice5172* keyboard_ = nullptr; // made by the device factory
    TKeyboardOperations* operations_ = nullptr;
    TBusService* bus_ = nullptr;
    TNoKeyboardWindow* noKeyboardWindow_ = nullptr;
    TSkinImage* Image1 = nullptr;
    TMainSkinLayout mainLayout_;
    std::vector<std::unique_ptr<TKeyboardPages>> windowSides_;
    QTimer* TimerLightSyncSetTickCount = nullptr;
    bool showMainWindowGuard_ = false;
    TForegroundWatcher* foregroundWatcher_ = nullptr;
    LightSyncRecord lightSync_{};
    LightSyncRecord lightSyncWork_{};
    QLineEdit* repeatTestEdit_ = nullptr; // shared by the keyboards' performance pages
    std::array<QLineEdit*, 3> colourEdits_{}; // red, green, blue of the backlight pages' colour preview

    // Made in the constructor body, so that its menus follow the main image among the window's children.
    std::unique_ptr<TTrayMenus> tray_;
    TControlPools pools_{this};
    TUiLock uiLock_{this};
    TUpdateRun updates_{this};
    TProfileExchange exchange_;
};

// The main window of the process, once constructed.
TForm1* Form1();
// A profile's title (0-based): the name the user gave it, or "PROFILE" and its number.
QString ProfileTitle(TClassDevice* device, int profile);
