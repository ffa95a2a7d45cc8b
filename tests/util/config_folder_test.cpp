// Where the data files live, and how a failed data-file write is reported.
#include "util/FileIo.h"
#include "util/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ConfigFolderCase {
    const char* name;
    ConfigFolderFacts facts;
    const char* expected;
};

ConfigFolderFacts Facts(bool installed, bool exeWritable, bool configWritable, const char* xdg)
{
    return {"/opt/vx/", installed, exeWritable, configWritable, QString::fromUtf8(xdg), "/home/ann"};
}

class ConfigFolderChoice : public testing::TestWithParam<ConfigFolderCase> {};

TEST_P(ConfigFolderChoice, FollowsTheProgramFolderAndXdgConfigHome)
{
    EXPECT_EQ(ChooseConfigFolder(GetParam().facts), QString::fromUtf8(GetParam().expected));
}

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
    const QString exe = dir.path() + '/';
    EXPECT_FALSE(ConfigFolderFactsOf(exe).installedCopy);
    EXPECT_TRUE(ConfigFolderFactsOf(exe).exeDirWritable);
    EXPECT_FALSE(ConfigFolderFactsOf(exe).configBesideWritable);
    QFile marker(exe + kInstalledCopyMarker);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_TRUE(QDir().mkpath(exe + "config"));
    const ConfigFolderFacts facts = ConfigFolderFactsOf(exe);
    EXPECT_TRUE(facts.installedCopy);
    EXPECT_TRUE(facts.configBesideWritable);
    qputenv("XDG_CONFIG_HOME", "/somewhere/conf");
    EXPECT_EQ(ChooseConfigFolder(ConfigFolderFactsOf(exe)), "/somewhere/conf/vx70lum/");
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(WriteFailureHandler, HearsAFailedWriteAndNothingIsLeftBehind)
{
    QTemporaryDir dir;
    QStringList failed;
    SetWriteFailureHandler([&failed](const QString& path) { failed << path; });
    const QString good = dir.filePath("a.bin");
    const QString bad = dir.filePath("missing/b.bin");
    EXPECT_TRUE(WriteFileAtomic(good, QByteArray("abc")));
    EXPECT_FALSE(WriteFileAtomic(bad, QByteArray("abc")));
    SetWriteFailureHandler(nullptr);
    EXPECT_FALSE(WriteFileAtomic(bad, QByteArray("abc"))); // no handler: still just false
    EXPECT_EQ(failed, QStringList{bad});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bin"});
}

} // namespace
