#pragma once
// The keyboard's device class: its virtual slots, its commands, input and
// feature reports, and the sequences built on them (attach, read-back and
// adoption, apply, live preview, reset, keyboard-side changes).
#include "device/ClassDevice.h"
#include "keyboard/KeyboardProtocol.h"
#include "keyboard/KeyboardWindowSide.h"
#include "keyboard/ProfileFiles.h"
#include "keyboard/ProfileRecord.h"

#include <QTimer>

#include <array>
#include <cstdint>

namespace kbd {
constexpr int kRetryIntervalMs = 100;
constexpr int kReadBackIntervalMs = 200;
constexpr int kSnapshotIntervalMs = 50;
constexpr int kUploadPolls = 100;

// pendingPreview bits / LiveUpdate arguments.
constexpr int kPreviewSettings = 0;
constexpr int kPreviewColourMap = 1;

} // namespace kbd

// Feature reports 16 to 19 as last read.
struct KeyboardLayout {
    std::array<uint8_t, kbd::kLayoutInfoSize> layoutInfo{};
    std::array<uint8_t, kbd::kKeyMatrixMapSize> keyMatrixMap{};
    std::array<uint8_t, kbd::kLayoutExtraMaxSize> layoutExtra{};
    std::array<uint8_t, kbd::kLedSnapshotMaxSize> ledSnapshot{};

    int Rows() const { return layoutInfo[2]; }
    int Columns() const { return layoutInfo[3]; }
    int SnapshotLength() const { return Rows() * Columns() * 3 + 53; }
    int ExtraLength() const { return layoutInfo[4] * layoutInfo[5]; }
    void Clear();
};

class TClassDevice5172 : public TClassDevice {
public:
    TClassDevice5172();
    ~TClassDevice5172() override;

    // Set while DiscardChanges re-selects the active profile, so that
    // OnProfileSelected starts no live update.
    bool suppressPreview = false;

    // --- virtual slots ---
    void OnDetached() override;
    void OnAttached() override;
    bool OnInputReport(int reportId, const uint8_t* data, int size) override;
    int LoaderKeyReportId() override { return 6; }
    int LoaderDataReportId() override { return 5; }
    int CommandReportId() override { return kbd::kCommandReportId; }
    bool MatchHidDevice(THidDevice& device) override;
    void OnProfileSelected(int index) override;
    int CheckPageIndex(int index) override;
    void OnPageShown(int index) override;
    void Reload(bool showWindow) override;
    void DiscardChanges(bool exiting) override;
    void CommitProfileSelection(bool keep) override;
    void ResetCurrentProfile() override;
    bool AcceptsFileName(const QString& fileName) override;
    bool TransferProfileFile(bool import, int profile, const QString& fileName) override;
    MacroRecord* GetAssignmentRecord(int key, int profile) override;
    const char16_t* GetLaunchPath(int key, int& outKey, int profile) override;
    const char16_t* GetSendString(int key, int& outKey, int profile) override;
    const char16_t* GetProfileName(int profile, const char16_t*& path) override;
    int BuildPages(const QString& skinFolder, QWidget* form, int left, int top) override;
    void ApplyTexts() override;
    void OnMainWindowMoved() override;
    void ApplyLightSync(const LightSyncRecord*, bool, bool) override {}
    bool SupportsMouseFunctions() override { return false; }
    QString FirmwareFileTypeName() override { return QStringLiteral("VX70LUM F/W file"); }
    void DeleteDataFiles() override;
    QString DeviceImageFile() override { return QStringLiteral("VX70LUM/Device_Image.bmp"); }
    QString GetDisplayName() override { return QStringLiteral("VX70LUM"); }
    unsigned LightSyncDeviceTypes() override { return 1; }
    uint16_t MinFirmwareVersion() override { return kbd::kMinFirmwareVersion; }
    uint16_t MaxFirmwareVersion() override { return kbd::kMaxFirmwareVersion; }
    QString ProfileFileExtension() override;
    QString ProfileFileTypeName() override;
    bool SupportsFirmwareUpdate() override { return true; }
    int FirmwareLoaderKind() override { return 3; }
    QString FirmwareFileMask() override;
    QString FirmwareIdentity() override;
    bool ParseFirmwareFileName(const QString& name, int& version, uint32_t& secondNumber) override;
    // Offers the built-in image.
    void ResetFirmwareImage() override;
    // Another profile chosen, or a record that differs from its file.
    bool HasUnappliedChanges() override { return selectedProfile != activeProfile || profiles_.DifferFromFiles(); }

    // --- commands and transfers ---
    // One command; EndWrite, EndPreview and ResetProfile first clear lockKeyOverrides.
    bool Command(uint8_t code, int parameter = 0, const uint8_t* data = nullptr, int length = 0);
    // ReadMemory in chunks of at most 59 bytes; the data lands in the keyboard image of Profiles().
    bool ReadChunks(int address, int count);
    // WriteSettingsMemory (settingsKind) or WriteMemory in chunks of at most 59 bytes.
    bool WriteChunks(int address, int count, const void* data, bool settingsKind);
    bool ReadLayout();
    bool ReadLedSnapshot();
    bool UploadColourMap(const uint8_t* colourMap);

    // --- sequences ---
    bool ReadBack();
    bool AdoptKeyboardData();
    void ApplyProfile(bool makeActive, bool force);
    void LiveUpdate(int what);
    void FinishLiveUpdate(bool noReadBack);
    void ResetKeyboardProfile();
    void AttachKeyboard();
    // Lights off: previews the shown settings at brightness 0 and keeps every
    // later preview, apply and attach so until they are turned on again;
    // nothing stored on the keyboard or in the records changes.
    void SetLightsOff(bool off);
    bool LightsOff() const { return lightsOff_; }

    // --- state the pages read ---
    const KeyboardLayout& Layout() const { return layout_; }
    bool layoutValid = false;
    int applyDepth = 0;
    bool settingsChangedDuringApply = false;
    bool previewActive = false;
    int pendingPreview = 0;
    uint8_t lockKeyOverrides = 0;
    bool uploadBusy = false;
    // The last read-back found bad sums: the image keeps them, so that the
    // apply that follows sees the blocks as different and rewrites them.
    bool keyboardSumsBad = false;
    // Blocks (KeyboardBlocks.h bits) of the profile the keyboard has not
    // confirmed: their write went unanswered or never went. A read-back keeps
    // the profile's and the next apply sends them again. Kept over a replug.
    uint32_t unwrittenBlocks = 0;
    // Blocks whose image may not be what the keyboard holds (a read or write
    // went unanswered, a reset was not confirmed): the next apply sends them
    // even when the image matches.
    uint32_t unknownBlocks = 0;
    // Where the profile file is kept before the keyboard's contents replace it.
    static QString KeptProfileCopyPath(int profile);

    // The five profile records, the keyboard image and the remembered key repeat.
    KeyboardProfiles& Profiles() { return profiles_; }
    const KeyboardProfiles& Profiles() const { return profiles_; }

    void SetWindowSide(IKeyboardWindowSide* window) { window_ = window; }
    IKeyboardWindowSide* WindowSide() const { return window_; }
    QTimer& RetryTimer() { return retryTimer_; }
    QTimer& ReadBackTimer() { return readBackTimer_; }
    QTimer& SnapshotTimer() { return snapshotTimer_; }

private:
    // An edit of a profile on the pages, previewed when the keyboard shows it.
    void PreviewEdit(const ProfileChange& change);
    void HandleSettingsReport(const uint8_t* settings);
    void HandleReadData(const uint8_t* data);
    void OnRetryTick();
    void OnReadBackTick();
    void OnSnapshotTick();
    void AdoptOrWriteBack();
    // The blocks the keyboard confirmed.
    uint32_t WriteBlocks(const ProfileRecord& record, uint32_t blocks);
    void WriteProfileBlocks(const ProfileRecord& record, bool force);
    bool KeyboardContentIsForeign() const;
    // At attach: the keyboard's contents are not an edit of the active
    // profile. Keeps a copy of its file and asks which to keep; true when the
    // profile goes back to the keyboard.
    bool KeepProfileOverKeyboard();
    void LockControls(bool lock);
    void WaitWhileBusy();
    void ShowLightsOff();
    ProfileRecord& SelectedRecord();
    ProfileRecord& ActiveRecord();

    KeyboardProfiles profiles_{this};
    KeyboardLayout layout_;
    IKeyboardWindowSide* window_ = nullptr;
    bool lightsOff_ = false;
    bool lightsOnlyPreview_ = false; // the running preview exists only to keep the lights off
    QTimer retryTimer_;
    QTimer readBackTimer_;
    QTimer snapshotTimer_;
};
