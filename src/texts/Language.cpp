/*
 * Turns a stored number or the system locale into the pair of text tables the interface uses, and
 * drives a change at run time. A locale becomes a Windows language id, the id a table tag, and the
 * tag a table; a valid setting overrides that result for the current table but not for the system
 * table. The state is a handful of file-level variables without locking. At start-up
 * LoadLanguageSetting has to run before ChooseTextTables, which reads the setting from memory and
 * not from the file.
 */
#include "texts/Language.h"
#include "texts/InterfaceFont.h"
#include "texts/TextAppliers.h"
#include "util/IniFile.h"
#include "util/ProcessState.h"
#include "texts/TextId.h"

#include <array>

namespace {
const TextTable* currentTable = nullptr;
const TextTable* systemTable = nullptr;
int languageSetting = kLanguageSettingNone;
// Filled by BuildLanguageMenu. Until the menu has been built, ChooseTextTables gives a user
// without a stored setting English, even on a Chinese system.
std::array<bool, kTextTableCount> tableEnabled{};
std::function<void()> languageChangeHandler;

constexpr int kLangChinese = 0x04;
constexpr int kSubLangChineseTraditional = 1;
constexpr int kSubLangChineseSimplified = 2;
constexpr int kSubLangChineseHongKong = 3;
constexpr int kSubLangChineseSingapore = 4;
constexpr int kSubLangChineseMacau = 5;
constexpr int kSubLangDefault = 1;

// Taiwan gives (1 << 10) | 0x04 = 0x0404 and China (2 << 10) | 0x04 = 0x0804.
constexpr int MakeLanguageId(int primary, int sub) { return (sub << 10) | primary; }

int ChineseSubLanguage(const QLocale& locale)
{
    switch (locale.territory()) {
    case QLocale::Taiwan: return kSubLangChineseTraditional;
    case QLocale::China: return kSubLangChineseSimplified;
    case QLocale::HongKong: return kSubLangChineseHongKong;
    case QLocale::Singapore: return kSubLangChineseSingapore;
    case QLocale::Macau: return kSubLangChineseMacau;
    default: break;
    }
    // Any other place: the script says which of the two the user reads.
    return locale.script() == QLocale::TraditionalHanScript ? kSubLangChineseTraditional
                                                            : kSubLangChineseSimplified;
}

// Primary language ids of the common languages; the rest count as neutral.
int PrimaryLanguageId(QLocale::Language language)
{
    switch (language) {
    case QLocale::Chinese: return kLangChinese;
    case QLocale::German: return 0x07;
    case QLocale::English: return 0x09;
    case QLocale::Spanish: return 0x0A;
    case QLocale::French: return 0x0C;
    case QLocale::Italian: return 0x10;
    case QLocale::Japanese: return 0x11;
    case QLocale::Korean: return 0x12;
    case QLocale::Dutch: return 0x13;
    case QLocale::Polish: return 0x15;
    case QLocale::Portuguese: return 0x16;
    case QLocale::Russian: return 0x19;
    default: return 0x00;
    }
}
} // namespace

const TextTable* CurrentTextTable() { return currentTable; }
const TextTable* SystemTextTable() { return systemTable; }
int LanguageSetting() { return languageSetting; }

int WindowsLanguageId(const QLocale& locale)
{
    int primary = PrimaryLanguageId(locale.language());
    if (primary == kLangChinese)
        return MakeLanguageId(primary, ChineseSubLanguage(locale));
    // A neutral primary keeps sub-language 0, so an unlisted language gives id 0, which ends up at
    // the English table.
    return MakeLanguageId(primary, primary ? kSubLangDefault : 0);
}

int TextTableTagForLanguageId(int languageId)
{
    if ((languageId & 0x3FF) != kLangChinese)
        return kTableEnglish;
    switch (languageId >> 10) {
    case kSubLangChineseTraditional:
    case kSubLangChineseHongKong:
    case kSubLangChineseSingapore:
    case kSubLangChineseMacau:
        return kTableTraditionalChinese;
    default:
        return kTableSimplifiedChinese;
    }
}

QString LanguageSettingsFile() { return configDir + QStringLiteral("config_main.ini"); }

int ReadLanguageSetting()
{
    return ReadIniNumber(LanguageSettingsFile(), QStringLiteral("Setting"), QStringLiteral("Language"),
                         kLanguageSettingNone, false);
}

void LoadLanguageSetting() { languageSetting = ReadLanguageSetting(); }

void ChooseTextTables(const QLocale& systemLocale)
{
    // Never null, since the tag is one of the three table tags; the fallback below indexes
    // tableEnabled through it without a check.
    systemTable = FindTextTable(TextTableTagForLanguageId(WindowsLanguageId(systemLocale)));
    // FindTextTable returns null for -1 and for any number outside 0..2, so an out-of-range stored
    // value behaves like no setting.
    currentTable = FindTextTable(languageSetting);
    if (!currentTable)
        currentTable = tableEnabled[systemTable->tag] ? systemTable : FindTextTable(kTableEnglish);
}

std::vector<LanguageMenuItem> BuildLanguageMenu()
{
    std::vector<LanguageMenuItem> items;
    for (int tag = 0; tag < kTextTableCount; ++tag) {
        items.push_back({tag, TableText(FindTextTable(tag), TextId::LanguageName)});
        tableEnabled[tag] = true;
    }
    return items;
}

void ChangeLanguage(int setting, const QLocale& systemLocale)
{
    if (setting == languageSetting)
        return;
    // The order matters: the font choice and the captions both depend on the current table, so it
    // is switched first. The file is written last, so a handler that calls ReadLanguageSetting
    // still gets the old value, while LanguageSetting already gives the new one.
    languageSetting = setting;
    ChooseTextTables(systemLocale);
    ChooseInterfaceFont();
    ApplyInterfaceTexts();
    if (languageChangeHandler)
        languageChangeHandler();
    WriteIniNumber(LanguageSettingsFile(), QStringLiteral("Setting"), QStringLiteral("Language"), setting, false);
}

void SetLanguageChangeHandler(std::function<void()> handler) { languageChangeHandler = std::move(handler); }

void ResetLanguageState()
{
    currentTable = nullptr;
    systemTable = nullptr;
    languageSetting = kLanguageSettingNone;
    tableEnabled.fill(false);
    languageChangeHandler = nullptr;
}
