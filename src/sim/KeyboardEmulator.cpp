// Transport, reply timing, fault injection and the command set of the emulator.
#include "sim/KeyboardEmulator.h"
#include "util/FileIo.h"
#include "sim/FactoryData.h"
#include "util/Checksum.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

using namespace emu;

namespace {

// Debug lines only when asked for (QT_LOGGING_RULES="vx70lum.*.debug=true").
Q_LOGGING_CATEGORY(lcEmulator, "vx70lum.emulator", QtInfoMsg)

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void WriteLe16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

// The sum lies directly behind the bytes it covers, so block must hold length + 2 bytes. For the
// settings, bytes 0 to 21 are summed and compared with bytes 22 and 23.
bool BlockSumValid(const uint8_t* block, int length)
{
    return Sum16(kBlockSumStart, block, static_cast<size_t>(length)) == ReadLe16(block + length);
}

void SealBlock(uint8_t* block, int length)
{
    WriteLe16(block + length, Sum16(kBlockSumStart, block, static_cast<size_t>(length)));
}

} // namespace

// The callbacks hand the boot loader's wishes on as signals of this object. Loading the factory
// data here writes no file, because no memory file has been named yet.
KeyboardEmulator::KeyboardEmulator(QObject* parent)
    : QObject(parent)
    , bootLoader_({[this] { emit UnplugRequested(); },
                   [this](uint16_t version, int downMs) {
                       // The version has to be set before saving, since the save takes it from the
                       // attributes, and the restart is announced last, when the save has already
                       // been tried. SaveKeptState is called directly, so an open write session
                       // does not postpone it.
                       SetVersion(version);
                       SaveKeptState(); // the new firmware stays after a power cycle
                       emit RestartRequested(downMs);
                   }})
{
    clock_.start();
    replyTimer_.setSingleShot(true);
    // Qt's default coarse timer may be off by about five percent, which would blur the reply
    // delays.
    replyTimer_.setTimerType(Qt::PreciseTimer);
    connect(&replyTimer_, &QTimer::timeout, this, &KeyboardEmulator::DeliverDueReports);
    LoadFactoryData();
}

KeyboardEmulator::~KeyboardEmulator() = default;

void KeyboardEmulator::SetIds(uint16_t vendorId, uint16_t productId)
{
    attributes_.vendorId = vendorId;
    attributes_.productId = productId;
}

// --- faults ---

void KeyboardEmulator::InjectFault(const EmulatorFault& fault)
{
    // The caller counts from the present: with 7 transfers done, atTransfer 1 arms the fault for
    // transfer 8, the next one. Zero and negative values are treated as 1.
    EmulatorFault armed = fault;
    armed.atTransfer = transferCount_ + std::max(1, fault.atTransfer);
    faults_.push_back(armed);
}

// Each transport call with at least a report id byte passes through here once, which is what
// numbers the transfers. The count rises before the comparison, so the transfer in progress is the
// one matched.
std::optional<EmulatorFault> KeyboardEmulator::TakeFault()
{
    ++transferCount_;
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->atTransfer != transferCount_)
            continue;
        // Copied first, because erasing the entry invalidates the iterator.
        EmulatorFault hit = *it;
        if (it->repeat == 1)
            faults_.erase(it);
        else {
            // A fault with repeats left moves on to the next transfer: repeat 3 armed for transfer
            // 8 hits 8, 9 and 10. A repeat below 1 is not counted down and goes on hitting every
            // transfer.
            if (it->repeat > 1)
                --it->repeat;
            ++it->atTransfer;
        }
        if (hit.kind == EmulatorFault::Kind::UnplugAtTransfer)
            emit UnplugRequested();
        return hit;
    }
    return std::nullopt;
}

// --- reply timing ---

void KeyboardEmulator::ScheduleReport(const QByteArray& data, std::chrono::microseconds delay)
{
    // Reports have a fixed size of 64 bytes, the id and 63 data bytes; shorter data is padded with
    // zeros and longer data is cut.
    QByteArray report(1 + kReportDataLength, '\0');
    report[0] = static_cast<char>(kCommandReportId);
    std::memcpy(report.data() + 1, data.constData(), static_cast<size_t>(std::min<qsizetype>(data.size(), kReportDataLength)));
    PendingReply reply{SteadyClock::now() + delay, report};
    // Keep the queue ordered by due time; equal times keep their order.
    auto at = std::upper_bound(pending_.begin(), pending_.end(), reply.due,
        [](SteadyClock::time_point due, const PendingReply& r) { return due < r.due; });
    pending_.insert(at, std::move(reply));
    // The wait is worked out from the front of the queue, as the new report may be due before or
    // after the ones already there. It is rounded up to whole milliseconds, 1500 µs becoming 2 ms,
    // so that the timer does not fire early. Starting the timer again replaces the earlier wait.
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(pending_.front().due - SteadyClock::now());
    const int ms = wait.count() <= 0 ? 0 : static_cast<int>((wait.count() + 999) / 1000);
    replyTimer_.start(ms);
}

void KeyboardEmulator::DeliverDueReports()
{
    const auto now = SteadyClock::now();
    // Reports due within the next 200 µs go out now rather than costing another timer round of at
    // least a millisecond. The time is read once before the loop, so a report queued meanwhile
    // with a later due time waits for its own turn.
    while (!pending_.empty() && pending_.front().due <= now + std::chrono::microseconds(200)) {
        // The report leaves the queue before the sink is called, because the sink may send a new
        // command and so change the queue.
        QByteArray report = std::move(pending_.front().report);
        pending_.pop_front();
        traffic_.In(static_cast<uint8_t>(report[0]), report.mid(1));
        if (inputSink_)
            inputSink_(report);
    }
    if (!pending_.empty()) {
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(pending_.front().due - SteadyClock::now());
        replyTimer_.start(wait.count() <= 0 ? 0 : static_cast<int>((wait.count() + 999) / 1000));
    }
}

// The type takes the first data byte, which leaves room for 62 bytes after it. The report joins
// the same queue as command replies and gets the normal latency.
void KeyboardEmulator::SendInputReport(uint8_t type, const QByteArray& bytes)
{
    QByteArray data(kReportDataLength, '\0');
    data[0] = static_cast<char>(type);
    std::memcpy(data.data() + 1, bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), kReportDataLength - 1)));
    ScheduleReport(data, latency_);
}

// --- transport ---

bool KeyboardEmulator::WriteOutputReport(const uint8_t* buffer, size_t length)
{
    if (length == 0)
        return false;
    traffic_.Out(buffer[0], QByteArray(reinterpret_cast<const char*>(buffer + 1), static_cast<qsizetype>(length - 1)));
    // Faults are taken before the report is checked, so a report with a wrong id or length still
    // counts as a transfer.
    const auto fault = TakeFault();
    if (fault && fault->kind == EmulatorFault::Kind::UnplugAtTransfer)
        return false;
    if (buffer[0] != kCommandReportId || length != 1 + kReportDataLength)
        return false;

    // The command is carried out before any reply fault applies: with NoReply or a stall its
    // effect remains, and the host sees a successful write that nothing answers.
    QByteArray reply = HandleCommand(buffer + 1);
    if (reply.isEmpty() || IsStalled())
        return true;
    auto delay = latency_;
    if (fault) {
        switch (fault->kind) {
        case EmulatorFault::Kind::NoReply: return true;
        // The fault's delay replaces the normal latency and is not added to it.
        case EmulatorFault::Kind::LateReply: delay = std::chrono::milliseconds(fault->delayMs); break;
        case EmulatorFault::Kind::OtherReplyCode: reply[0] = static_cast<char>(fault->code); break;
        // The extra report is queued ahead of the real reply with the same latency, so the host
        // receives it first.
        case EmulatorFault::Kind::UnsolicitedReply: SendInputReport(static_cast<uint8_t>(fault->code)); break;
        default: break;
        }
    }
    ScheduleReport(reply, delay);
    return true;
}

bool KeyboardEmulator::GetFeature(uint8_t* buffer, size_t length)
{
    if (length == 0)
        return false;
    // The caller puts the wanted report id in the first byte; the answer is written behind it.
    const int reportId = buffer[0];
    traffic_.GetFeatureRequest(reportId, static_cast<int>(length - 1));
    const auto fault = TakeFault();
    if (fault && fault->kind == EmulatorFault::Kind::UnplugAtTransfer)
        return false;
    if (reportId == kLoaderData)
        return bootLoader_.GetFeature(buffer, length);
    const int known = FeatureLength(reportId);
    if (known == 0)
        return false;
    QByteArray answer = FeatureAnswer(reportId);
    // The answer is brought to its full length first, then cut to the caller's buffer. Bytes of a
    // larger buffer beyond the report's length are left untouched.
    answer.resize(known, '\0');
    const size_t copied = std::min(length - 1, static_cast<size_t>(known));
    std::memcpy(buffer + 1, answer.constData(), copied);
    if (fault && fault->kind == EmulatorFault::Kind::WrongFeatureReportId)
        buffer[0] = static_cast<uint8_t>(fault->code);
    traffic_.GetFeatureAnswer(buffer[0], QByteArray(reinterpret_cast<const char*>(buffer + 1), static_cast<qsizetype>(copied)));
    return true;
}

bool KeyboardEmulator::SetFeature(const uint8_t* buffer, size_t length)
{
    if (length == 0)
        return false;
    const int reportId = buffer[0];
    traffic_.SetFeature(reportId, QByteArray(reinterpret_cast<const char*>(buffer + 1), static_cast<qsizetype>(length - 1)));
    const auto fault = TakeFault();
    if (fault && fault->kind == EmulatorFault::Kind::UnplugAtTransfer)
        return false;
    if (reportId == kUploadColourMap && length - 1 >= kColourMapLength) {
        // The map is shown as a preview; report 22 acknowledges it after a while.
        std::memcpy(preview_.colourMap.data(), buffer + 1, kColourMapLength);
        // Only a new preview takes its settings from stored memory; one already running keeps the
        // settings the host has tried out in it.
        if (!preview_.active) {
            preview_.active = true;
            std::memcpy(preview_.settings.data(), Stored(kSettingsAddress), kSettingsBlockLength);
        }
        // Each upload starts the acknowledgement afresh, even when the one before was never
        // acknowledged.
        uploadTaken_ = false;
        uploadAckPollsLeft_ = uploadAckDelay_;
        return true;
    }
    if (reportId == kLoaderData || reportId == kLoaderKey)
        return bootLoader_.SetFeature(buffer, length);
    return false;
}

QByteArray KeyboardEmulator::FeatureAnswer(int reportId)
{
    switch (reportId) {
    case kLayoutInfo: return LayoutInfoReport();
    case kKeyMatrixMap: return KeyMatrixMapReport();
    case kLayoutExtra: return QByteArray(kLayoutExtraLength, '\0');
    case kLedSnapshot: return LedSnapshotAt(ElapsedMs());
    case kStoredSettings: return QByteArray(reinterpret_cast<const char*>(memory_.data()), kSettingsBlockLength);
    case kStoredColourMap:
        return QByteArray(reinterpret_cast<const char*>(memory_.data() + kColourMapAddress), kColourMapBlockLength);
    case kUploadAck: {
        // With a delay of 2 the first two polls answer 0 and the third answers 1. Because of the
        // short-circuit the counter stops once the upload is taken, and the answer stays 1 until
        // the next upload.
        if (!uploadTaken_ && uploadAckPollsLeft_-- <= 0)
            uploadTaken_ = true;
        return QByteArray(1, uploadTaken_ ? '\1' : '\0');
    }
    default: return {};
    }
}

// --- commands ---

QByteArray KeyboardEmulator::HandleCommand(const uint8_t* data)
{
    const uint8_t command = data[0];
    const int parameter = ReadLe16(data + 1);
    const int count = data[3];
    const uint8_t* payload = data + 4;
    QByteArray reply(kReportDataLength, '\0');
    reply[0] = static_cast<char>(command);

    switch (command) {
    case kGetSettings: return SettingsReport();
    case kBeginWrite:
        writeSession_ = true;
        EndPreview();
        break;
    case kReadMemory: return ReadMemoryReply(parameter, std::min(count, kMaxChunk));
    case kWriteMemory:
    case kWriteSettingsMemory:
        WriteBytes(parameter, payload, std::min(count, kMaxChunk), command == kWriteSettingsMemory);
        reply[1] = data[1];
        reply[2] = data[2];
        reply[3] = data[3];
        break;
    case kEndWrite:
        // The session must be closed before the change is announced; while it is open,
        // StoredMemoryChanged would only set the flag again and nothing would be saved.
        writeSession_ = false;
        EndPreview();
        if (unsavedChanges_)
            StoredMemoryChanged();
        break;
    case kBeginPreview:
        // A second begin leaves the running preview alone, so its changes are not overwritten from
        // stored memory.
        if (!preview_.active) {
            preview_.active = true;
            std::memcpy(preview_.settings.data(), Stored(kSettingsAddress), kSettingsBlockLength);
            std::memcpy(preview_.colourMap.data(), Stored(kColourMapAddress), kColourMapLength);
        }
        break;
    case kPreviewState:
        preview_.lockOverrides = count >= 1 ? payload[0] : 0;
        preview_.otherProfile = count >= 2 && payload[1] != 0;
        break;
    case kEndPreview: EndPreview(); break;
    case kResetProfile:
        EndPreview();
        LoadFactoryData();
        break;
    default:
        // Unknown commands are answered with their code, as the firmware does.
        break;
    }
    return reply;
}

// Reads always show stored memory, even while a preview runs. The count in the reply is the number
// of bytes really there: 59 bytes from address 2900 yield 44, and an address past the end yields
// 0.
QByteArray KeyboardEmulator::ReadMemoryReply(int address, int count) const
{
    QByteArray reply(kReportDataLength, '\0');
    reply[0] = static_cast<char>(kReadMemory);
    reply[1] = static_cast<char>(address & 0xFF);
    reply[2] = static_cast<char>(address >> 8);
    const int available = std::clamp(kMemorySize - address, 0, count);
    reply[3] = static_cast<char>(available);
    std::memcpy(reply.data() + 4, memory_.data() + std::min(address, kMemorySize), static_cast<size_t>(available));
    return reply;
}

void KeyboardEmulator::WriteBytes(int address, const uint8_t* bytes, int count, bool settingsKind)
{
    // Outside a write session the settings and colour map go to the preview
    // while one runs; everything else goes to stored memory.
    const bool toPreview = settingsKind && preview_.active && !writeSession_;
    bool stored = false;
    for (int i = 0; i < count; ++i) {
        const int at = address + i;
        if (at < 0 || at >= kMemorySize)
            break;
        if (toPreview && at < kSettingsBlockLength)
            preview_.settings[static_cast<size_t>(at)] = bytes[i];
        else if (toPreview && at >= kColourMapAddress && at < kColourMapAddress + kColourMapLength)
            preview_.colourMap[static_cast<size_t>(at - kColourMapAddress)] = bytes[i];
        else if (!toPreview) {
            memory_[static_cast<size_t>(at)] = bytes[i];
            stored = true;
        }
    }
    // Reported once per command and not per byte, so that a write outside a session saves the file
    // once.
    if (stored)
        StoredMemoryChanged();
}

QByteArray KeyboardEmulator::SettingsReport() const
{
    QByteArray report(kReportDataLength, '\0');
    report[0] = static_cast<char>(kSettingsReport);
    const auto settings = EffectiveSettings();
    std::memcpy(report.data() + 1, settings.data(), settings.size());
    return report;
}

// The copied settings and colours stay behind but are no longer used; the next preview fills them
// again before it counts as current for the readers.
void KeyboardEmulator::EndPreview()
{
    preview_.active = false;
    preview_.lockOverrides = 0;
    preview_.otherProfile = false;
}

// --- stored state ---

void KeyboardEmulator::LoadFactoryData()
{
    // Clears the gaps between the blocks too. Each block is then copied and sealed, as its sum
    // must cover the final bytes. The firmware version is left as it is.
    memory_.fill(0);
    const auto settings = FactorySettings();
    std::memcpy(Stored(kSettingsAddress), settings.data(), settings.size());
    SealBlock(Stored(kSettingsAddress), kSettingsLength);
    const auto map = FactoryColourMap();
    std::memcpy(Stored(kColourMapAddress), map.data(), map.size());
    SealBlock(Stored(kColourMapAddress), kColourMapLength);
    const auto slot = FactorySlot();
    for (int k = 0; k < kSlotCount; ++k) {
        uint8_t* block = Stored(kSlotsAddress + k * kSlotBlockLength);
        std::memcpy(block, slot.data(), slot.size());
        SealBlock(block, kSlotLength);
    }
    StoredMemoryChanged();
}

// The path is set first so that the factory data can be saved to it. A damaged file has to be
// copied away before that, because the save replaces it. False means that the keyboard started
// with factory contents.
bool KeyboardEmulator::KeepMemoryIn(const QString& path)
{
    memoryFile_ = path;
    unsavedChanges_ = false;
    const auto kept = LoadEmulatorMemory(path);
    if (!kept) {
        KeepDamagedCopy(path); // nothing when it was missing
        LoadFactoryData();     // and a whole file in place of a missing or damaged one
        return false;
    }
    memory_ = kept->memory;
    SetVersion(kept->firmwareVersion);
    return true;
}

// Every change to stored memory made by commands, keys or PokeMemory ends here. Without a memory
// file nothing is saved or marked; within a write session ten writes lead to one save at its end.
void KeyboardEmulator::StoredMemoryChanged()
{
    if (memoryFile_.isEmpty())
        return;
    // A write session is saved as a whole when it ends, as the keyboard commits it.
    if (writeSession_) {
        unsavedChanges_ = true;
        return;
    }
    SaveKeptState();
}

void KeyboardEmulator::SaveKeptState()
{
    if (memoryFile_.isEmpty())
        return;
    // A failed save is logged and otherwise ignored; the emulator goes on with the contents it
    // holds.
    unsavedChanges_ = false;
    if (!SaveEmulatorMemory(memoryFile_, {memory_, attributes_.versionNumber}))
        qCWarning(lcEmulator) << "cannot save the keyboard memory to" << memoryFile_;
}

bool KeyboardEmulator::StoredSumsValid() const
{
    if (!BlockSumValid(memory_.data() + kSettingsAddress, kSettingsLength))
        return false;
    if (!BlockSumValid(memory_.data() + kColourMapAddress, kColourMapLength))
        return false;
    for (int k = 0; k < kSlotCount; ++k)
        if (!BlockSumValid(memory_.data() + kSlotsAddress + k * kSlotBlockLength, kSlotLength))
            return false;
    return true;
}

// Writes the bytes as given and leaves the block sums alone, so StoredSumsValid can turn false
// afterwards. Bytes that fall outside memory are skipped: five bytes poked at -2 store the last
// three at 0 to 2.
void KeyboardEmulator::PokeMemory(int address, const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size() && address + i < kMemorySize; ++i)
        if (address + i >= 0)
            memory_[static_cast<size_t>(address + i)] = static_cast<uint8_t>(bytes[i]);
    StoredMemoryChanged();
}

// What the keyboard shows at the moment: the preview's copy while one runs, otherwise stored
// memory. The sum is not part of the result.
std::array<uint8_t, kSettingsLength> KeyboardEmulator::EffectiveSettings() const
{
    std::array<uint8_t, kSettingsLength> settings{};
    std::memcpy(settings.data(), preview_.active ? preview_.settings.data() : memory_.data() + kSettingsAddress, kSettingsLength);
    return settings;
}

std::array<uint8_t, kColourMapLength> KeyboardEmulator::EffectiveColourMap() const
{
    std::array<uint8_t, kColourMapLength> map{};
    std::memcpy(map.data(), preview_.active ? preview_.colourMap.data() : memory_.data() + kColourMapAddress, kColourMapLength);
    return map;
}

// --- the user at the keyboard ---

void KeyboardEmulator::StoreSettings(const std::array<uint8_t, kSettingsLength>& settings)
{
    std::memcpy(Stored(kSettingsAddress), settings.data(), settings.size());
    SealBlock(Stored(kSettingsAddress), kSettingsLength);
    // A running preview hides stored memory, so it needs the new settings as well or the key press
    // would have no visible effect. The copy follows the sealing because it includes the sum.
    if (preview_.active)
        std::memcpy(preview_.settings.data(), Stored(kSettingsAddress), kSettingsBlockLength);
    StoredMemoryChanged();
}

void KeyboardEmulator::ReportKeyboardChange()
{
    // SettingsReport already starts with the type, which SendInputReport adds itself, so the first
    // byte is dropped; the remaining 62 fit exactly.
    SendInputReport(kSettingsReport, SettingsReport().mid(1));
    SendInputReport(kStoredDataChanged);
}

void KeyboardEmulator::ChangeSettingsOnKeyboard(const std::array<uint8_t, kSettingsLength>& settings)
{
    StoreSettings(settings);
    ReportKeyboardChange();
}

void KeyboardEmulator::PressFnCombination(FnCombination combination)
{
    // Starts from the settings in effect. During a preview its settings are therefore the ones
    // changed, and ChangeSettingsOnKeyboard then writes them to stored memory.
    auto settings = EffectiveSettings();
    auto step = [&settings](int byte, int delta, int limit) {
        // Wraps within 0 to limit: colour 8 with limit 8 gives (8 + 1 + 9) % 9 = 0. Adding limit +
        // 1 keeps the sum from going negative for a step of -1.
        settings[byte] = static_cast<uint8_t>((settings[byte] + delta + limit + 1) % (limit + 1));
    };
    switch (combination) {
    case FnCombination::BrightnessUp: settings[kBrightness] = std::min<uint8_t>(5, settings[kBrightness] + 1); break;
    case FnCombination::BrightnessDown: settings[kBrightness] = settings[kBrightness] ? settings[kBrightness] - 1 : 0; break;
    case FnCombination::SpeedUp: settings[kEffectSpeed] = std::min<uint8_t>(5, settings[kEffectSpeed] + 1); break;
    case FnCombination::SpeedDown: settings[kEffectSpeed] = settings[kEffectSpeed] ? settings[kEffectSpeed] - 1 : 0; break;
    case FnCombination::NextEffect: {
        // Limited to 5 because the group indexes the six variant bytes 9 to 14; a larger stored
        // value would reach into other settings.
        const int group = std::min<int>(settings[kEffectGroup], 5);
        const int variant = settings[kGroupVariant + group] + 1;
        // Variants run from 0 to 2. From group 3, variant 2, the next press goes to group 4 and
        // starts it at variant 0; group 5 is followed by group 0.
        if (variant > 2) {
            settings[kEffectGroup] = static_cast<uint8_t>((group + 1) % 6);
            settings[kGroupVariant + settings[kEffectGroup]] = 0;
        } else
            settings[kGroupVariant + group] = static_cast<uint8_t>(variant);
        settings[kUserMode] = 0;
        break;
    }
    case FnCombination::NextColour: step(kEffectColour, 1, 8); break;
    case FnCombination::NextSideEffect: step(kSideEffect, 1, 11); break;
    case FnCombination::ToggleGameMode: settings[kGameMode] = settings[kGameMode] ? 0 : 1; break;
    case FnCombination::ToggleRollover: settings[kRolloverMode] = settings[kRolloverMode] ? 0 : 1; break;
    }
    ChangeSettingsOnKeyboard(settings);
}

// A level outside 0 to 5 is refused without storing or reporting anything.
bool KeyboardEmulator::SetBrightnessOnKeyboard(int level)
{
    if (level < 0 || level > 5)
        return false;
    auto settings = EffectiveSettings();
    settings[kBrightness] = static_cast<uint8_t>(level);
    ChangeSettingsOnKeyboard(settings);
    return true;
}

bool KeyboardEmulator::PressGKey(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return false;
    const uint8_t* data = memory_.data() + kSlotsAddress + slot * kSlotBlockLength;
    // Only a slot with 9 in the low half of its first byte and a nonzero byte 3 sends anything.
    // The factory slot starts with 07, so an unassigned key returns false.
    if ((data[0] & 0x0F) != 9 || data[3] == 0)
        return false;
    const uint16_t event = ReadLe16(data + 4);
    const uint16_t function = event & 0xF0;
    // The high byte of the event must be 30 and the upper half of the low byte 8 or C. An event of
    // 3085 passes and is reported as 85, its low byte alone.
    if ((event & 0xFF00) != 0x3000 || (function != 0x80 && function != 0xC0))
        return false;
    SendInputReport(kKeyFunction, QByteArray(1, static_cast<char>(event & 0xFF)));
    return true;
}

void KeyboardEmulator::SetLockStates(bool num, bool caps, bool scroll)
{
    numLock_ = num;
    capsLock_ = caps;
    scrollLock_ = scroll;
}
