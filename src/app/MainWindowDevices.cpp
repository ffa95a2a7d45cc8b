// Device attach and detach, input dispatch and device selection of the main window.
#include "app/DesktopNotices.h"
#include "app/MainWindow.h"
#include "app/NoKeyboardWindow.h"
#include "device/HidapiController.h"
#include "dialogs/FormEdit.h"
#include "keyboard/ClassDevice5172.h"
#include "pages/KeyboardPages.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"
#include "update/FormUpdate.h"
#include "util/ProcessState.h"

#include <QGuiApplication>
#include <QLineEdit>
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
    KeyboardPagesHost host;
    host.setUiEnabled = [this](bool enabled) { SetUiEnabled(enabled); };
    host.isMainWindowVisible = [this] { return isVisible(); };
    host.isCurrentDevice = [this, device = &keyboard] { return GetCurrentDevice() == device; };
    host.isShowingKeyboard = [this, device = &keyboard] {
        return GetCurrentDevice() == device && isVisible() && !isMinimized() && isActiveWindow() && IsUiEnabled()
               && !IsPopupMenuShowing() && !IsSkinHandlerRunning()
               && !(QGuiApplication::mouseButtons() & Qt::LeftButton);
    };
    host.postDeviceAction = [this](int wParam) {
        QCoreApplication::postEvent(this, new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(wParam),
                                                                  GetMainWindowHandle()));
    };
    host.repeatTestEdit = [this]() -> QWidget* {
        CreateEdit(repeatTestEdit_, false, this, {}, {}, 0);
        return repeatTestEdit_;
    };
    host.placeOnElement = [this](TSkin* page, const QString& element, QWidget* control) {
        return PlaceControlOnElement(page, element, control, false, 0xFFFFFF, 0x80000000);
    };
    host.popupAssignmentMenu = [this](TSkin* page, const QString& element,
                                      const std::function<void(intptr_t)>& chosen) {
        PopupMenuWithCallback(GetKeyFunctionMenu(), page, element, false, chosen);
    };
    host.colourEdit = [this](int channel) -> QLineEdit* {
        if (channel < 0 || channel >= int(colourEdits_.size()))
            return nullptr;
        CreateDigitEdit(colourEdits_[size_t(channel)], false, this, {}, {}, 3);
        return colourEdits_[size_t(channel)];
    };
    windowSides_.push_back(std::make_unique<TKeyboardPages>(keyboard, std::move(host)));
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
    NoteKeyboardStateChange();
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
        if (detached && !SelectDevice(currentDevice, false))
            SelectNextDevice();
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
                    SelectDevice(firstNew, false);
                // The no-keyboard window turns into the main window.
                const bool noticeShown = noKeyboardWindow_ && noKeyboardWindow_->isVisible();
                ShowMainWindow(showAtStart || noticeShown, true);
                if (noticeShown && isVisible())
                    noKeyboardWindow_->hide();
                showAtStart = false;
            }
        }
        KeepAliveTick(-1);
        SetShellHookActive(true, true);
    } else {
        SetShellHookActive(false, true);
        UpdateTrayState(-1);
        close();
    }
    NoteKeyboardStateChange();
    FormUpdate()->CountPendingUpdates();
    if (hidController_ && KeyboardLockedOut(*hidController_))
        TellKeyboardAccessDenied();
}

