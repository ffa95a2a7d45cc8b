// Device attach and detach, input dispatch and device selection of the main window.
#include "app/MainWindow.h"
#include "device/HidapiController.h"
#include "keyboard/ClassDevice5172.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"
#include "util/ProcessState.h"

#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {
constexpr int kKeepAliveMs = 10000;
constexpr int kForegroundWaitMs = 1000;
constexpr int kForegroundStepMs = 10;
} // namespace

std::vector<DeviceFactory> TForm1::DeviceFactories()
{
    return {[] { return std::make_unique<TClassDevice5172>(); }};
}

void TForm1::CreateHidController()
{
    if (options_.simulate) {
        auto* controller = new SimHidController(this);
        simulatedKeyboard_ = new KeyboardEmulator(this);
        if (!options_.traceFile.isEmpty() && !simulatedKeyboard_->SetTraceFile(options_.traceFile))
            qCWarning(lcApp) << "cannot write the traffic log" << options_.traceFile;
        controller->PlugIn(simulatedKeyboard_);
        hidController_ = controller;
    } else {
        hidController_ = new HidapiController(this);
    }
    hidController_->readThreadSleepTime = 0;
    SetHidCtrl(hidController_);
    connect(hidController_, &THidController::DeviceChange, this, &TForm1::HidCtrlDeviceChange);
    connect(hidController_, &THidController::DeviceData, this, &TForm1::HidCtrlDeviceData);
}

void TForm1::HidCtrlDeviceData(THidDevice* device, uint8_t reportId, const QByteArray& data)
{
    if (!appStarted || IsTerminating())
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && deviceTable[i]->HandleInputReport(device, reportId, static_cast<int>(data.size()), bytes))
            return;
}

void TForm1::HidCtrlDeviceChange()
{
    if (!appStarted || IsTerminating())
        return;
    const bool wasConnected = AnyConnected();
    bool attached = false;
    bool detached = false;
    int firstNew = -1;
    for (int i = 0; i < deviceMaxCount; ++i) {
        TClassDevice* device = deviceTable[i].get();
        if (!device)
            continue;
        const int rc = device->RefreshAttachment();
        if (rc > 0) {
            attached = true;
            if (firstNew < 0 && device->IsConnected())
                firstNew = i;
        } else if (rc < 0) {
            detached = true;
        }
    }
    if (AnyAvailable(false)) {
        if (detached && !SelectDevice(currentDevice, false))
            SelectNextDevice();
        if (attached) {
            UpdateTrayState();
            if (wasConnected) {
                if (IsFirmwareUpdateRunning() || (firstNew >= 0 && firstNew != currentDevice)) {
                    TClassDevice* target = DeviceAt(firstNew >= 0 ? firstNew : currentDevice);
                    if (target)
                        target->Reload(false);
                }
            } else {
                if (firstNew >= 0)
                    SelectDevice(firstNew, false);
                ShowMainWindow(showAtStart, true);
                showAtStart = false;
            }
        }
        KeepAliveTick(-1);
        shellHookWanted_ = true;
    } else {
        shellHookWanted_ = false;
        UpdateTrayState();
        close();
    }
}

bool TForm1::SelectDevice(int index, bool force)
{
    if (index < 0 || index >= deviceMaxCount || !DeviceAvailable(true, index))
        return false;
    if (force || index != currentDevice) {
        currentDevice = index;
        if (TClassDevice* device = DeviceAt(index))
            device->ShowPage(device->currentPage);
    }
    return true;
}

bool TForm1::SelectNextDevice()
{
    for (int step = 1; step <= deviceMaxCount; ++step)
        if (SelectDevice((currentDevice + step) % deviceMaxCount, false))
            return true;
    return false;
}

bool TForm1::SelectPreviousDevice()
{
    for (int step = 1; step <= deviceMaxCount; ++step)
        if (SelectDevice((currentDevice - step + deviceMaxCount) % deviceMaxCount, false))
            return true;
    return false;
}

void TForm1::UpdateTrayState()
{
    configEnabled_ = AnyAvailable(false);
    if (!configEnabled_)
        hide();
}

void TForm1::ShowMainWindow(bool makeVisible, bool reload)
{
    if (!appStarted || showMainWindowGuard_ || !configEnabled_)
        return;
    showMainWindowGuard_ = true;
    if (!makeVisible)
        makeVisible = isVisible();
    if (AnyAvailable(false)) {
        bool shownByReload = false;
        if (reload || !isVisible()) {
            if (!makeVisible && isVisible())
                hide();
            for (int i = 0; i < deviceMaxCount; ++i)
                if (deviceTable[i])
                    deviceTable[i]->Reload(makeVisible);
            if (SelectDevice(currentDevice, true))
                shownByReload = isVisible();
            else
                SelectNextDevice();
        }
        if (makeVisible) {
            show();
            raise();
            activateWindow();
            qCDebug(lcApp) << "main window shown";
            if (!shownByReload) {
                PumpUntil([this] { return isActiveWindow() || !AnyAvailable(false); },
                          std::chrono::milliseconds(kForegroundWaitMs));
                if (AnyAvailable(false))
                    SelectDevice(currentDevice, false);
            }
        }
        KeepAliveTick(-1);
    }
    showMainWindowGuard_ = false;
}

void TForm1::KeepAliveTick(int index)
{
    if (TClassDevice* device = DeviceAt(index)) {
        device->SendTickReport();
    } else {
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->SendTickReport();
    }
    TimerLightSyncSetTickCount->setInterval(kKeepAliveMs);
    if (TimerLightSyncSetTickCount->isActive())
        TimerLightSyncSetTickCount->start();
}

bool TForm1::BuildMainLayout()
{
    mainSkin_ = CreateSkin(skinDir, QStringLiteral("skin_main.ini"), this, {}, 0, 0, 0, 0);
    return mainSkin_ != nullptr;
}
