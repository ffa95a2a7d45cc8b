/*
 * Joins three parts in one process: the device object under test, a simulated HID controller, and
 * an emulated keyboard that logs its traffic. SetUp builds the device with no keyboard present,
 * and Attach plugs the emulator in and lets the device find it. Commands then land in the
 * emulator's traffic log, while its reports come back through the controller's DeviceData signal
 * into HandleInputReport. A test usually takes Mark, acts, and passes the mark to Commands to see
 * what that action sent. The window side keeps counts and arguments for the same kind of check.
 */
#pragma once
// A keyboard device object talking to an emulated keyboard over the simulated
// HID controller, in a fresh configuration folder, with a window side that
// records what the command set asks of the windows.
#include "device/ClassDevice.h"
#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "sim/SimHidController.h"
#include "util/ProcessState.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Questions are answered from fields the test sets beforehand, so no call here blocks on a user.
class RecordingWindowSide : public IKeyboardWindowSide {
public:
    void LockControls(bool lock) override
    {
        // The depth is a balance: lock, lock, unlock leaves lockDepth 1 and locks 2. Tests expect
        // 0 at the end to prove that each lock was released.
        lockDepth += lock ? 1 : -1;
        if (lock)
            ++locks;
    }
    void RefreshPages() override { ++pageRefreshes; }
    void RefreshSettingsControls() override { ++settingsRefreshes; }
    void RefreshPicture(bool) override
    {
        ++pictureRefreshes;
        // Calling an empty std::function throws, hence the test. The hook runs inside the device's
        // own call, so a test can act in the middle of an operation.
        if (onRefreshPicture)
            onRefreshPicture();
    }
    void ClearKeySelection() override { ++selectionClears; }
    void OnPageShown(int page) override { pagesShown.push_back(page); }
    void ApplyRepeatSettings(int profile) override { repeatProfiles.push_back(profile); }
    void RestoreRepeatSettings() override { ++repeatRestores; }
    void PostDeviceAction(int wParam) override { deviceActions.push_back(wParam); }
    bool IsMainWindowVisible() const override { return visible; }
    bool CanRefreshPictureNow() const override { return true; }
    int BuildPages(const QString&, QWidget*, int, int) override { return 7; }
    void ApplyTexts() override {}
    void TellSettingsNotTaken() override { ++settingsNotTakenNotices; }
    bool AskProfileOverKeyboard(int profile, const QString& keptCopy) override
    {
        conflictQuestions.push_back({profile, keptCopy});
        return profileOverKeyboard;
    }
    void TellProfileRefused(FileRefusal refusal, const QString& badField) override
    {
        refusals.push_back({refusal, badField});
    }
    bool AskImportActions(const std::vector<GKeyAction>& actions) override
    {
        importActionQuestions.push_back(actions);
        return takeImportActions;
    }

    int lockDepth = 0;
    int locks = 0;
    int pageRefreshes = 0;
    int settingsRefreshes = 0;
    int pictureRefreshes = 0;
    int selectionClears = 0;
    int repeatRestores = 0;
    std::vector<int> pagesShown;
    std::vector<int> repeatProfiles;
    std::vector<int> deviceActions;
    bool visible = false;
    std::function<void()> onRefreshPicture;
    int settingsNotTakenNotices = 0;
    std::vector<std::pair<int, QString>> conflictQuestions;
    bool profileOverKeyboard = true; // the answer to them
    std::vector<std::pair<FileRefusal, QString>> refusals;
    std::vector<std::vector<GKeyAction>> importActionQuestions;
    bool takeImportActions = true;
};

// One command report as the emulator saw it.
struct SentCommand {
    int code;
    int parameter;
    int length;
    QByteArray payload;
};

class Device5172Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString root = dir.path() + '/';
        SetProgramFolders(root, root + "skins/", root + "config/");
        SetHidCtrl(&controller);
        // The lambda reads the device member at each report. Reports that arrive after a reset are
        // dropped, and a device created later gets them without a new connection.
        QObject::connect(&controller, &THidController::DeviceData,
                         [this](THidDevice* from, uint8_t id, const QByteArray& data) {
                             if (device)
                                 device->HandleInputReport(from, id, static_cast<int>(data.size()),
                                                           reinterpret_cast<const uint8_t*>(data.constData()));
                         });
        device = std::make_unique<TClassDevice5172>();
        profiles().LoadProfiles(-1); // a fresh folder: the five defaults, written to files
        device->SetWindowSide(&window);
    }

    void TearDown() override
    {
        // The device goes first, while the controller it may still use is registered.
        device.reset();
        SetHidCtrl(nullptr);
    }

    void Attach()
    {
        controller.PlugIn(&emulator);
        ASSERT_EQ(device->RefreshAttachment(), 1);
        ASSERT_TRUE(device->IsConnected());
    }

    // Command reports sent since the traffic log entry `from`.
    std::vector<SentCommand> Commands(size_t from = 0) const
    {
        std::vector<SentCommand> commands;
        const auto& traffic = emulator.Traffic();
        for (size_t i = from; i < traffic.size(); ++i) {
            const auto& entry = traffic[i];
            // Four header bytes come before the payload, so a shorter entry cannot be decoded.
            if (entry.kind != TrafficEntry::Kind::Out || entry.data.size() < 4)
                continue;
            const auto* d = reinterpret_cast<const uint8_t*>(entry.data.constData());
            // The parameter is little-endian: bytes 0x80 and 0x01 give 0x180, which is 384. A
            // length byte above 59 gives an empty payload, but length still shows the raw byte.
            commands.push_back({d[0], d[1] | (d[2] << 8), d[3], entry.data.mid(4, d[3] <= 59 ? d[3] : 0)});
        }
        return commands;
    }

    static std::vector<int> Codes(const std::vector<SentCommand>& commands)
    {
        std::vector<int> codes;
        for (const auto& c : commands)
            codes.push_back(c.code);
        return codes;
    }

    KeyboardProfiles& profiles() const { return device->Profiles(); }

    // The index of the next log entry, so Commands(Mark()) starts out empty.
    size_t Mark() const { return emulator.Traffic().size(); }

    // Every profile file is whole: the right size and a valid sum.
    static void ExpectProfileFilesWhole()
    {
        for (int i = 0; i < kProfileCount; ++i) {
            QFile file(ProfileFileName(i));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << i;
            const QByteArray bytes = file.readAll();
            // The size must match before the memcpy below, which would otherwise read past the end
            // of a short file.
            ASSERT_EQ(bytes.size(), static_cast<qsizetype>(sizeof(ProfileRecord))) << i;
            ProfileRecord record;
            std::memcpy(&record, bytes.constData(), sizeof record);
            EXPECT_TRUE(HasValidRecordSum(record)) << i;
        }
    }

    // Members are destroyed in reverse order, so the device goes before the window, controller and
    // emulator it works with. Keep it last.
    QTemporaryDir dir;
    KeyboardEmulator emulator;
    SimHidController controller;
    RecordingWindowSide window;
    std::unique_ptr<TClassDevice5172> device;
};
