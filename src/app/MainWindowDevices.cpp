// Device attach and detach, input dispatch and device selection of the main window.
#include "app/DesktopNotices.h"
#include "app/DesktopReach.h"
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "app/WindowServices.h"
#include "app/NoKeyboardWindow.h"
#include "device/HidapiController.h"
#include "dialogs/FormEdit.h"
#include "keyboard/ClassDevice5172.h"
#include "pages/KeyboardPages.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"
#include "update/FormUpdate.h"
#include "util/ProcessState.h"

#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

// The one place that names the concrete device classes: each factory makes a
// device object together with its window side, so nothing later has to ask
// a TClassDevice what it really is.
std::vector<DeviceFactory> TForm1::DeviceFactories()
{
    return {[this] {
        auto keyboard = std::make_unique<TClassDevice5172>();
        AttachKeyboardPages(*keyboard);
        keyboard_ = keyboard.get();
        return keyboard;
    }};
}

// The keyboard's pages on this window, as its window side.
void TForm1::AttachKeyboardPages(TClassDevice5172& keyboard)
{
    windowSides_.push_back(std::make_unique<TKeyboardPages>(keyboard, *services_));
    keyboard.SetWindowSide(windowSides_.back().get());
}

void TForm1::CreateHidController()
{
    if (options_.simulate) {
        auto* controller = new SimHidController(this);
        simulatedKeyboard_ = new KeyboardEmulator(this);
        // Like a real keyboard, it keeps what was written to it between runs.
        simulatedKeyboard_->KeepMemoryIn(configDir + kEmulatorMemoryFileName);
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

void TForm1::HidCtrlDeviceData(THidDevice* device, uint8_t reportId, const QByteArray& report)
{
    if (!appStarted || IsTerminating())
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(report.constData());
    reach_->NoteKeyboardStateChange();
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && deviceTable[i]->HandleInputReport(device, reportId, static_cast<int>(report.size()), bytes))
            return;
}

void TForm1::HidCtrlDeviceChange()
{
    if (!appStarted || IsTerminating())
        return;
    const bool wasConnected = AnyConnected();
    // An attach loads the profile files; a damaged one is said after it.
    PostDataFileNotices();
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
    if (attached || detached)
        FormEdit()->DevicesChanged(PresentLightSyncTypes(), true);
    if (AnyAvailable(false)) {
        if (detached && !view_->SelectDevice(currentDevice, false))
            view_->SelectNextDevice();
        if (attached) {
            UpdateTrayState(-1);
            if (wasConnected) {
                if (IsFirmwareUpdateRunning() || (firstNew >= 0 && firstNew != currentDevice)) {
                    TClassDevice* target = DeviceAt(firstNew >= 0 ? firstNew : currentDevice);
                    if (target)
                        target->Reload(false);
                }
            } else {
                if (firstNew >= 0)
                    view_->SelectDevice(firstNew, false);
                // The no-keyboard window turns into the main window.
                TNoKeyboardWindow* notice = reach_->NoKeyboardWindow();
                const bool noticeShown = notice && notice->isVisible();
                ShowMainWindow(showAtStart || noticeShown, true);
                if (noticeShown && isVisible())
                    notice->hide();
                showAtStart = false;
            }
        }
        keepAlive_->Tick(-1);
        switching_->SetActive(true, true);
    } else {
        switching_->SetActive(false, true);
        UpdateTrayState(-1);
        close();
    }
    reach_->NoteKeyboardStateChange();
    FormUpdate()->CountPendingUpdates();
    if (hidController_ && KeyboardLockedOut(*hidController_))
        TellKeyboardAccessDenied();
}

