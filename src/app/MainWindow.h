#pragma once
// The main window: the process frame (construction, single instance, start,
// close and destruction), device attach and input dispatch, and the skinned
// face that shows one device at a time.
#include "app/InstanceProtocol.h"
#include "app/StartOptions.h"
#include "device/DeviceTable.h"
#include "skin/Skin.h"

#include <QIcon>
#include <QWidget>
#include <memory>

class QTimer;
class THidController;
class THidDevice;
class KeyboardEmulator;
class TSkin;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const StartOptions& options);
    ~TForm1() override;

    // The start step between window creation and the event loop.
    void PostCreateStart();
    // 0 = a plain close hides the window; 1 = exit request, the close goes through.
    int tag = 0;

    // Device selection and showing the window.
    bool SelectDevice(int index, bool force);
    bool SelectNextDevice();
    bool SelectPreviousDevice();
    void ShowMainWindow(bool makeVisible, bool reload);
    void KeepAliveTick(int index);

    // HID component events.
    void HidCtrlDeviceChange();
    void HidCtrlDeviceData(THidDevice* device, uint8_t reportId, const QByteArray& data);

    void DeleteUserData();
    THidController* HidController() const { return hidController_; }
    KeyboardEmulator* SimulatedKeyboard() const { return simulatedKeyboard_; }
    TSkin* MainSkin() const { return mainSkin_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool SingleInstanceCheckAndInit();
    void EndOtherInstance(bool deleteData);
    bool Initialise();
    bool BuildMainLayout();
    void CreateHidController();
    static std::vector<DeviceFactory> DeviceFactories();
    void OnInstanceMessage(const InstanceMessage& message);
    void UpdateTrayState();
    void OnKeepAliveTimer();

    StartOptions options_;
    std::unique_ptr<InstanceGuard> instance_;
    bool terminate_ = false;
    THidController* hidController_ = nullptr;
    KeyboardEmulator* simulatedKeyboard_ = nullptr;
    QIcon normalIcon_;
    QIcon unplugIcon_;
    TSkinPtr mainSkin_;
    QTimer* TimerLightSyncSetTickCount = nullptr;
    bool showMainWindowGuard_ = false;
    bool configEnabled_ = false;
    bool shellHookWanted_ = false;
};

// The main window of the process, once constructed.
TForm1* Form1();
