#pragma once
// The main window: the process frame (construction, single instance, start,
// close and destruction), device attach and input dispatch. What it does
// beyond that lives in collaborators with their own files, reached through
// the accessors below: the tray and its menus (TTrayMenus), the control pools
// (TControlPools), nested disabling (TUiLock), the firmware update run
// (TUpdateRun), the profile exchange (TProfileExchange), the device shown with
// its tabs and captions (TDeviceView), the main page's elements
// (TMainPageActions), device actions (TDeviceActions), light sync
// (TLightSyncSettings), automatic profile switching (TProfileSwitching), the
// keep-alive tick (TKeepAlive) and the desktop's reach (TDesktopReach). Its
// windows and pages ask it for things through IMainWindow (TWindowServices).
#include "app/ControlPools.h"
#include "app/InstanceProtocol.h"
#include "app/ProfileExchange.h"
#include "app/StartOptions.h"
#include "app/TrayMenus.h"
#include "app/UiLock.h"
#include "app/UpdateRun.h"
#include "device/DeviceTable.h"

#include <QWidget>
#include <memory>
#include <vector>

class THidController;
class THidDevice;
class KeyboardEmulator;
class TClassDevice5172;
class TKeyboardPages;
class TSkin;
class TSkinImage;
class TDeviceView;
class TMainPageActions;
class TDeviceActions;
class TLightSyncSettings;
class TProfileSwitching;
class TKeepAlive;
class TDesktopReach;
class TWindowServices;
class TDialogWindows;

class TForm1 : public QWidget {
public:
    explicit TForm1(const StartOptions& options);
    ~TForm1() override;

    // The start step between window creation and the event loop.
    void PostCreateStart();
    // 0 = a plain close hides the window; 1 = exit request, the close goes through.
    int tag = 0;

    // --- collaborators ---
    TTrayMenus& Tray() { return *tray_; }
    TControlPools& Pools() { return pools_; }
    TUiLock& UiLock() { return uiLock_; }
    TUpdateRun& Updates() { return updates_; }
    TProfileExchange& Exchange() { return exchange_; }
    TDeviceView& View() { return *view_; }
    TMainPageActions& Actions() { return *actions_; }
    TDeviceActions& DeviceActions() { return *deviceActions_; }
    TLightSyncSettings& LightSync() { return *lightSync_; }
    TProfileSwitching& Switching() { return *switching_; }
    TKeepAlive& KeepAlive() { return *keepAlive_; }
    TDesktopReach& Reach() { return *reach_; }
    // What the windows and pages ask of this window.
    TWindowServices& Services() { return *services_; }

    // --- what it holds ---
    TSkin* MainSkin() const;
    TSkinImage* MainImage() const { return Image1; }
    THidController* HidController() const { return hidController_; }
    KeyboardEmulator* SimulatedKeyboard() const { return simulatedKeyboard_; }
    TClassDevice5172* Keyboard() const { return keyboard_; }

    // --- the window ---
    void ShowMainWindow(bool makeVisible, bool reload);
    // Nested: the outermost disable also pauses profile switching and the tray.
    void SetUiEnabled(bool enabled);
    // < 0: by availability; 0: no-device state; > 0: device state.
    void UpdateTrayState(int state);
    // true: close the main window; false: close the other windows.
    void CloseWindows(bool mainToo);
    void DeleteUserData();

    // --- HID component events ---
    void HidCtrlDeviceChange();
    void HidCtrlDeviceData(THidDevice* device, uint8_t reportId, const QByteArray& report);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool SingleInstanceCheckAndInit();
    void EndOtherInstance(bool deleteData);
    bool Initialise();
    void CreateHidController();
    std::vector<DeviceFactory> DeviceFactories();
    void AttachKeyboardPages(TClassDevice5172& keyboard);
    void OnInstanceMessage(const InstanceMessage& message);

    StartOptions options_;
    std::unique_ptr<InstanceGuard> instance_;
    bool terminate_ = false;
    THidController* hidController_ = nullptr;
    KeyboardEmulator* simulatedKeyboard_ = nullptr;
    TClassDevice5172* keyboard_ = nullptr; // made by the device factory
    TSkinImage* Image1 = nullptr;
    std::vector<std::unique_ptr<TKeyboardPages>> windowSides_;
    bool showMainWindowGuard_ = false;

    // Made in the constructor body, so that its menus follow the main image among the window's children.
    std::unique_ptr<TTrayMenus> tray_;
    TControlPools pools_{this};
    TUiLock uiLock_{this};
    TUpdateRun updates_{this};
    std::unique_ptr<TWindowServices> services_;
    TProfileExchange exchange_;
    std::unique_ptr<TDeviceView> view_;
    std::unique_ptr<TMainPageActions> actions_;
    std::unique_ptr<TDeviceActions> deviceActions_;
    std::unique_ptr<TLightSyncSettings> lightSync_;
    std::unique_ptr<TProfileSwitching> switching_;
    std::unique_ptr<TKeepAlive> keepAlive_;
    std::unique_ptr<TDesktopReach> reach_;
    // The other windows, made last, in their fixed order.
    std::unique_ptr<TDialogWindows> windows_;
};

// A profile's title (0-based): the name the user gave it, or "PROFILE" and its number.
QString ProfileTitle(TClassDevice* device, int profile);
