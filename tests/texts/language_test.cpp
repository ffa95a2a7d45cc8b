/*
 * Follows the interface language from the system locale and the stored setting to the chosen text
 * table, and from a language change to the appliers and the settings file. The mapping tests work
 * on locales and language ids alone. The others use a fixture that points the program folders at a
 * temporary directory and resets the language, font, applier and termination state they share.
 * Most go through the start-up order of menu, stored setting and table choice. The system locale
 * is passed in as an argument, so the results do not depend on the machine's own.
 */
#include "texts/InterfaceFont.h"
#include "texts/Language.h"
#include "texts/TextAppliers.h"
#include "util/IniFile.h"
#include "util/ProcessState.h"
#include "texts/TextId.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QLocale kPrc(QLocale::Chinese, QLocale::China);
const QLocale kTaiwan(QLocale::Chinese, QLocale::Taiwan);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

TEST(SystemLanguage, LocalesMapToWindowsIdsAndTables)
{
    struct Case {
        QLocale locale;
        int languageId;
        int tag;
    };
    // For Chinese the region decides, and the script does so where the region is not a
    // Chinese-speaking one: with the United States, traditional script gives 0x0404 and simplified
    // 0x0804. British English shares the id of American English. Swahili and the C locale give 0,
    // which leads to the English table.
    const Case cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), 0x0804, kTableSimplifiedChinese},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 0x0404, kTableTraditionalChinese},
        {QLocale(QLocale::Chinese, QLocale::HongKong), 0x0C04, kTableTraditionalChinese},
        {QLocale(QLocale::Chinese, QLocale::Singapore), 0x1004, kTableTraditionalChinese},
        {QLocale(QLocale::Chinese, QLocale::Macau), 0x1404, kTableTraditionalChinese},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::UnitedStates), 0x0404,
         kTableTraditionalChinese},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::UnitedStates), 0x0804,
         kTableSimplifiedChinese},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0x0409, kTableEnglish},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 0x0409, kTableEnglish},
        {QLocale(QLocale::German, QLocale::Germany), 0x0407, kTableEnglish},
        {QLocale(QLocale::Japanese, QLocale::Japan), 0x0411, kTableEnglish},
        {QLocale(QLocale::Swahili, QLocale::Kenya), 0x0000, kTableEnglish},
        {QLocale::c(), 0x0000, kTableEnglish},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowsLanguageId(c.locale), c.languageId) << c.locale.name().toStdString();
        EXPECT_EQ(TextTableTagForLanguageId(WindowsLanguageId(c.locale)), c.tag) << c.locale.name().toStdString();
    }
}

TEST(SystemLanguage, ChineseSubLanguagesPickTheirTable)
{
    // The bits above the low 10 are the sub-language: 0x0404 >> 10 is 1, 0x0804 gives 2 and 0x0C04
    // gives 3. The last row sets bit 8, which belongs to the primary language: 0x0904 & 0x3FF is
    // 0x104 and no longer 0x04, so the id does not count as Chinese.
    const std::pair<int, int> cases[] = {
        {0x0004, kTableSimplifiedChinese}, // neutral Chinese
        {0x0404, kTableTraditionalChinese},
        {0x0804, kTableSimplifiedChinese},
        {0x0C04, kTableTraditionalChinese},
        {0x1004, kTableTraditionalChinese},
        {0x1404, kTableTraditionalChinese},
        {0x7C04, kTableSimplifiedChinese},
        {0x0409, kTableEnglish},
        {0x0411, kTableEnglish},
        {0x0804 | 0x0100, kTableEnglish}, // primary language is the low 10 bits
    };
    for (const auto& [id, tag] : cases)
        EXPECT_EQ(TextTableTagForLanguageId(id), tag) << std::hex << id;
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Kept in the argument order of SetProgramFolders, because TearDown passes the entries
        // back by index. The folders are globals and would otherwise still name the deleted
        // temporary directory in later tests.
        savedFolders_ = {exeDir, skinDir, configDir};
        QString root = dir_.path() + "/";
        SetProgramFolders(root, root + "skins/", root + "config/");
        // The config folder has to exist before a settings file can be written into it.
        ASSERT_TRUE(QDir().mkpath(configDir));
        ResetState();
    }

    void TearDown() override
    {
        ResetState();
        SetProgramFolders(savedFolders_[0], savedFolders_[1], savedFolders_[2]);
    }

    // Static and separate from SetUp because tests also call it midway to imitate a fresh program
    // start. It leaves the settings file alone, which is what lets a stored choice be read back.
    static void ResetState()
    {
        ResetLanguageState();
        ResetInterfaceFont();
        ClearInterfaceAppliers();
        ClearTerminationRequest();
    }

    void WriteSettingsFile(const QByteArray& text)
    {
        // WriteOnly truncates, so the text replaces earlier content. The file is closed when the
        // helper returns, before the code under test reads it.
        QFile file(LanguageSettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Start-up order: menu, stored setting, tables.
    void StartWith(const QLocale& system)
    {
        // The menu comes first because a system table without its menu item is passed over for
        // English. The setting must be loaded before the tables are chosen, since it outranks the
        // system locale.
        BuildLanguageMenu();
        LoadLanguageSetting();
        ChooseTextTables(system);
    }

    QTemporaryDir dir_;
    QStringList savedFolders_;
};

TEST_F(LanguageTest, StoredSettingChoosesTheTable)
{
    struct Case {
        const char* file; // null: no settings file
        QLocale system;
        // The number as stored, or -1 when it is missing, empty or not a number. Values without a
        // table, such as 7 and -5, are kept as they are, and the system locale picks the table.
        int setting;
        int tag;
    };
    // The lower-case row shows that section and key names match regardless of case and that spaces
    // around the equals sign are ignored. The row with an empty string writes an empty file,
    // unlike the null rows, which have no file.
    const Case cases[] = {
        {"[Setting]\nLanguage=0\n", kTaiwan, 0, kTableEnglish},
        {"[Setting]\nLanguage=1\n", kUs, 1, kTableSimplifiedChinese},
        {"[Setting]\nLanguage=2\n", kPrc, 2, kTableTraditionalChinese},
        {"[setting]\nlanguage = 2\n", kUs, 2, kTableTraditionalChinese},
        {nullptr, kTaiwan, -1, kTableTraditionalChinese},
        {nullptr, QLocale(QLocale::Chinese, QLocale::HongKong), -1, kTableTraditionalChinese},
        {nullptr, kPrc, -1, kTableSimplifiedChinese},
        {nullptr, QLocale(QLocale::Chinese, QLocale::Singapore), -1, kTableTraditionalChinese},
        {nullptr, kUs, -1, kTableEnglish},
        {"", kPrc, -1, kTableSimplifiedChinese},
        {"[Setting]\nOther=1\n", kTaiwan, -1, kTableTraditionalChinese},
        {"[Setting]\nLanguage=\n", kPrc, -1, kTableSimplifiedChinese},
        {"[Setting]\nLanguage=abc\n", kTaiwan, -1, kTableTraditionalChinese},
        {"[Setting]\nLanguage=7\n", kPrc, 7, kTableSimplifiedChinese},
        {"[Setting]\nLanguage=-5\n", kUs, -5, kTableEnglish},
        {"[Other]\nLanguage=1\n", kTaiwan, -1, kTableTraditionalChinese},
    };
    for (const Case& c : cases) {
        ResetState();
        // Without this, a row that has no file would read the one left by the row before it.
        QFile::remove(LanguageSettingsFile());
        if (c.file)
            WriteSettingsFile(c.file);
        StartWith(c.system);
        std::string label = std::string(c.file ? c.file : "(no file)") + " on " + c.system.name().toStdString();
        EXPECT_EQ(LanguageSetting(), c.setting) << label;
        // Fatal, because the next line dereferences the table.
        ASSERT_NE(CurrentTextTable(), nullptr) << label;
        EXPECT_EQ(CurrentTextTable()->tag, c.tag) << label;
    }
}

TEST_F(LanguageTest, SystemTableNeedsItsMenuItem)
{
    ChooseTextTables(kTaiwan);
    // Before the menu is built the current table falls back to English, while the system table is
    // already the traditional one. The same call gives the traditional table once its item exists.
    EXPECT_EQ(CurrentTextTable()->tag, kTableEnglish);
    EXPECT_EQ(SystemTextTable()->tag, kTableTraditionalChinese);
    BuildLanguageMenu();
    ChooseTextTables(kTaiwan);
    EXPECT_EQ(CurrentTextTable()->tag, kTableTraditionalChinese);
}

TEST_F(LanguageTest, MenuListsTheLanguagesInTableOrder)
{
    std::vector<LanguageMenuItem> items = BuildLanguageMenu();
    // Fatal on a wrong count, since the loop indexes three items.
    ASSERT_EQ(items.size(), 3u);
    const char* captions[] = {"ENGLISH", "中文(简体)", "中文(繁體)"};
    for (int i = 0; i < 3; ++i) {
        // A tag equals the item's position and is also the number stored under Language, so
        // reordering the menu would change what existing settings files mean.
        EXPECT_EQ(items[i].tag, i);
        EXPECT_EQ(items[i].caption, QString::fromUtf8(captions[i]));
    }
}

TEST_F(LanguageTest, ChangeLanguageReappliesTextsAndStoresTheSetting)
{
    StartWith(kPrc);
    std::vector<QString> calls;
    RegisterTextApplier([&] { calls.push_back("tray " + GetText(TextId::Configuration)); });
    RegisterTextApplier([&] { calls.push_back("page " + GetText(TextId::Backlight)); });
    RegisterFontApplier([&](const QString&, int charset) { calls.push_back("font " + QString::number(charset)); });
    SetLanguageChangeHandler([&] { calls.push_back("show page"); });

    ChangeLanguage(kTableEnglish, kPrc);

    // The order matters: the font goes first, then the text appliers as registered, and the
    // handler last, when the new captions are in place.
    const std::vector<QString> expected = {"font 1", "tray Configuration", "page Backlight", "show page"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(LanguageSetting(), kTableEnglish);
    EXPECT_EQ(GetText(TextId::Exit), "Exit");
    // Reads the file itself and not the state in memory. The fallback of -1 keeps a missing entry
    // from passing as English, which is 0.
    EXPECT_EQ(ReadIniNumber(LanguageSettingsFile(), "Setting", "Language", -1, false), 0);

    calls.clear();
    ChangeLanguage(kTableTraditionalChinese, kPrc);
    // Entry 0 is the font call, so the tray text is at 1. at() throws if the appliers did not run,
    // where [] would read past the end.
    EXPECT_EQ(calls.at(1), "tray " + TableText(FindTextTable(kTableTraditionalChinese), TextId::Configuration));
    EXPECT_EQ(ReadIniNumber(LanguageSettingsFile(), "Setting", "Language", -1, false), 2);

    // A fresh start reads the stored choice back.
    ResetState();
    // Started with a US locale, which alone would give English; the traditional table can
    // therefore come just from the stored 2.
    StartWith(kUs);
    EXPECT_EQ(CurrentTextTable()->tag, kTableTraditionalChinese);
}

TEST_F(LanguageTest, ChoosingTheActiveLanguageDoesNothing)
{
    WriteSettingsFile("[Setting]\nLanguage=1\n");
    StartWith(kUs);
    int applied = 0;
    RegisterTextApplier([&] { ++applied; });
    // Removed after the setting was loaded, so that a needless save would show up as the file
    // reappearing.
    QFile::remove(LanguageSettingsFile());

    ChangeLanguage(kTableSimplifiedChinese, kUs);

    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(QFile::exists(LanguageSettingsFile()));
}

TEST_F(LanguageTest, ChangeKeepsOtherSettingsInTheFile)
{
    // Holds a neighbour key in the same section and a key in another one. Storing the language
    // must turn Language from 1 to 0 and leave Zoom and Left as they were.
    WriteSettingsFile("; user notes\n[Setting]\nLanguage=1\nZoom=3\n[Window]\nLeft=10\n");
    StartWith(kUs);
    ChangeLanguage(kTableEnglish, kUs);
    // Opened after the change, so the values come from what was written to disk.
    IniFile ini(LanguageSettingsFile());
    EXPECT_EQ(ini.value("Setting", "Language"), "0");
    EXPECT_EQ(ini.value("Setting", "Zoom"), "3");
    EXPECT_EQ(ini.value("Window", "Left"), "10");
}

} // namespace
