/*
 * Tests the registry of callbacks that re-apply interface texts and the interface font, then the
 * rules that pick a font face and its charset, then the whole choice run end to end. Registry,
 * language, font and termination state outlast a single test, so the fixtures reset them before
 * and after. The two rule tests hand their inputs over as arguments and need no fixture. In the
 * end-to-end tests a font applier registered by the fixture records the face and charset that come
 * out. Some expectations depend on the fonts installed on the machine.
 */
#include "texts/InterfaceFont.h"
#include "texts/Language.h"
#include "texts/TextAppliers.h"
#include "util/ProcessState.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AppliersTest : public ::testing::Test {
protected:
    void SetUp() override { ClearInterfaceAppliers(); }
    // The callbacks capture locals of the test body by reference; one left registered would write
    // to dead variables when a later test applies texts.
    void TearDown() override { ClearInterfaceAppliers(); }
};

TEST_F(AppliersTest, RunInRegistrationOrderUntilUnregistered)
{
    QString log;
    int a = RegisterTextApplier([&] { log += "a"; });
    RegisterTextApplier([&] { log += "b"; });
    // Face and charset are logged as one piece, so "F" and 7 add "F7" after the "ab" of the two
    // text appliers.
    RegisterFontApplier([&](const QString& face, int charset) { log += face + QString::number(charset); });
    ApplyInterfaceTexts();
    ApplyInterfaceFont("F", 7);
    EXPECT_EQ(log, "abF7");

    UnregisterTextApplier(a);
    UnregisterTextApplier(a); // twice is harmless
    log.clear();
    ApplyInterfaceTexts();
    EXPECT_EQ(log, "b");
}

TEST_F(AppliersTest, OwnerDestructionUnregisters)
{
    int texts = 0;
    int fonts = 0;
    // A plain QObject serves as the owner, so no real window is needed. Destroying it has to
    // remove both the text and the font applier, leaving each counter at 1 after the second round.
    auto window = std::make_unique<QObject>();
    RegisterTextApplier([&] { ++texts; }, window.get());
    RegisterFontApplier([&](const QString&, int) { ++fonts; }, window.get());
    ApplyInterfaceTexts();
    ApplyInterfaceFont("F", 1);
    window.reset();
    ApplyInterfaceTexts();
    ApplyInterfaceFont("F", 1);
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(fonts, 1);
}

// A window may close or open another while captions are being set.
TEST_F(AppliersTest, AppliersMayChangeTheRegistryWhileRunning)
{
    QString log;
    // Declared before the callbacks because the first one captures both ids by reference and reads
    // them when it runs, after the registrations have filled them in.
    int second = 0;
    int self = 0;
    self = RegisterTextApplier([&] {
        log += "1";
        UnregisterTextApplier(second);
        // The applier removes itself and then still uses its captures, so the registry has to keep
        // the running callback alive until it returns.
        UnregisterTextApplier(self);
        RegisterTextApplier([&] { log += "3"; });
    });
    second = RegisterTextApplier([&] { log += "2"; });
    // The first pass logs just "1": the second applier is gone before its turn and the newly added
    // one must wait. The next pass runs that one alone, giving "13".
    ApplyInterfaceTexts();
    EXPECT_EQ(log, "1");
    ApplyInterfaceTexts();
    EXPECT_EQ(log, "13");
}

TEST(InterfaceFont, FallbackTakesTheFirstInstalledFace)
{
    // The candidates are tried in the order alt, sysFace, sysAlt against this list. With "Missing"
    // as alt and "Arial" as sysFace the answer is "Arial". When none matches, "Arial Unicode MS"
    // comes back even though it is not in the list.
    const QStringList installed = {"Arial", "Microsoft YaHei", "DejaVu Sans"};
    struct Case {
        const char* alt;
        const char* sysFace;
        const char* sysAlt;
        const char* expected;
    };
    const Case cases[] = {
        {"Microsoft YaHei", "Arial", "Arial", "Microsoft YaHei"},
        {"Missing", "Arial", "DejaVu Sans", "Arial"},
        {"Missing", "Also missing", "DejaVu Sans", "DejaVu Sans"},
        {"microsoft yahei", "arial", "dejavu sans", "Arial Unicode MS"}, // names compare exactly
        {"", "", "", "Arial Unicode MS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FallbackFontFace(c.alt, c.sysFace, c.sysAlt, installed), c.expected) << c.alt;
}

TEST(InterfaceFont, CharsetFollowsTheFaceAndTheSystemTable)
{
    const TextTable* english = FindTextTable(kTableEnglish);
    const TextTable* simplified = FindTextTable(kTableSimplifiedChinese);
    const TextTable* traditional = FindTextTable(kTableTraditionalChinese);
    struct Case {
        // May be null; the first case then expects the default charset even with a Chinese system
        // table.
        const TextTable* current;
        const TextTable* system;
        const char* font;
        int charset;
    };
    // Arial and Arial Unicode MS keep the default charset, while another face under the English
    // table takes the system table's. The traditional rows show that the exact face name matters:
    // on a simplified system 微軟正黑體 gives Big5, but Microsoft JhengHei gives GB2312.
    const Case cases[] = {
        {nullptr, simplified, "Arial", kDefaultCharset},
        {english, simplified, "Arial", kDefaultCharset},
        {english, simplified, "Arial Unicode MS", kDefaultCharset},
        {english, simplified, "DejaVu Sans", kGb2312Charset},
        {english, traditional, "DejaVu Sans", kChineseBig5Charset},
        {english, english, "DejaVu Sans", kDefaultCharset},
        {simplified, english, "Microsoft YaHei", kGb2312Charset},
        {traditional, simplified, "微軟正黑體", kChineseBig5Charset},
        {traditional, simplified, "Microsoft JhengHei", kGb2312Charset},
        {traditional, traditional, "", kChineseBig5Charset},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontCharsetFor(c.current, c.system, QString::fromUtf8(c.font)), c.charset) << c.font;
}

class ChooseFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ChangeLanguage writes the setting into configDir.
        SetProgramFolders(config.path() + "/", config.path() + "/", config.path() + "/");
        ResetLanguageState();
        ResetInterfaceFont();
        ClearInterfaceAppliers();
        ClearTerminationRequest();
        // Has to follow ClearInterfaceAppliers, which would drop it again. It captures the
        // fixture, so TearDown must clear the registry before the fixture is destroyed.
        RegisterFontApplier([this](const QString& face, int charset) {
            appliedFace = face;
            appliedCharset = charset;
            ++applyCount;
        });
    }
    void TearDown() override
    {
        // The shutdown test leaves a termination request behind; if it stayed set,
        // ChooseInterfaceFont would take its shutdown path in later tests.
        ClearTerminationRequest();
        ResetInterfaceFont();
        ResetLanguageState();
        ClearInterfaceAppliers();
    }

    // Returns the first of two usual install paths that exists, or an empty string, on which the
    // caller skips its test.
    static QString DejaVuSans()
    {
        for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/TTF/DejaVuSans.ttf"}) {
            if (QFile::exists(path))
                return path;
        }
        return {};
    }

    QTemporaryDir config;
    QString appliedFace;
    // Starts at a value no test expects, so an applier that never ran cannot pass for the default
    // charset.
    int appliedCharset = -1;
    int applyCount = 0;
};

TEST_F(ChooseFontTest, EnglishOnAChineseSystemKeepsTheEnglishCharset)
{
    BuildLanguageMenu();
    ChangeLanguage(kTableEnglish, QLocale(QLocale::Chinese, QLocale::China));
    // The expected face depends on the machine, but both possible faces keep the default charset,
    // although the system table is simplified Chinese.
    bool arialInstalled = InstalledFontFamilies().contains("Arial");
    EXPECT_EQ(applyCount, 1);
    EXPECT_EQ(appliedFace, arialInstalled ? "Arial" : "Arial Unicode MS");
    EXPECT_EQ(appliedCharset, kDefaultCharset);
    EXPECT_EQ(InterfaceFontName(), appliedFace);
    EXPECT_EQ(GetMainFontCharset(), kDefaultCharset);
}

TEST_F(ChooseFontTest, ChineseTableUsesItsFaceChain)
{
    BuildLanguageMenu();
    ChooseTextTables(QLocale(QLocale::Chinese, QLocale::Taiwan));
    ChooseInterfaceFont();
    // Which face wins depends on the installed fonts, so each link of the chain is accepted. The
    // charset is fixed, since the Taiwan locale makes both the current and the system table
    // traditional.
    const QStringList chain = {QString::fromUtf8("微軟正黑體"), "Microsoft JhengHei", "Arial Unicode MS"};
    EXPECT_TRUE(chain.contains(appliedFace)) << appliedFace.toStdString();
    EXPECT_EQ(appliedCharset, kChineseBig5Charset);
}

TEST_F(ChooseFontTest, AddedFontFileIsRemovedAtShutdown)
{
    QString path = DejaVuSans();
    if (path.isEmpty())
        GTEST_SKIP() << "no DejaVu Sans font file on this system";
    ASSERT_TRUE(AddInterfaceFontFile(path));
    EXPECT_EQ(AddedInterfaceFontFile(), path);

    // With termination requested, ChooseInterfaceFont drops the added file and applies no font, so
    // the count stays 0. The request must come after the file was added, or there would be nothing
    // to remove.
    RequestTermination();
    ChooseInterfaceFont();
    EXPECT_TRUE(AddedInterfaceFontFile().isEmpty());
    EXPECT_EQ(applyCount, 0);
}

TEST_F(ChooseFontTest, UnusableFontFilesAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString garbage = dir.filePath("broken.ttf");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font at all");
    // Closing flushes the bytes to disk; otherwise the font loader could meet an empty file
    // instead of one with bad content.
    file.close();

    EXPECT_FALSE(AddInterfaceFontFile(dir.filePath("missing.ttf")));
    EXPECT_FALSE(AddInterfaceFontFile(garbage));
    // A directory exists as a path but is no font file, so an existence check alone would not be
    // enough to refuse it.
    EXPECT_FALSE(AddInterfaceFontFile(dir.path()));
    EXPECT_TRUE(AddedInterfaceFontFile().isEmpty());
}

} // namespace

// The tables' faces are another platform's fonts: an installed stand-in makes
// the face count as installed, and QFont renders the face with it. The stand-ins
// are project dependencies (tools/packages.txt).
TEST(FaceStandIns, AnInstalledStandInServesTheTablesFace)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_TRUE(families.contains("Liberation Sans"));
    ASSERT_TRUE(families.contains("WenQuanYi Micro Hei"));
    const QStringList installed = InstalledFontFamilies();
    for (const char* face : {"Arial", "微软雅黑体", "Microsoft YaHei", "微軟正黑體", "Microsoft JhengHei", kLastResortFontFace})
        EXPECT_TRUE(installed.contains(QString::fromUtf8(face))) << face;
    // QFontInfo reports the family really used for drawing, while QFont::family would just repeat
    // the requested name.
    EXPECT_EQ(QFontInfo(QFont("Arial")).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8("微软雅黑体"))).family(), "WenQuanYi Micro Hei");
}
