#pragma once
// The keyboard's firmware as seen from the USB cable: HID identity and report
// descriptor of the vendor interface, the command reports with their replies,
// the stored memory with its sums, the live preview, the feature reports of
// the layout, LED snapshot and colour-map upload, changes made on the keyboard
// itself and macro-key presses. Tests inject faults; every report can be
// written to a traffic log.
//
// Replies are never delivered by direct callback: each one waits for the reply
// latency on a timer of the GUI thread and then goes to the input sink, which
// the simulated HID device forwards through the controller's queue.
#include "device/HidController.h"
#include "sim/BootLoader.h"
#include "sim/EmulatorMemoryFile.h"
#include "sim/EmulatorProtocol.h"
#include "sim/TrafficLog.h"
#include "util/EventWait.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace emu {
struct FeatureReportLayout {
    uint8_t reportId;
    uint16_t length; // without the report id
};
// Every feature report of the vendor interface.
const std::vector<FeatureReportLayout>& FeatureReports();
int FeatureLength(int reportId); // 0 when unknown
} // namespace emu

// A fault a test arms on the emulator.
struct EmulatorFault {
    enum class Kind {
        NoReply,              // the command is taken, no reply is sent
        LateReply,            // the reply comes after delayMs instead of the latency
        OtherReplyCode,       // the reply carries `code` instead of the command's
        UnsolicitedReply,     // an extra report of type `code` is sent before the reply
        UnplugAtTransfer,     // the keyboard disappears at this transfer, which fails
        WrongFeatureReportId, // a feature read answers with report id `code`
    };
    Kind kind = Kind::NoReply;
    int atTransfer = 1; // 1 = the next transfer, n = the n-th from now
    int repeat = 1;     // how many transfers in a row are hit; -1 = all from then on
    int delayMs = 0;
    int code = 0;
};

// Fn combinations the keyboard handles on its own.
enum class FnCombination {
    BrightnessUp,
    BrightnessDown,
    SpeedUp,
    SpeedDown,
    NextEffect,
    NextColour,
    NextSideEffect,
    ToggleGameMode,
    ToggleRollover,
};

class KeyboardEmulator : public QObject {
    Q_OBJECT
public:
    explicit KeyboardEmulator(QObject* parent = nullptr);
    ~KeyboardEmulator() override;

    // --- identity ---
    HidAttributes Attributes() const { return attributes_; }
    void SetVersion(uint16_t version) { attributes_.versionNumber = version; }
    void SetIds(uint16_t vendorId, uint16_t productId);
    QString ProductString() const { return productString_; }
    void SetProductString(const QString& product) { productString_ = product; }
    // Report descriptor of the vendor interface.
    static QByteArray ReportDescriptor();

    // --- transport, called by the simulated HID device (buffer[0] = report id) ---
    bool WriteOutputReport(const uint8_t* buffer, size_t length);
    bool GetFeature(uint8_t* buffer, size_t length);
    bool SetFeature(const uint8_t* buffer, size_t length);
    // Where input reports go (report id first); null while nobody listens.
    void SetInputSink(std::function<void(const QByteArray&)> sink) { inputSink_ = std::move(sink); }

    // --- timing and faults ---
    void SetReplyLatency(std::chrono::microseconds latency) { latency_ = latency; }
    std::chrono::microseconds ReplyLatency() const { return latency_; }
    void InjectFault(const EmulatorFault& fault);
    void ClearFaults() { faults_.clear(); }
    // Feature report 22 reads 0 this many times after an upload before it acknowledges.
    void SetUploadAckDelay(int polls) { uploadAckDelay_ = polls; }
    int TransferCount() const { return transferCount_; }
    // Takes commands without answering any of them for this long, as a
    // keyboard busy with itself does.
    void Stall(std::chrono::milliseconds duration) { stalledUntil_ = SteadyClock::now() + duration; }
    bool IsStalled() const { return SteadyClock::now() < stalledUntil_; }

    // --- traffic log ---
    bool SetTraceFile(const QString& path) { return traffic_.SetFile(path); }
    QStringList TrafficLog() const { return traffic_.Lines(); }
    const std::vector<TrafficEntry>& Traffic() const { return traffic_.Entries(); }
    void ClearTrafficLog() { traffic_.Clear(); }
    void SetKeepTrafficInMemory(bool keep) { traffic_.SetKeepInMemory(keep); }

    // --- the keyboard's state ---
    const EmulatorMemory& Memory() const { return memory_; }
    // Overwrites stored bytes as they are (sums untouched): for bad-sum tests.
    void PokeMemory(int address, const QByteArray& bytes);
    // Back to factory data, as the reset command does.
    void LoadFactoryData();

    // --- memory kept between runs (off unless asked for) ---
    // Takes the stored memory and the firmware version from the file (factory
    // contents and the current version, saved at once, when it is missing or
    // damaged) and from now on saves them after every change that is complete:
    // at the end of a write session, after a reset, a change made on the
    // keyboard, a write outside a session, or a restart into new firmware.
    // True when the file held a memory.
    bool KeepMemoryIn(const QString& path);
    // Stops saving; the file is left as it is.
    void StopKeepingMemory() { memoryFile_.clear(); }
    QString MemoryFile() const { return memoryFile_; }
    // Checks every block's sum in stored memory.
    bool StoredSumsValid() const;
    // The settings the keyboard shows now (the preview's while one runs).
    std::array<uint8_t, emu::kSettingsLength> EffectiveSettings() const;
    std::array<uint8_t, emu::kColourMapLength> EffectiveColourMap() const;
    bool InPreview() const { return preview_.active; }
    bool InWriteSession() const { return writeSession_; }
    uint8_t PreviewLockOverrides() const { return preview_.lockOverrides; }
    bool PreviewOfOtherProfile() const { return preview_.otherProfile; }

    // --- key matrix and lights ---
    // Matrix code of key index 0..125 (column << 3 | row), or -1 when it has none.
    static int MatrixCode(int keyIndex);
    QByteArray LayoutInfoReport() const;
    QByteArray KeyMatrixMapReport() const;
    // Feature report 19 as the lights stand at the given emulator time.
    QByteArray LedSnapshotAt(qint64 milliseconds) const;
    qint64 ElapsedMs() const { return clock_.elapsed(); }
    void SetLockStates(bool num, bool caps, bool scroll);

    // --- the user at the keyboard ---
    // Changes the stored settings as the Fn combination does, then reports the
    // new settings (type 1) and the change of stored data (0x72).
    void PressFnCombination(FnCombination combination);
    void ChangeSettingsOnKeyboard(const std::array<uint8_t, emu::kSettingsLength>& settings);
    // Sets the brightness (0..5) as its Fn keys do; false for another level.
    bool SetBrightnessOnKeyboard(int level);
    // Macro key G(k+1): a launch-program or send-string slot sends a type-17
    // report with the function's low byte; true when one was sent.
    bool PressGKey(int slot);
    // Sends an input report of the given type now (after the latency); the
    // bytes fill the report after the type byte.
    void SendInputReport(uint8_t type, const QByteArray& bytes = {});

    // --- boot loader (feature reports 5 and 6) ---
    BootLoader& Loader() { return bootLoader_; }
    const BootLoader& Loader() const { return bootLoader_; }

signals:
    // The keyboard wants to disappear from the bus (fault injection).
    void UnplugRequested();
    // The keyboard has left the bus for a reboot and comes back after downMs.
    void RestartRequested(int downMs);

private:
    struct Preview {
        bool active = false;
        std::array<uint8_t, emu::kSettingsBlockLength> settings{};
        std::array<uint8_t, emu::kColourMapLength> colourMap{};
        uint8_t lockOverrides = 0;
        bool otherProfile = false;
    };
    struct PendingReply {
        SteadyClock::time_point due;
        QByteArray report; // report id first
    };

    // Returns the fault that hits the current transfer, if any.
    std::optional<EmulatorFault> TakeFault();
    void ScheduleReport(const QByteArray& data, std::chrono::microseconds delay);
    void DeliverDueReports();
    QByteArray HandleCommand(const uint8_t* data); // reply data (63 bytes) or empty
    QByteArray ReadMemoryReply(int address, int count) const;
    void WriteBytes(int address, const uint8_t* bytes, int count, bool settingsKind);
    QByteArray FeatureAnswer(int reportId); // polling report 22 advances the acknowledge
    QByteArray SettingsReport() const;
    void StoreSettings(const std::array<uint8_t, emu::kSettingsLength>& settings);
    void ReportKeyboardChange();
    void EndPreview();
    // Saves the memory when it is kept in a file and no write session is open.
    void StoredMemoryChanged();
    // Writes memory and firmware version to the file, when there is one.
    void SaveKeptState();
    uint8_t* Stored(int address) { return memory_.data() + address; }

    HidAttributes attributes_{emu::kVendorId, emu::kProductId, emu::kDefaultVersion};
    QString productString_ = QStringLiteral("VX70LUM");
    std::function<void(const QByteArray&)> inputSink_;
    std::chrono::microseconds latency_{1000};
    std::deque<EmulatorFault> faults_;
    int transferCount_ = 0;
    int uploadAckDelay_ = 0;
    SteadyClock::time_point stalledUntil_{};
    int uploadAckPollsLeft_ = 0;
    bool uploadTaken_ = true;
    QElapsedTimer clock_;
    class TrafficLog traffic_;
    QTimer replyTimer_;
    std::deque<PendingReply> pending_;

    EmulatorMemory memory_{};
    QString memoryFile_;
    bool unsavedChanges_ = false;
    Preview preview_;
    bool writeSession_ = false;
    bool numLock_ = true;
    bool capsLock_ = false;
    bool scrollLock_ = false;
    BootLoader bootLoader_;
};
