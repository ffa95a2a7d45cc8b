// Profile files, export and import, and the settings file.
#include "keyboard/profile_test_support.h"
#include "macro/failing_write.h"
#include "util/IniFile.h"

#include <cstring>
#include <optional>

using ProfileFiles = ProfileFolderTest;

// Runs profile loading, saving, export, import and the settings file against real files in the
// fixture's folder. Most tests build a record with CustomRecord, put its bytes on disk whole or
// damaged, and then compare both the record in memory and the file byte for byte. A profile file
// is exactly 27625 bytes and must carry a matching sum; loading replaces anything else with
// defaults, whereas import just refuses it. For load and save, an index of -1 means all five
// profiles. The remaining tests cover what reaches the device object: the active profile, the page
// and the program paths.
TEST_F(ProfileFiles, FileNames)
{
    EXPECT_EQ(ProfileFileName(0), configPath + "Default1.VX70LUM");
    EXPECT_EQ(ProfileFileName(4), configPath + "Default5.VX70LUM");
    // An index that is no profile gives the bare folder path, which names no file.
    EXPECT_EQ(ProfileFileName(5), configPath);
    EXPECT_EQ(ProfileFileName(-1), configPath);
    EXPECT_EQ(ProfileSettingsPath(), configPath + "config_VX70LUM.ini");
}

TEST_F(ProfileFiles, DamagedFilesAreReplacedByDefaultsAndRewritten)
{
    const ProfileRecord custom = CustomRecord("Custom");
    const QByteArray valid = Bytes(custom);
    QByteArray badSum = valid;
    // Byte 27623 is the last but one of the file and belongs to the stored sum, while byte 5000
    // below lies in the body. Both kinds of damage must be noticed.
    badSum[27623] = char(badSum[27623] ^ 1);
    QByteArray flipped = valid;
    flipped[5000] = char(flipped[5000] ^ 0x20);
    ProfileRecord defaults;
    // The defaults are made for index 1, the same profile the cases load, so that they can be
    // compared byte for byte.
    FillProfileDefaults(defaults, 1);
    UpdateRecordSum(defaults);

    struct Case {
        const char* what;
        std::optional<QByteArray> content; // nullopt = no file
        bool keeps;
    } cases[] = {
        {"valid", valid, true},
        {"missing", std::nullopt, false},
        {"empty", QByteArray(), false},
        {"27624 bytes", valid.left(27624), false},
        {"27626 bytes, valid prefix", valid + QByteArray(1, '\0'), false},
        {"27625 zero bytes", QByteArray(27625, '\0'), false},
        {"bad stored sum", badSum, false},
        {"changed byte", flipped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each load leaves a file behind, so without this the missing-file case would find the one
        // from the case before.
        QFile::remove(ProfileFileName(1));
        if (c.content) {
            ASSERT_TRUE(WriteBytes(ProfileFileName(1), *c.content));
        }
        // Puts a recognisable wrong record in memory; otherwise a load that did nothing could pass
        // on the previous case's result.
        profiles.records[1] = CustomRecord("stale");
        profiles.LoadProfiles(1);
        const QByteArray expected = c.keeps ? valid : Bytes(defaults);
        EXPECT_EQ(Bytes(profiles.records[1]), expected);
        // The file is checked as well as the record: a valid file stays as it was, a bad one is
        // rewritten with the defaults.
        EXPECT_EQ(FileBytes(ProfileFileName(1)), expected);
    }
}

TEST_F(ProfileFiles, IndexRulesOfLoadAndSave)
{
    // Indices beyond the last profile are ignored so completely that not even the folder is
    // created.
    profiles.LoadProfiles(5);
    profiles.SaveProfiles(7);
    EXPECT_FALSE(QDir(configPath).exists());

    profiles.SaveProfiles(3);
    EXPECT_EQ(QDir(configPath).entryList(QDir::Files), QStringList({"Default4.VX70LUM"}));

    profiles.LoadProfiles(-1); // the four missing files are written
    EXPECT_EQ(QDir(configPath).entryList(QDir::Files, QDir::Name),
              QStringList({"Default1.VX70LUM", "Default2.VX70LUM", "Default3.VX70LUM", "Default4.VX70LUM",
                           "Default5.VX70LUM"}));
    for (int i = 0; i < kProfileCount; ++i)
        EXPECT_EQ(FileBytes(ProfileFileName(i)).size(), 27625);
}

TEST_F(ProfileFiles, SaveWritesTheRecordWithAFreshSum)
{
    profiles.records[0].userColour = 6; // sum now stale in memory
    profiles.SaveProfiles(0);
    // Saving renews the sum in the record itself, not just in the bytes written, so memory and
    // file agree afterwards.
    ASSERT_TRUE(HasValidRecordSum(profiles.records[0]));
    EXPECT_EQ(FileBytes(ProfileFileName(0)), Bytes(profiles.records[0]));
}

TEST_F(ProfileFiles, LoadFillsTheKeyboardImageFromTheActiveProfile)
{
    ProfileRecord custom = CustomRecord("Active");
    custom.keyColourMap.colours[7] = 3;
    // The order matters: first the sum of the changed colour map, then the images derived from the
    // key slots, and the record's sum last because it covers both. With a wrong record sum the
    // load would put defaults in place of this file.
    UpdateBlockSum(custom.keyColourMap);
    custom.keySlots[1].data = MacroTemplate();
    RebuildSlotImages(custom);
    UpdateRecordSum(custom);
    ASSERT_TRUE(WriteBytes(ProfileFileName(2), Bytes(custom)));
    // Must be set before loading, since the load picks the record for the keyboard image by it.
    device.activeProfile = 2;
    // The value -1 differs from the expected 3 and 7, so the checks below show that the load
    // really set both.
    profiles.rememberedRepeatDelay = profiles.rememberedRepeatRate = -1;

    profiles.LoadProfiles(-1);
    // The sizes include the sums: 106 is 8 * 13 = 104 colours plus 2 bytes, and 2560 is ten images
    // of 254 + 2 bytes.
    EXPECT_EQ(std::memcmp(&profiles.image.settings, &custom.deviceSettings, 24), 0);
    EXPECT_EQ(std::memcmp(&profiles.image.colourMap, &custom.keyColourMap, 106), 0);
    EXPECT_EQ(std::memcmp(profiles.image.slotImages, custom.slotImages, 2560), 0);
    EXPECT_EQ(profiles.rememberedRepeatDelay, 3);
    EXPECT_EQ(profiles.rememberedRepeatRate, 7);
}

TEST_F(ProfileFiles, ExportThenImportRestoresTheRecordByteForByte)
{
    profiles.records[1] = CustomRecord("Exported one");
    profiles.records[1].recordSum = 0; // export computes it
    const QString path = dir.path() + "/my profile.VX70LUM";
    ASSERT_TRUE(profiles.ExportProfile(1, path));
    const QByteArray exported = FileBytes(path);
    // CustomRecord is built afresh with its sum in place, so equality proves that the export
    // filled in the sum cleared above.
    EXPECT_EQ(exported, Bytes(CustomRecord("Exported one")));

    device.selectedProfile = 3;
    ASSERT_TRUE(profiles.ImportProfile(-1, path)); // the selected profile
    EXPECT_EQ(Bytes(profiles.records[3]), exported);
    EXPECT_EQ(profiles.records[3].profileName.Text(), QStringLiteral("Exported one"));
    EXPECT_EQ(profiles.records[3].programPath.Text(), QStringLiteral("/usr/bin/game-Ä"));
    // Import also hands the program path to the device, so no separate sync is needed. The
    // non-ASCII letter shows that the text survives as UTF-16.
    EXPECT_EQ(QString::fromStdU16String(device.executablePaths[3].data()), QStringLiteral("/usr/bin/game-Ä"));

    // Moves the selection away from 3, so the export below must follow the index it is given and
    // not the selected profile.
    device.selectedProfile = 0;
    const QString again = dir.path() + "/again.VX70LUM";
    ASSERT_TRUE(profiles.ExportProfile(3, again));
    EXPECT_EQ(FileBytes(again), exported);
}

TEST_F(ProfileFiles, FailedImportChangesNothing)
{
    const QByteArray valid = Bytes(CustomRecord("Other"));
    QByteArray badSum = valid;
    // One changed byte keeps the length right, leaving the sum as the only thing that can reject
    // the file.
    badSum[100] = char(badSum[100] + 1);
    struct Case {
        const char* what;
        std::optional<QByteArray> content;
    } cases[] = {
        {"missing", std::nullopt},
        {"short", valid.left(27000)},
        {"long", valid + QByteArray("x")},
        {"bad sum", badSum},
    };
    const QByteArray before = Bytes(profiles.records[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + "/import.VX70LUM";
        // The cases share one path, so the file of the previous case has to go first.
        QFile::remove(path);
        if (c.content) {
            ASSERT_TRUE(WriteBytes(path, *c.content));
        }
        EXPECT_FALSE(profiles.ImportProfile(0, path));
        // The file must be checked in full before the record is touched; a partial import would
        // show here.
        EXPECT_EQ(Bytes(profiles.records[0]), before);
    }
    EXPECT_FALSE(profiles.ImportProfile(5, dir.path() + "/x"));
}

TEST_F(ProfileFiles, ExportToAFolderThatDoesNotExistFails)
{
    EXPECT_FALSE(profiles.ExportProfile(0, dir.path() + "/no/such/folder/p.VX70LUM"));
    // A failed export does not leave newly made parent folders behind.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/no"));
}

TEST_F(ProfileFiles, ProfileFilePathsAreNotFree)
{
    // Paths the profiles themselves use are not free. The comparison takes the full path, so the
    // same file name in another folder is free.
    for (int i = 0; i < kProfileCount; ++i)
        EXPECT_FALSE(IsFreeProfilePath(ProfileFileName(i)));
    EXPECT_TRUE(IsFreeProfilePath(configPath + "default1.VX70LUM")); // case-sensitive
    EXPECT_TRUE(IsFreeProfilePath(configPath + "Default6.VX70LUM"));
    EXPECT_TRUE(IsFreeProfilePath(dir.path() + "/Default1.VX70LUM"));
}

TEST_F(ProfileFiles, SaveCutOffPartWayKeepsThePreviousFile)
{
    profiles.records[0] = CustomRecord("Before");
    profiles.SaveProfiles(0);
    const QByteArray before = FileBytes(ProfileFileName(0));
    ASSERT_EQ(before.size(), 27625);

    profiles.records[0] = CustomRecord("After");
    {
        // The limit applies until the end of this block, so the reads and the load afterwards run
        // without it. At 8192 of 27625 bytes the write is sure to break off.
        FileSizeLimit limit(8192); // the new file stops growing at 8 KiB
        // Without a working limit the save would succeed and the test would prove nothing about an
        // interrupted write.
        ASSERT_TRUE(limit.Active());
        profiles.SaveProfiles(0);
    }
    EXPECT_EQ(FileBytes(ProfileFileName(0)), before);
    // A partly written temporary file must not remain beside the old one.
    EXPECT_EQ(QDir(configPath).entryList(QDir::Files), QStringList({"Default1.VX70LUM"}));

    profiles.LoadProfiles(0); // still verifies, so it is not replaced by defaults
    EXPECT_EQ(profiles.records[0].profileName.Text(), QStringLiteral("Before"));
}

TEST_F(ProfileFiles, ProgramPathsReachTheDeviceWithTheWatcherPaused)
{
    QStringList switches;
    // Records each switching in order, in place of a real hook.
    SetShellHookSwitch([&](bool on) { switches << (on ? "on" : "off"); });
    profiles.records[2].programPath.SetText(QStringLiteral("/usr/games/racer"), kPathUnits);
    // A path without a terminator is cut at the entry's last unit.
    for (size_t u = 0; u < 521; ++u)
        profiles.records[4].programPath.SetAt(u, u'p');

    profiles.SyncProgramPaths();
    // A single off and on for all five profiles: the watcher is paused around the whole transfer,
    // not once per path.
    EXPECT_EQ(switches, QStringList({"off", "on"}));
    EXPECT_EQ(QString::fromStdU16String(device.executablePaths[2].data()), QStringLiteral("/usr/games/racer"));
    EXPECT_EQ(device.executablePaths[4][519], u'p');
    // Unit 519 is the last one kept and 520 becomes the terminator, so the device always holds a
    // string that ends.
    EXPECT_EQ(device.executablePaths[4][520], 0);
    EXPECT_EQ(device.executablePaths[0][0], 0);
}

// The expected active value serves for the active, selected and saved profile alike, as reading
// sets all three.
struct SettingsCase {
    const char* what;
    const char* fileText; // null = no file
    int active;
    int page;
};

TEST_F(ProfileFiles, SettingsFileIsRangeChecked)
{
    const SettingsCase cases[] = {
        {"no file", nullptr, 0, 2},
        {"valid", "[Setting]\nActiveProfile=4\nActivePage=1\n", 4, 1},
        {"profile 9, page 3", "[Setting]\nActiveProfile=9\nActivePage=3\n", 0, 2},
        {"negative", "[Setting]\nActiveProfile=-1\nActivePage=-1\n", 0, 2},
        {"keys missing", "[Setting]\n", 0, 2},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ProfileSettingsPath());
        if (c.fileText) {
            ASSERT_TRUE(WriteBytes(ProfileSettingsPath(), c.fileText));
        }
        ProfileOwnerDevice fresh;
        // Starts at 3, a value no case expects, so a field that reading skips is noticed.
        fresh.selectedProfile = fresh.savedProfile = 3;
        ReadProfileSettings(fresh);
        EXPECT_EQ(fresh.activeProfile, c.active);
        EXPECT_EQ(fresh.selectedProfile, c.active);
        EXPECT_EQ(fresh.savedProfile, c.active);
        EXPECT_EQ(fresh.currentPage, c.page);
        // Reading must not create a settings file where there was none.
        EXPECT_EQ(QFileInfo::exists(ProfileSettingsPath()), c.fileText != nullptr);
    }
    // Missing keys were written back with their defaults.
    IniFile ini(ProfileSettingsPath());
    // This looks at the file of the last case, the one without keys, so that case has to stay at
    // the end of the table.
    EXPECT_EQ(ini.value("Setting", "ActiveProfile"), "0");
    EXPECT_EQ(ini.value("Setting", "ActivePage"), "2");
}

TEST_F(ProfileFiles, SetActiveProfileWritesBothKeys)
{
    device.selectedProfile = 3;
    device.currentPage = 1;
    // With -1 the selected profile becomes the active one; the current page is saved along with
    // it.
    profiles.SetActiveProfile(-1);
    EXPECT_EQ(device.activeProfile, 3);
    IniFile ini(ProfileSettingsPath());
    EXPECT_EQ(ini.value("Setting", "ActiveProfile"), "3");
    EXPECT_EQ(ini.value("Setting", "ActivePage"), "1");

    profiles.SetActiveProfile(7); // not a profile: nothing
    EXPECT_EQ(device.activeProfile, 3);
    // Reading into a new device shows that the refused call left the file alone too, not just the
    // value in memory.
    ProfileOwnerDevice reread;
    ReadProfileSettings(reread);
    EXPECT_EQ(reread.activeProfile, 3);
    EXPECT_EQ(reread.currentPage, 1);
}

TEST_F(ProfileFiles, DeleteDataFilesRemovesSettingsAndProfiles)
{
    profiles.SaveProfiles(-1);
    profiles.SetActiveProfile(0);
    // A file of another kind in the same folder shows that files are deleted by name and the
    // folder is not simply emptied.
    ASSERT_TRUE(WriteBytes(configPath + "macro.qam", "keep"));
    device.DeleteDataFiles();
    EXPECT_EQ(QDir(configPath).entryList(QDir::Files), QStringList({"macro.qam"}));
    device.DeleteDataFiles(); // missing files are fine
}
