/*
 * Drives a HID device from its attachment through transfers to the pages shown for it.
 * RefreshAttachment checks the device out, drops it once unplugged, and counts attachments in
 * attachSerial. SendCommand and FeatureTransfer remember that count, because events handled during
 * their waits can replace the device, and they give up when it has changed. A command's reply
 * arrives separately through HandleInputReport, which leaves its first byte in lastReplyCommand
 * for the waiting SendCommand. A device outside its supported firmware range stays attached, but
 * transfers and input reports are refused.
 */
#include "device/ClassDevice.h"
#include "util/ProcessState.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {
THidController* hidController = nullptr;

constexpr PageTableEntry kBasePages[] = {{TextId::Performance, TextId::Performance}, {TextId::Backlight, TextId::Backlight}, {TextId::Assignment, TextId::Assignment}};
constexpr int kStagingBufferSize = 256;
constexpr int kStackFeatureLimit = 1025;
} // namespace

THidController* HidCtrl() { return hidController; }
void SetHidCtrl(THidController* controller) { hidController = controller; }

TClassDevice::TClassDevice(int vendor, int product)
    : lastIoTick(SteadyClock::now())
    , vendorId(vendor)
    , productId(product)
{
}

TClassDevice::~TClassDevice() { DestroyPages(); }

// --- base behaviour of the virtual operations ---

bool TClassDevice::OnInputReport(int, const uint8_t*, int) { return false; }

void TClassDevice::ResetFirmwareImage()
{
    firmwareFileVersion = -1;
    firmwareFileName.clear();
    builtinFirmwareData = nullptr;
    builtinFirmwareLength = 0;
}

bool TClassDevice::MatchHidDevice(THidDevice&) { return false; }

void TClassDevice::Reload(bool)
{
    if (IsVirtual() || IsConnected())
        SelectProfile(activeProfile);
}

void TClassDevice::CommitProfileSelection(bool keep)
{
    if (keep)
        savedProfile = selectedProfile;
}

int TClassDevice::GetPageTable(const PageTableEntry*& table)
{
    table = kBasePages;
    return static_cast<int>(std::size(kBasePages));
}

int TClassDevice::MatchProfileExecutable(int profile, const QString& path)
{
    if (profile < 0 || profile >= kProfileCount)
        return -1;
    const auto& units = executablePaths[profile];
    // The stored path ends at its first NUL; without one, all kExecutablePathUnits units are used.
    const auto length = std::find(units.begin(), units.end(), u'\0') - units.begin();
    QString stored = QString::fromUtf16(units.data(), length);
    return stored.compare(path, Qt::CaseInsensitive) == 0 ? savedProfile : -1;
}

int TClassDevice::BuildPages(const QString&, QWidget*, int, int)
{
    DestroyPages();
    currentPage = 0;
    return 1;
}

void TClassDevice::ApplyFont(const QString& fontName, int charset)
{
    for (auto& page : pageSkins)
        if (page)
            page->ApplyFont(fontName, charset);
}

// --- transfers ---

bool TClassDevice::TransferAllowed() const
{
    if (!versionSupported)
        return false;
    // Keeps ordinary commands and feature reports out of a download running on this same device.
    if (IsFirmwareDownloadActive() && GetFirmwareUpdateDevice() == this)
        return false;
    return IsConnected();
}

bool TClassDevice::WaitIdleGap()
{
    // Keeps transfers kIdleGap apart: after one at 10 ms the next may start at 12 ms. The wait
    // ends early if the device is lost or attached anew, and the result is then false.
    const auto until = lastIoTick + kIdleGap;
    PumpUntil([this] { return !IsConnected() || transferSerial != attachSerial; }, until);
    return transferSerial == attachSerial && IsConnected();
}

void TClassDevice::TouchIoTime() { lastIoTick = SteadyClock::now(); }

bool TClassDevice::SendCommand(int command, int parameter, const uint8_t* data, int length)
{
    bool result = false;
    busy = true;
    // Kept locally: a transfer nested in one of the waits below (an attach
    // talks to the keyboard) leaves its own serial in transferSerial.
    const int serial = attachSerial;
    transferSerial = serial;
    // The 5 header bytes and at most 251 payload bytes fill the 256-byte staging buffer exactly,
    // so this length check is what keeps the copy below within it.
    if (hidDevice && length >= 0 && length <= kMaxPayloadLength && TransferAllowed()) {
        uint8_t staging[kStagingBufferSize] = {};
        staging[0] = static_cast<uint8_t>(CommandReportId());
        staging[1] = static_cast<uint8_t>(command);
        // Low byte first: parameter 0x1234 goes out as 0x34, 0x12, and bits above the lowest 16
        // are dropped.
        staging[2] = static_cast<uint8_t>(parameter & 0xFF);
        staging[3] = static_cast<uint8_t>((parameter >> 8) & 0xFF);
        staging[4] = static_cast<uint8_t>(length);
        if (data && length > 0)
            std::memcpy(staging + 5, data, static_cast<size_t>(length));
        // Cleared before the write, so that an earlier reply to the same command cannot pass for
        // this one's.
        lastReplyCommand = -1;
        const size_t reportLength = std::min<size_t>(hidDevice->Caps().outputReportByteLength, kStagingBufferSize);
        size_t written = 0;
        // WaitIdleGap alone can miss a new attachment. If the serial goes from 4 to 5 during the
        // wait and a nested transfer leaves 5 in transferSerial, its check passes, while the local
        // 4 still shows the change.
        if (!WaitIdleGap() || attachSerial != serial) {
            TouchIoTime();
        } else {
            const bool ok = hidDevice->Write(staging, reportLength, written);
            TouchIoTime();
            if (ok && written == reportLength) {
                // Handles events until the reply arrives, the device is lost or replaced, or the
                // timeout passes. The result is worked out afterwards from the same state, so a
                // timeout gives false.
                PumpUntil([this, command, serial] {
                    return serial != attachSerial || !IsConnected() || lastReplyCommand == command;
                }, ReplyTimeout());
                result = serial == attachSerial && lastReplyCommand == command;
            }
        }
    }
    busy = false;
    transferSerial = attachSerial;
    return result;
}

bool TClassDevice::FeatureTransfer(int reportId, uint8_t* data, int length, bool set)
{
    const int serial = attachSerial;
    transferSerial = serial;
    bool result = false;
    if (length > 0 && TransferAllowed()) {
        // Small reports live on the stack, large ones on the heap.
        uint8_t stackBuffer[kStackFeatureLimit];
        std::vector<uint8_t> heapBuffer;
        uint8_t* buffer = stackBuffer;
        // The report id takes one extra byte: a length of 1024 needs 1025 bytes and fits the stack
        // buffer, while 1025 needs 1026 and goes to the heap.
        if (length + 1 > kStackFeatureLimit) {
            heapBuffer.resize(static_cast<size_t>(length) + 1);
            buffer = heapBuffer.data();
        }
        std::memset(buffer, 0, static_cast<size_t>(length) + 1);
        buffer[0] = static_cast<uint8_t>(reportId);
        if (set)
            std::memcpy(buffer + 1, data, static_cast<size_t>(length));
        if (WaitIdleGap() && attachSerial == serial) {
            if (set) {
                // A read counts only if the report id comes back unchanged in byte 0. With null
                // `data` it can still succeed, and the content is dropped.
                result = hidDevice->SetFeature(buffer, static_cast<size_t>(length) + 1);
            } else if (hidDevice->GetFeature(buffer, static_cast<size_t>(length) + 1) && buffer[0] == reportId) {
                if (data)
                    std::memcpy(data, buffer + 1, static_cast<size_t>(length));
                result = true;
            }
        }
        TouchIoTime();
    }
    transferSerial = attachSerial;
    return result;
}

bool TClassDevice::GetFeatureReport(int reportId, uint8_t* data, int length)
{
    return FeatureTransfer(reportId, data, length, false);
}

bool TClassDevice::SetFeatureReport(int reportId, const uint8_t* data, int length)
{
    if (!data)
        return false;
    return FeatureTransfer(reportId, const_cast<uint8_t*>(data), length, true);
}

bool TClassDevice::SendTickReport()
{
    const int reportId = TickReportId();
    if (reportId == 0)
        return false;
    const uint32_t tick = TickCount();
    // Least significant byte first: tick 0x11223344 is sent as 44 33 22 11.
    const uint8_t bytes[4] = {static_cast<uint8_t>(tick), static_cast<uint8_t>(tick >> 8),
                              static_cast<uint8_t>(tick >> 16), static_cast<uint8_t>(tick >> 24)};
    return SetFeatureReport(reportId, bytes, 4);
}

bool TClassDevice::HandleInputReport(THidDevice* device, int reportId, int size, const uint8_t* data)
{
    if (IsTerminating() || !versionSupported || device != hidDevice || !IsConnected())
        return false;
    // Only a report that the subclass accepts can end SendCommand's wait. The base OnInputReport
    // refuses them all, so a class that sends commands has to override it.
    if (!OnInputReport(reportId, data, size))
        return false;
    lastReplyCommand = size > 0 ? data[0] : -1;
    return true;
}

// --- attach state ---

bool TClassDevice::IsConnected() const
{
    return hidDevice && hidDevice->IsPluggedIn() && hidDevice->IsCheckedOut();
}

bool TClassDevice::IsVirtual() const { return isVirtualDevice || vendorId < 0 || productId < 0; }

bool TClassDevice::IsAvailable(bool requireReady) const
{
    const bool updating = IsFirmwareUpdateRunning();
    // The device being updated counts as present even while it is unplugged. During an update
    // `requireReady` is ignored for every device that counts as present.
    const bool present = (updating && GetFirmwareUpdateDevice() == this) || IsVirtual() || IsConnected();
    if (!present)
        return false;
    return updating || !requireReady || ready;
}

namespace {
TClassDevice* matchingDevice = nullptr;
}

// Returns 1 after an attach, -1 if the device was lost and no other was found, and 0 if nothing
// changed. A loss does not end the call: the search follows at once, so a device replaced between
// two calls gives 1.
int TClassDevice::RefreshAttachment()
{
    if (IsTerminating())
        return 0;
    int result = 0;
    THidController* controller = HidCtrl();
    // The handle is returned to the controller before the pointer is cleared, and the fields are
    // reset before OnDetached, so the hook already sees a detached device.
    if (hidDevice && hidDevice->IsCheckedOut() && !hidDevice->IsPluggedIn()) {
        if (controller)
            controller->CheckIn(hidDevice);
        hidDevice = nullptr;
        firmwareVersion = -1;
        productName.clear();
        ready = false;
        busy = false;
        skipFirmwareUpdate = true;
        firmwareUpdatePending = false;
        ResetFirmwareImage();
        executablePaths = {};
        OnDetached();
        TouchIoTime();
        result = -1;
    }
    if (hidDevice)
        return result;
    if (controller) {
        // The callback captures nothing, so this file-level pointer tells it which object is
        // asking. It is set only for the duration of the search.
        matchingDevice = this;
        controller->CheckOutByCallback(hidDevice, [](THidDevice& device) {
            return matchingDevice && matchingDevice->MatchHidDevice(device);
        });
        matchingDevice = nullptr;
    }
    if (IsVirtual() && !attachedOnce)
        result = 1;
    // A virtual device goes on without hardware and skips the version check; any other device
    // needs a connected HID device from here on.
    if (!IsVirtual() && !IsConnected())
        return result;
    if (IsConnected()) {
        // Raised before the hooks below run, so a transfer still waiting on the previous
        // attachment sees a different serial and fails.
        ++attachSerial;
        TouchIoTime();
        busy = false;
        const HidAttributes attributes = hidDevice->Attributes();
        firmwareVersion = attributes.versionNumber;
        productName = hidDevice->ProductString();
        // Both limits are included. Outside them TransferAllowed refuses, so anything OnAttached
        // tries to send, and the tick report below, fails.
        versionSupported = MinFirmwareVersion() <= firmwareVersion && firmwareVersion <= MaxFirmwareVersion();
        ResetFirmwareImage();
    } else {
        versionSupported = true;
    }
    executablePaths = {};
    OnAttached();
    if (IsConnected())
        SendTickReport();
    attachedOnce = true;
    return 1;
}

// --- profiles and pages ---

void TClassDevice::SelectProfile(int index)
{
    // The subclass may replace the index or reject it with a negative one, so the range is checked
    // on what it returns.
    index = CheckProfileIndex(index);
    if (index < 0 || index >= kProfileCount)
        return;
    selectedProfile = index;
    OnProfileSelected(index);
}

void TClassDevice::ShowPage(int index)
{
    index = CheckPageIndex(index);
    if (index < 0)
        return;
    // Recorded even if the page has not been built, whereas currentPage changes only when a page
    // really comes to the front.
    requestedPage = index;
    if (index < kPageCount && pageSkins[index]) {
        pageSkins[index]->BringToFront();
        currentPage = index;
        OnPageShown(index);
    }
}

void TClassDevice::SetPage(int index, std::unique_ptr<TDevicePage> page)
{
    if (index >= 0 && index < kPageCount)
        pageSkins[index] = std::move(page);
}

void TClassDevice::DestroyPages()
{
    for (auto& page : pageSkins)
        page.reset();
}

void TClassDevice::RepaintPages()
{
    for (auto& page : pageSkins)
        if (page)
            page->Repaint();
}
