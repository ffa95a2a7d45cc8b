/*
 * Gives each profile test its own folder tree, a device object with fixed answers and a set of
 * profiles reset to their defaults. SetUp points the program's global folders into the temporary
 * directory before the defaults are filled in, so files the tests cause to be written stay there.
 * The static helpers turn records and files into byte arrays for exact comparison and build a
 * record that differs from the defaults.
 */
#pragma once
// Fixture of the profile tests: a temporary configuration folder and the five
// records owned by a plain device object.
#include "device/ClassDevice.h"
#include "keyboard/ProfileFiles.h"
#include "util/ProcessState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Answers each device query with a constant, so the profiles have an owner without a keyboard.
// Only DeleteDataFiles does real work, by passing the call on to the profile code.
class ProfileOwnerDevice : public TClassDevice {
public:
    ProfileOwnerDevice()
        : TClassDevice(0x062A, 0x8519)
    {
    }
    int CommandReportId() override { return 8; }
    void DeleteDataFiles() override { DeleteProfileDataFiles(); }
    QString DeviceImageFile() override { return {}; }
    QString GetDisplayName() override { return QStringLiteral("VX70LUM"); }
    unsigned LightSyncDeviceTypes() override { return 1; }
    uint16_t MinFirmwareVersion() override { return 0x0100; }
    uint16_t MaxFirmwareVersion() override { return 0x0199; }
    QString ProfileFileExtension() override { return kProfileFileExtension; }
    QString ProfileFileTypeName() override { return kProfileFileTypeName; }
    bool SupportsFirmwareUpdate() override { return true; }
    int FirmwareLoaderKind() override { return 3; }
    QString FirmwareFileMask() override { return {}; }
    QString FirmwareIdentity() override { return {}; }
    // Returns false and leaves both output arguments untouched, so a caller must not read them.
    bool ParseFirmwareFileName(const QString&, int&, uint32_t&) override { return false; }
};

class ProfileFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops SetUp here if there is no temporary directory; the paths below would otherwise be
        // built from an unusable one.
        ASSERT_TRUE(dir.isValid());
        // Ends in a slash because file names are appended directly. The folder itself is not
        // created here.
        configPath = dir.path() + "/config/";
        SetProgramFolders(dir.path() + "/", dir.path() + "/skins/", configPath);
        // The switch lives outside the fixture and would last beyond the test, so it is cleared
        // both here and in TearDown.
        SetShellHookSwitch({});
        profiles.SetProfileDefaults(-1);
    }
    void TearDown() override { SetShellHookSwitch({}); }

    static QByteArray Bytes(const ProfileRecord& record)
    {
        return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
    }
    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened and an empty file both give an empty array; a test that
        // must tell them apart has to check for existence itself.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool WriteBytes(const QString& path, const QByteArray& bytes)
    {
        // Creates missing parent folders first, as opening a file for writing does not.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // A record unlike the defaults, with a valid sum.
    static ProfileRecord CustomRecord(const QString& name)
    {
        ProfileRecord record;
        FillProfileDefaults(record, 0);
        record.profileName.SetText(name, kProfileNameUnits);
        record.programPath.SetText(QStringLiteral("/usr/bin/game-Ä"), kPathUnits);
        record.launchPaths[2].SetText(QStringLiteral("/opt/tool"), kPathUnits);
        record.sendTexts[9].SetText(QStringLiteral("hello"), kPathUnits);
        record.deviceSettings.settings.brightness = 2;
        // The block sum comes before the record sum below, which covers it.
        UpdateBlockSum(record.deviceSettings);
        record.repeatDelay = 3;
        record.repeatRate = 7;
        record.userColour = 4;
        UpdateRecordSum(record);
        return record;
    }

    QTemporaryDir dir;
    QString configPath;
    ProfileOwnerDevice device;
    // Declared after device, whose address it takes: members are built in this order and destroyed
    // in reverse, so the owner outlives the profiles.
    KeyboardProfiles profiles{&device};
};
