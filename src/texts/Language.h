#pragma once
// Choice of the interface language: the stored setting, the system language,
// the language menu and the switch at run time.
#include "texts/TextTables.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <vector>

// Setting value for "follow the system language"; 0..2 are table tags.
constexpr int kLanguageSettingNone = -1;

// The table GetText reads (null until chosen) and the table of the system language.
const TextTable* CurrentTextTable();
const TextTable* SystemTextTable();
int LanguageSetting();

// Windows language id of a locale: primary language in the low 10 bits, the
// sub-language above them (Chinese: 1 Taiwan, 2 PRC, 3 Hong Kong, 4 Singapore, 5 Macau).
int WindowsLanguageId(const QLocale& locale);
// Tag of the table for a Windows language id.
int TextTableTagForLanguageId(int languageId);

// configDir + "config_main.ini", section "Setting", key "Language".
QString LanguageSettingsFile();
// The stored setting; -1 for a missing file or key.
int ReadLanguageSetting();
// Start-up: takes the stored setting as the current one.
void LoadLanguageSetting();
// Picks the system table from the locale and the current table from the setting.
void ChooseTextTables(const QLocale& systemLocale = QLocale::system());

struct LanguageMenuItem {
    int tag;         // table tag, passed to ChangeLanguage
    QString caption; // entry 1 of that table
};
// Items of the language menu, English first; building them enables the tables.
std::vector<LanguageMenuItem> BuildLanguageMenu();

// Switches to the given setting: tables, font, texts, then the language change
// handler, and stores the setting. Nothing happens for the current setting.
void ChangeLanguage(int setting, const QLocale& systemLocale = QLocale::system());
// Run after the texts are re-applied on a change (the main window shows its page again).
void SetLanguageChangeHandler(std::function<void()> handler);

// Back to the state before start-up (tests only).
void ResetLanguageState();
