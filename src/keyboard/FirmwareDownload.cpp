/*
 * Replaces a keyboard's firmware through its boot loader. UpdateFirmware raises two state flags
 * around DownloadFirmware, which enters the loader, erases, writes and verifies the image, and
 * sends the restart only after a verify that succeeded. Loader commands go through LoaderTransfer,
 * which completes a packet, sends it with SendFeature and checks the answer that ReadAnswer
 * fetched. The waits pump the Qt event loop, so the device or the program can go away between two
 * steps. LoadCheckedFirmware is the separate step that prepares the image.
 */
#include "keyboard/FirmwareDownload.h"
#include "device/ClassDevice.h"
#include "util/Checksum.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "texts/TextId.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace fw {
const std::array<std::array<uint8_t, 7>, kLoaderKeyCount> kLoaderKey = {{
    {0x51, 0x4E, 0x35, 0x31, 0x37, 0x32, 0x00},
    {0xA5, 0x5A, 0x0F, 0xF0, 0x3C, 0xC3, 0x01},
    {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x02},
    {0xDE, 0xF0, 0x13, 0x57, 0x9B, 0xDF, 0x03},
    {0x24, 0x68, 0xAC, 0xE0, 0x11, 0x22, 0x04},
    {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x05},
    {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x06},
    {0x0B, 0x1B, 0x2B, 0x3B, 0x4B, 0x5B, 0x07},
    {0x4C, 0x4F, 0x41, 0x44, 0x45, 0x52, 0x08},
}};
} // namespace fw

namespace {
constexpr uint8_t kDataReportId = 5;
constexpr uint8_t kKeyReportId = 6;

void ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
} // namespace

// Stores the address low byte first, so 0x8100 becomes 0x00 in byte 3 and 0x81 in byte 4. The
// report id and the sum stay zero until LoaderTransfer fills them in.
LoaderPacket::LoaderPacket(uint8_t command, uint16_t address, uint8_t length)
{
    bytes[1] = command;
    bytes[3] = static_cast<uint8_t>(address);
    bytes[4] = static_cast<uint8_t>(address >> 8);
    bytes[5] = length;
}

FirmwareDownloader::FirmwareDownloader(TClassDevice& device, const FirmwareImage& image, IFirmwareProgress* progress)
    : device_(device)
    , image_(image)
    , progress_(progress)
{
}

bool FirmwareDownloader::Connected() const { return device_.IsConnected(); }

bool FirmwareDownloader::Gone() const { return IsTerminating() || !Connected(); }

void FirmwareDownloader::ShowState(TextId textIndex)
{
    if (progress_)
        progress_->ShowState(textIndex);
}

// Up to 101 tries, 1 ms apart; the first one after the device's idle gap.
bool FirmwareDownloader::SendFeature(uint8_t* buffer, size_t length)
{
    device_.WaitIdleGap();
    for (int attempt = 0; attempt < fw::kTransferTries; ++attempt) {
        ProcessPendingEvents();
        // The events just handled may have detached the device, so this check has to come before
        // hidDevice is touched.
        if (Gone())
            return false;
        const bool sent = device_.hidDevice->SetFeature(buffer, length);
        device_.TouchIoTime();
        if (sent)
            return true;
        WaitPumping(1);
    }
    return false;
}

bool FirmwareDownloader::ReadAnswer(uint8_t reportId, uint8_t command, uint8_t* buffer)
{
    for (int attempt = 0; attempt < fw::kTransferTries; ++attempt) {
        ProcessPendingEvents();
        if (Gone())
            return false;
        std::memset(buffer, 0, fw::kLoaderPacketSize);
        buffer[0] = reportId;
        // The complement can't equal the command, so a read that reports success but leaves the
        // buffer untouched is not taken for an answer: for 0x82 the byte starts as 0x7D.
        buffer[1] = static_cast<uint8_t>(~command);
        const bool read = device_.hidDevice->GetFeature(buffer, fw::kLoaderPacketSize);
        device_.TouchIoTime();
        if (read && buffer[0] == reportId && buffer[1] == command)
            return true;
        WaitPumping(1);
    }
    return false;
}

int FirmwareDownloader::LoaderTransfer(LoaderPacket& packet)
{
    if (!Connected())
        return fw::kNoAnswer;
    const uint8_t command = packet.Command();
    if (command == fw::kRestartKeyboard)
        packet.bytes[2] = fw::kRestartRequest;
    packet.bytes[0] = kDataReportId;
    // The sum covers bytes 0 to 133, so the report id and the restart request have to be in place
    // first.
    packet.bytes[134] = Sum8(0, packet.bytes.data(), 134);
    if (!SendFeature(packet.bytes.data(), packet.bytes.size()))
        return fw::kNoAnswer;
    if (command == fw::kRestartKeyboard) {
        // The keyboard leaves for its reboot; it may talk normally again.
        SetFirmwareDownloadActive(false);
        return fw::kDone;
    }
    LoaderPacket answer;
    if (!ReadAnswer(kDataReportId, command, answer.bytes.data()))
        return fw::kNoAnswer;
    // ReadAnswer matches only report id and command, which successive write packets share.
    // Comparing address and length as well rejects a late answer to an earlier packet.
    if (answer.bytes[134] != Sum8(0, answer.bytes.data(), 134) || answer.Address() != packet.Address() ||
        answer.Length() != packet.Length())
        return fw::kNoAnswer;
    // Computed as size_t so the end can't wrap: 0xFF80 plus 128 is 0x10000, just inside the limit,
    // where 16 bits would give 0.
    const size_t end = size_t(packet.Address()) + packet.Length();
    if (command == fw::kVerifyImage && packet.Length() <= fw::kMaxPacketData && end <= fw::kPictureSize &&
        std::memcmp(answer.Data(), image_.bytes.data() + packet.Address(), packet.Length()) != 0)
        return fw::kVerifyMismatch;
    return answer.bytes[2];
}

// Sends the pieces in table order, each as report id 6 plus seven bytes. A failure on the first
// piece still returns true, so EnterLoader goes on to its enter packet; a failure on a later one
// returns false.
bool FirmwareDownloader::SendLoaderKey()
{
    for (size_t i = 0; i < fw::kLoaderKey.size(); ++i) {
        uint8_t report[fw::kLoaderKeySize] = {kKeyReportId};
        std::memcpy(report + 1, fw::kLoaderKey[i].data(), fw::kLoaderKey[i].size());
        if (!SendFeature(report, sizeof report))
            return i == 0; // without the first piece the loader may already run
    }
    return true;
}

// Gives 0 once the loader has answered with success, 2 when the key broke off after its first
// piece, -1 without a valid answer, else the loader's status. A disconnected device skips the key
// and gets -1 from LoaderTransfer.
int FirmwareDownloader::EnterLoader()
{
    // A keyboard whose loader already runs ignores the key; the enter
    // packet then finds it all the same.
    if (Connected() && !SendLoaderKey())
        return 2;
    LoaderPacket packet(fw::kEnterLoader, 0, 0);
    return LoaderTransfer(packet);
}

bool FirmwareDownloader::EraseImage()
{
    LoaderPacket packet(fw::kEraseImage, fw::kHeaderAddress, 1);
    // The shift turns bytes into 128-byte units: an image ending at 0x8FFF has 0x1000 bytes and
    // gives 32. The highest end CheckFirmwareImage accepts, 0xF3FF, gives 232, which still fits
    // one byte.
    packet.Data()[0] = static_cast<uint8_t>((image_.ImageEnd() - fw::kHeaderAddress + 1) >> 7);
    return LoaderTransfer(packet) == fw::kDone;
}

// Sends the application region from 0x8000 to imageEnd in 128-byte packets.
bool FirmwareDownloader::TransferImage(uint8_t command)
{
    // ImageEnd is the last byte's address, hence the minus 1: 0x8FFF - 0x7FFF is 4096 bytes, or 32
    // full packets.
    const int total = image_.ImageEnd() - (fw::kHeaderAddress - 1);
    if (progress_)
        progress_->SetRange(0, total, 0);
    bool ok = true;
    int mark = fw::kProgressMarkStep;
    for (int offset = 0; offset < total;) {
        const int length = std::min(total - offset, fw::kMaxPacketData);
        const int address = fw::kHeaderAddress + offset;
        LoaderPacket packet(command, static_cast<uint16_t>(address), static_cast<uint8_t>(length));
        std::memcpy(packet.Data(), image_.bytes.data() + address, static_cast<size_t>(length));
        if (LoaderTransfer(packet) != fw::kDone) {
            ok = false;
            break;
        }
        offset += length;
        if (offset >= mark) {
            if (progress_)
                progress_->SetValue(offset);
            mark += fw::kProgressMarkStep;
        }
    }
    if (progress_)
        progress_->Complete();
    return ok;
}

bool FirmwareDownloader::WriteImage() { return TransferImage(fw::kWriteImage); }

bool FirmwareDownloader::VerifyImage() { return TransferImage(fw::kVerifyImage); }

bool FirmwareDownloader::RestartKeyboard()
{
    bool sent = false;
    for (int attempt = 0; attempt < fw::kRestartTries && !sent; ++attempt) {
        if (Gone())
            return false;
        WaitPumping(fw::kRestartTryGapMs);
        LoaderPacket packet(fw::kRestartKeyboard, 0, 0);
        // For the restart LoaderTransfer returns as soon as the packet is sent, so success here
        // means sent, not restarted.
        sent = LoaderTransfer(packet) >= 0;
    }
    if (!sent)
        return false;
    // The keyboard drops off the bus and comes back as a new HID device. The
    // attach count tells the devices apart: a freed device's address may be
    // reused by the new one.
    const int before = device_.attachSerial;
    // A changed count also ends this wait, so a keyboard that left and returned between two looks
    // isn't missed. Each of the two waits gets the full restartLimit_, 60 seconds together by
    // default.
    const bool left = PumpUntil([&] { return !Connected() || device_.attachSerial != before; }, restartLimit_);
    if (IsTerminating() || !left)
        return false;
    return PumpUntil([&] { return Connected() && device_.attachSerial != before; }, restartLimit_);
}

TextId FirmwareDownloader::DownloadFirmware()
{
    if (!Connected() || device_.hidDevice->Caps().featureReportByteLength < fw::kLoaderPacketSize) {
        ShowState(fw::kStateEnterFailed);
        return fw::kStateEnterFailed;
    }
    TextId state = fw::kStateEnterFailed;
    bool loaderEntered = false;
    bool verified = false;
    // loaderEntered stays set over the attempts, so a retry after a failed write or verify starts
    // again at the erase and doesn't send the key a second time.
    for (int attempt = 0; attempt < fw::kDownloadAttempts && !verified && !Gone(); ++attempt) {
        if (!loaderEntered) {
            ShowState(state = fw::kStateEntering);
            if (EnterLoader() != 0) {
                ShowState(state = fw::kStateEnterFailed);
                continue;
            }
        }
        loaderEntered = true;
        ShowState(state = fw::kStateWriting);
        if (!EraseImage() || !WriteImage()) {
            ShowState(state = fw::kStateWriteFailed);
            continue;
        }
        ShowState(state = fw::kStateVerifying);
        verified = VerifyImage();
        if (!verified)
            ShowState(state = fw::kStateVerifyFailed);
    }
    if (!verified)
        return state;
    ShowState(fw::kStateRestarting);
    state = RestartKeyboard() ? fw::kStateUpdated : fw::kStateRestartFailed;
    ShowState(state);
    return state;
}

TextId UpdateFirmware(TClassDevice& device, const FirmwareImage& image, IFirmwareProgress* progress)
{
    SetFirmwareUpdateRunning(true, &device);
    SetFirmwareDownloadActive(true);
    FirmwareDownloader downloader(device, image, progress);
    const TextId state = downloader.DownloadFirmware();
    // A restart that was sent has already cleared this flag in LoaderTransfer; clearing it again
    // covers the runs that ended earlier.
    SetFirmwareDownloadActive(false);
    SetFirmwareUpdateRunning(false, nullptr);
    return state;
}

bool LoadCheckedFirmware(TClassDevice& device, const QString& file, bool useOffered, FirmwareImage& image,
                         int& version)
{
    version = -1;
    // LoadHexImage reads the file when data is null, so a missing built-in image is refused here
    // instead of turning into a file load.
    const bool loaded = useOffered
        ? device.builtinFirmwareData && LoadHexImage(image, file, device.builtinFirmwareData, device.builtinFirmwareLength)
        : LoadHexImage(image, file, nullptr, 0);
    if (!loaded)
        return false;
    uint32_t sum = 0;
    if (!device.ParseFirmwareFileName(QFileInfo(file).fileName(), version, sum) || sum != image.imageSum)
        return false;
    return device.FirmwareLoaderKind() != 3 ||
           CheckFirmwareImage(image, device.FirmwareIdentity().toLatin1(), static_cast<uint16_t>(version));
}
