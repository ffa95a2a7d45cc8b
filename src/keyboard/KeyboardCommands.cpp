// The keyboard's commands and feature reports: memory reads and writes in
// chunks, the layout reports, the LED snapshot and the colour-map upload.
#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "util/ProcessState.h"

#include <algorithm>
#include <cstring>

using namespace kbd;

// The overrides are cleared before sending, so they are gone even when the command fails.
bool TClassDevice5172::Command(uint8_t code, int parameter, const uint8_t* data, int length)
{
    if (code == kEndWrite || code == kEndPreview || code == kResetProfile)
        lockKeyOverrides = 0;
    return SendCommand(code, parameter, data, length);
}

// Requests at most 59 bytes at a time: the colour map's 106 go as 59 and 47. The result tells only
// whether every request succeeded; the bytes are not handed back here.
bool TClassDevice5172::ReadChunks(int address, int count)
{
    if (!versionSupported)
        return false;
    for (int done = 0; done < count; done += kChunkSize) {
        const int chunk = std::min(kChunkSize, count - done);
        // ReadMemory carries the count in the length byte and no payload.
        if (!SendCommand(kReadMemory, address + done, nullptr, chunk))
            return false;
    }
    return true;
}

// Stops at the first failed chunk with the earlier ones already sent, so WriteBlocks confirms a
// block only on true.
bool TClassDevice5172::WriteChunks(int address, int count, const void* data, bool settingsKind)
{
    if (!versionSupported)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint8_t command = settingsKind ? kWriteSettingsMemory : kWriteMemory;
    for (int done = 0; done < count; done += kChunkSize) {
        const int chunk = std::min(kChunkSize, count - done);
        if (!SendCommand(command, address + done, bytes + done, chunk))
            return false;
    }
    return true;
}

bool TClassDevice5172::ReadLayout()
{
    layout_.Clear();
    bool ok = GetFeatureReport(kLayoutInfoReport, layout_.layoutInfo.data(), kLayoutInfoSize);
    auto& info = layout_.layoutInfo;
    // Clamped before the snapshot and extra lengths are asked for: 8 rows by 32 columns are the
    // bounds behind the maximum sizes 821 and 256.
    info[2] = std::min<uint8_t>(info[2], kMaxMatrixRows);
    info[3] = std::min<uint8_t>(info[3], kMaxMatrixColumns);
    info[4] = std::min<uint8_t>(info[4], kMaxMatrixRows);
    info[5] = std::min<uint8_t>(info[5], kMaxMatrixColumns);
    // A zero dimension rejects the layout, and after a failure no further report is requested.
    ok = ok && info[2] && info[3] && info[4] && info[5];
    ok = ok && GetFeatureReport(kKeyMatrixMapReport, layout_.keyMatrixMap.data(), kKeyMatrixMapSize);
    ok = ok && GetFeatureReport(kLedSnapshotReport, layout_.ledSnapshot.data(), layout_.SnapshotLength());
    ok = ok && GetFeatureReport(kLayoutExtraReport, layout_.layoutExtra.data(), layout_.ExtraLength());
    if (!ok)
        layout_.Clear();
    return ok;
}

bool TClassDevice5172::ReadLedSnapshot()
{
    // The length to request comes from layout_, which ReadLayout clears when it fails.
    if (!layoutValid)
        return false;
    return GetFeatureReport(kLedSnapshotReport, layout_.ledSnapshot.data(), layout_.SnapshotLength());
}

bool TClassDevice5172::UploadColourMap(const uint8_t* colourMap)
{
    // Waits in slices of 100 ms so that termination is noticed between them.
    while (uploadBusy && !IsTerminating())
        PumpUntil([this] { return !uploadBusy; }, std::chrono::milliseconds(100));
    uploadBusy = true;
    bool taken = false;
    if (SetFeatureReport(kUploadColourMapReport, colourMap, kKeyColourMapSize)) {
        for (int poll = 0; poll < kUploadPolls; ++poll) {
            uint8_t acknowledge = 0;
            // A zero acknowledge is polled again at once, while a failed read first waits; both
            // use up one of the kUploadPolls tries.
            if (GetFeatureReport(kUploadAckReport, &acknowledge, 1)) {
                if (acknowledge != 0) {
                    taken = true;
                    break;
                }
                continue;
            }
            if (!IsConnected() || IsTerminating())
                break;
            WaitPumping(1);
        }
    }
    // Reached on every outcome, a refused report included; left set, the flag would hold up later
    // uploads and keep LiveUpdate deferring.
    uploadBusy = false;
    return taken;
}
