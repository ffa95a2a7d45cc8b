// Where the data files live, and how a failed data-file write is reported.
#include "util/FileIo.h"
#include "util/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The name becomes part of the generated test name, so it must be unique and hold only letters,
// digits or underscores.
struct ConfigFolderCase {
    const char* name;
    ConfigFolderFacts facts;
    const char* expected;
};

// Fixes the program folder and the home folder, so that a case varies only the three flags and the
// XDG value. The facts are plain data, and no case touches the disk.
ConfigFolderFacts Facts(bool installed, bool exeWritable, bool configWritable, const char* xdg)
{
    return {"/opt/vx/", installed, exeWritable, configWritable, QString::fromUtf8(xdg), "/home/ann"};
}

class ConfigFolderChoice : public testing::TestWithParam<ConfigFolderCase> {};

TEST_P(ConfigFolderChoice, FollowsTheProgramFolderAndXdgConfigHome)
{
    EXPECT_EQ(ChooseConfigFolder(GetParam().facts), QString::fromUtf8(GetParam().expected));
}

// Without the installed mark, a writable program folder or a writable config folder beside it is
// enough to keep the data there, whatever XDG says. With the mark, or with neither writable, the
// XDG folder is used. An empty or relative XDG value falls back to .config in the home folder, and
// trailing slashes are dropped: "/x/conf//" gives "/x/conf/vx70lum/".
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFolderChoice,
    testing::Values(
        ConfigFolderCase{"PortableWritableFolder", Facts(false, true, false, "/x"), "/opt/vx/config/"},
        ConfigFolderCase{"ReadOnlyFolderWithWritableConfig", Facts(false, false, true, "/x"), "/opt/vx/config/"},
        ConfigFolderCase{"ReadOnlyFolderUsesXdg", Facts(false, false, false, "/x/conf"), "/x/conf/vx70lum/"},
        ConfigFolderCase{"InstalledCopyEvenWhenWritable", Facts(true, true, true, "/x/conf"), "/x/conf/vx70lum/"},
        ConfigFolderCase{"XdgUnset", Facts(true, false, false, ""), "/home/ann/.config/vx70lum/"},
        ConfigFolderCase{"XdgRelativeIsIgnored", Facts(true, false, false, "conf"), "/home/ann/.config/vx70lum/"},
        ConfigFolderCase{"XdgTrailingSlash", Facts(true, false, false, "/x/conf//"), "/x/conf/vx70lum/"}),
    [](const testing::TestParamInfo<ConfigFolderCase>& param) { return std::string(param.param.name); });

TEST(ConfigFolderFacts, SeeTheInstalledCopyMarker)
{
    QTemporaryDir dir;
    // Folder paths are passed with a closing slash, since file names are appended to them
    // directly.
    const QString exe = dir.path() + '/';
    EXPECT_FALSE(ConfigFolderFactsOf(exe, exe).installedCopy);
    EXPECT_TRUE(ConfigFolderFactsOf(exe, exe).exeDirWritable);
    // False only because no config folder exists yet; the same check turns true once mkpath has
    // made it.
    EXPECT_FALSE(ConfigFolderFactsOf(exe, exe).configBesideWritable);
    QFile marker(exe + kInstalledCopyMarker);
    // Opening for writing creates the empty file, and its presence alone is what counts.
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_TRUE(QDir().mkpath(exe + "config"));
    const ConfigFolderFacts facts = ConfigFolderFactsOf(exe, exe);
    EXPECT_TRUE(facts.installedCopy);
    EXPECT_TRUE(facts.configBesideWritable);
    qputenv("XDG_CONFIG_HOME", "/somewhere/conf");
    // The facts are gathered anew because they carry the XDG value, and those taken above date
    // from before the variable was set.
    EXPECT_EQ(ChooseConfigFolder(ConfigFolderFactsOf(exe, exe)), "/somewhere/conf/vx70lum/");
    // The environment belongs to the whole process, so the variable must not reach later tests.
    qunsetenv("XDG_CONFIG_HOME");
}

// A tree under a temporary folder: each path ending in '/' is a folder.
void MakeTree(const QString& root, const std::vector<const char*>& paths)
{
    for (const char* path : paths) {
        const QString full = root + QString::fromUtf8(path);
        // Dropping the part after the last slash leaves the folder to make: "usr/bin/vx70lum"
        // gives "usr/bin", and "usr/bin/" gives "usr/bin" too.
        ASSERT_TRUE(QDir().mkpath(full.section('/', 0, -2))) << full.toStdString();
        if (!full.endsWith('/')) {
            QFile file(full);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        }
    }
}

// All paths are relative to a fresh temporary root, which the test puts in front of them.
struct DataFolderCase {
    const char* name;
    std::vector<const char*> tree;
    const char* exeDir;
    const char* expected;
};

class DataFolderChoice : public testing::TestWithParam<DataFolderCase> {};

TEST_P(DataFolderChoice, FindsTheSkinSetBesideTheProgramOrUnderShare)
{
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    MakeTree(root, GetParam().tree);
    EXPECT_EQ(DataFolderOf(root + QString::fromUtf8(GetParam().exeDir)),
              root + QString::fromUtf8(GetParam().expected));
}

// A skins folder beside the program wins over the one in share/vx70lum next to the program's
// folder. Only a folder counts: in SkinsIsAFile both candidates are plain files, so the answer
// falls back to the program folder, as it does when there is no skin set at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderChoice,
    testing::Values(
        DataFolderCase{"BuildFolder", {"build/bin/skins/", "build/bin/vx70lum"}, "build/bin/", "build/bin/"},
        DataFolderCase{"InstalledUnderPrefix", {"usr/bin/vx70lum", "usr/share/vx70lum/skins/"}, "usr/bin/",
                       "usr/share/vx70lum/"},
        DataFolderCase{"SkinsBesideWinOverShare", {"usr/bin/skins/", "usr/share/vx70lum/skins/"}, "usr/bin/",
                       "usr/bin/"},
        DataFolderCase{"ShareFolderWithoutSkins", {"usr/bin/vx70lum", "usr/share/vx70lum/"}, "usr/bin/", "usr/bin/"},
        DataFolderCase{"SkinsIsAFile", {"opt/vx/skins", "opt/share/vx70lum/skins"}, "opt/vx/", "opt/vx/"},
        DataFolderCase{"NoSkinSetAnywhere", {"opt/vx/vx70lum"}, "opt/vx/", "opt/vx/"}),
    [](const testing::TestParamInfo<DataFolderCase>& param) { return std::string(param.param.name); });

// An installed program sits in a folder its owner may write to (root in
// /usr/bin, a user in ~/.local/bin): the marker in the data folder still keeps
// the data files out of it.
TEST(ConfigFolderFacts, SeeTheMarkerInTheInstalledDataFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    // The marker lies in the share folder and not beside the program, so it is found only through
    // the data folder passed as second argument.
    MakeTree(root, {"bin/vx70lum", "share/vx70lum/skins/", "share/vx70lum/config-in-home"});
    const QString exe = root + "bin/";
    const QString data = DataFolderOf(exe);
    ASSERT_EQ(data, root + "share/vx70lum/");
    const ConfigFolderFacts facts = ConfigFolderFactsOf(exe, data);
    EXPECT_TRUE(facts.installedCopy);
    // The program folder is writable here, which alone would choose the portable place; the
    // installed mark has to outrank it.
    EXPECT_TRUE(facts.exeDirWritable);
    qputenv("XDG_CONFIG_HOME", "/somewhere/conf");
    EXPECT_EQ(ChooseConfigFolder(ConfigFolderFactsOf(exe, data)), "/somewhere/conf/vx70lum/");
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(WriteFailureHandler, HearsAFailedWriteAndNothingIsLeftBehind)
{
    QTemporaryDir dir;
    QStringList failed;
    // The handler holds a reference to the local list, so it must be cleared before this test
    // ends.
    SetWriteFailureHandler([&failed](const QString& path) { failed << path; });
    const QString good = dir.filePath("a.bin");
    // The parent folder does not exist, so the write cannot succeed.
    const QString bad = dir.filePath("missing/b.bin");
    EXPECT_TRUE(WriteFileAtomic(good, QByteArray("abc")));
    EXPECT_FALSE(WriteFileAtomic(bad, QByteArray("abc")));
    SetWriteFailureHandler(nullptr);
    EXPECT_FALSE(WriteFileAtomic(bad, QByteArray("abc"))); // no handler: still just false
    // One entry for two failed writes: the second came after the handler was cleared, and the
    // successful write reported nothing.
    EXPECT_EQ(failed, QStringList{bad});
    // Hidden files are listed too, so a leftover temporary with a leading dot would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bin"});
}

} // namespace
