#pragma once
// The abstract device object: one instance per kind of device the program can
// drive, whether or not such a device is plugged in. It owns the link to the
// checked-out HID device, exchanges command/reply and feature reports, and
// offers the virtual operations through which the rest of the program reaches
// device-specific code.
#include "device/HidController.h"
#include "util/EventWait.h"
#include "texts/TextId.h"

#include <QString>
#include <array>
#include <memory>
#include <cstdint>

class QWidget;
struct MacroRecord;
struct LightSyncRecord;

// A device page shown on the main window (a skin page); the device object owns it.
class TDevicePage {
public:
    virtual ~TDevicePage() = default;
    virtual void BringToFront() = 0;
    virtual void Repaint() = 0;
    virtual void ApplyFont(const QString& fontName, int charset) = 0;
};

// (tab caption text index, page caption text index)
struct PageTableEntry {
    TextId tabText;
    TextId captionText;
};

constexpr int kProfileCount = 5;
constexpr int kExecutablePathUnits = 521;
constexpr int kPageCount = 4;
constexpr int kMaxPayloadLength = 251;
constexpr auto kReplyTimeout = std::chrono::milliseconds(5000);
constexpr auto kIdleGap = std::chrono::milliseconds(2);

class TClassDevice {
public:
    TClassDevice(int vendorId, int productId);
    virtual ~TClassDevice();
    TClassDevice(const TClassDevice&) = delete;
    TClassDevice& operator=(const TClassDevice&) = delete;

    // --- fields, in declaration order ---
    bool busy = false;
    bool versionSupported = true;
    int lastReplyCommand = -1;
    int firmwareVersion = -1;
    QString productName;
    SteadyClock::time_point lastIoTick; // monotonic, finer than a millisecond
    bool isVirtualDevice = false;
    int attachSerial = 0;
    int transferSerial = 0;
    int vendorId;
    int productId;
    THidDevice* hidDevice = nullptr;
    bool attachedOnce = false;
    bool ready = false;
    int activeProfile = 0;
    int savedProfile = 0;
    int selectedProfile = 0;
    std::array<std::array<char16_t, kExecutablePathUnits>, kProfileCount> executablePaths{};
    std::array<std::unique_ptr<TDevicePage>, kPageCount> pageSkins{};
    int currentPage = 0;
    int requestedPage = -1;
    QString firmwareFileName;
    int firmwareFileVersion = -1;
    bool firmwareUpdatePending = false;
    bool skipFirmwareUpdate = true;
    const uint8_t* builtinFirmwareData = nullptr;
    unsigned builtinFirmwareLength = 0;

    // --- virtual operations, in their fixed order ---
    virtual void OnDetached() {}
    virtual void OnAttached() {}
    virtual bool OnInputReport(int reportId, const uint8_t* data, int size);
    virtual void ResetFirmwareImage();
    virtual int LoaderKeyReportId() { return 0; }
    virtual int LoaderDataReportId() { return 0; }
    virtual int TickReportId() { return 0; }
    virtual int CommandReportId() = 0;
    virtual bool MatchHidDevice(THidDevice& device);
    virtual int CheckProfileIndex(int index) { return index; }
    virtual void OnProfileSelected(int) {}
    virtual int CheckPageIndex(int index) { return index; }
    virtual void OnPageShown(int) {}
    virtual void Reload(bool showWindow);
    virtual void DiscardChanges(bool) {}
    virtual void CommitProfileSelection(bool keep);
    virtual void ResetCurrentProfile() {}
    virtual bool AcceptsFileName(const QString&) { return true; }
    virtual bool TransferProfileFile(bool, int, const QString&) { return false; }
    virtual MacroRecord* GetAssignmentRecord(int, int) { return nullptr; }
    virtual const char16_t* GetLaunchPath(int, int&, int) { return nullptr; }
    virtual const char16_t* GetSendString(int, int&, int) { return nullptr; }
    virtual const char16_t* GetProfileName(int, const char16_t*& path)
    {
        path = nullptr;
        return nullptr;
    }
    virtual int GetPageTable(const PageTableEntry*& table);
    virtual int MatchProfileExecutable(int profile, const QString& path);
    virtual int BuildPages(const QString& skinFolder, QWidget* form, int left, int top);
    virtual void ApplyFont(const QString& fontName, int charset);
    virtual void ApplyTexts() {}
    virtual void OnMainWindowMoved() {}
    virtual void ApplyLightSync(const LightSyncRecord*, bool, bool) {}
    virtual bool SupportsLightSync() { return true; }
    virtual bool SupportsMouseFunctions() { return true; }
    virtual bool SupportsDpiFunctions() { return true; }
    virtual bool SupportsReportRateFunctions() { return true; }
    virtual bool SupportsShiftFunction() { return false; }
    virtual QString FirmwareFileTypeName() { return QStringLiteral("Hex file"); }
    virtual void DeleteDataFiles() = 0;
    virtual QString DeviceImageFile() = 0;
    virtual QString GetDisplayName() = 0;
    virtual unsigned LightSyncDeviceTypes() = 0;
    virtual uint16_t MinFirmwareVersion() = 0;
    virtual uint16_t MaxFirmwareVersion() = 0;
    virtual QString ProfileFileExtension() = 0;
    virtual QString ProfileFileTypeName() = 0;
    virtual bool SupportsFirmwareUpdate() = 0;
    virtual int FirmwareLoaderKind() = 0;
    virtual QString FirmwareFileMask() = 0;
    virtual QString FirmwareIdentity() = 0;
    virtual bool ParseFirmwareFileName(const QString& name, int& version, uint32_t& secondNumber) = 0;
    // Edits not applied yet, which the device's next attach would drop.
    virtual bool HasUnappliedChanges() { return false; }

    // --- non-virtual operations ---
    bool SendCommand(int command, int parameter, const uint8_t* data, int length);
    bool GetFeatureReport(int reportId, uint8_t* data, int length);
    bool SetFeatureReport(int reportId, const uint8_t* data, int length);
    bool SendTickReport();
    bool HandleInputReport(THidDevice* device, int reportId, int size, const uint8_t* data);
    bool IsConnected() const;
    bool IsVirtual() const;
    bool IsAvailable(bool requireReady) const;
    int RefreshAttachment();
    void SelectProfile(int index);
    void ShowPage(int index);
    void DestroyPages();
    void RepaintPages();
    bool WaitIdleGap();
    void TouchIoTime();

    // Gives the object page `index`; it replaces (and destroys) the previous one.
    void SetPage(int index, std::unique_ptr<TDevicePage> page);

    // How long a command waits for its reply: kReplyTimeout. Only tests
    // shorten it, where what they check does not depend on its length.
    std::chrono::milliseconds ReplyTimeout() const { return replyTimeout_; }
    void SetReplyTimeout(std::chrono::milliseconds timeout) { replyTimeout_ = timeout; }

private:
    bool TransferAllowed() const;
    bool FeatureTransfer(int reportId, uint8_t* data, int length, bool set);

    std::chrono::milliseconds replyTimeout_ = kReplyTimeout;
};

// The HID controller every device object talks through (the main window's).
THidController* HidCtrl();
void SetHidCtrl(THidController* controller);
