#pragma once
// The interface texts: three parallel tables (English, Simplified Chinese,
// Traditional Chinese) of kTextCount entries each. Every part of the program
// asks for a text by its index; the language is chosen in Language.h.
#include <QString>

constexpr int kTextCount = 308;

// Table tags; they double as the stored language setting and the menu tags.
enum TextTableTag : int {
    kTableEnglish = 0,
    kTableSimplifiedChinese = 1,
    kTableTraditionalChinese = 2,
};
constexpr int kTextTableCount = 3;

// Windows font character sets, passed on to the windows with the font face.
constexpr int kDefaultCharset = 1;
constexpr int kGb2312Charset = 134;
constexpr int kChineseBig5Charset = 136;

// Entries 0..4 of every table describe the table itself.
constexpr int kTextTableChineseName = 0;
constexpr int kTextLanguageName = 1;
constexpr int kTextFontFile = 2;
constexpr int kTextFontFace = 3;
constexpr int kTextSecondFontFace = 4;

// Notices about the data files.
constexpr int kTextDamagedFileReplaced = 284;
// The macro library holds its most macros.
constexpr int kTextMacroLibraryFull = 285;
// A launch key's program is missing or cannot be run; the path follows.
constexpr int kTextLaunchNotFound = 286;
constexpr int kTextLaunchNotExecutable = 287;
// Keyboard writes not taken, keyboards that hold other settings, refused imports.
constexpr int kTextSettingsNotTaken = 288;
constexpr int kTextKeyboardHoldsOther = 289;
constexpr int kTextFileUnreadable = 290;
constexpr int kTextFileEmpty = 291;
constexpr int kTextFileWrongSize = 292;
constexpr int kTextFileDamaged = 293;
constexpr int kTextFileBadValue = 294;
constexpr int kTextImportActions = 295;
constexpr int kTextActionLaunch = 296;
constexpr int kTextActionType = 297;
// Names of elements that show a picture only, for assistive tools.
constexpr int kTextMinimise = 298;
constexpr int kTextCloseWindow = 299;
constexpr int kTextHelp = 300;
constexpr int kTextPreviousDevice = 301;
constexpr int kTextNextDevice = 302;
constexpr int kTextDevicePicture = 303;
constexpr int kTextKeyboardPicture = 304;
constexpr int kTextKeyboardPictureDescription = 305;
constexpr int kTextStartRecording = 306;
constexpr int kTextMulticoloured = 307;

struct TextTable {
    int tag;
    int charset;
    const char* languageCode;
    const char* const* entries; // kTextCount UTF-8 texts
};

// The table with the given tag, or null for any other tag.
const TextTable* FindTextTable(int tag);
// Entry of a given table; empty for a null table or an index outside it.
QString TableText(const TextTable* table, int index);

// The entry of the current language. Empty while no table is chosen; "[???]"
// for a negative index and "[index]" for one beyond the table, so a wrong
// index shows on screen instead of reading outside the table.
QString GetText(int index);
// "EN", "ZH-CN" or "ZH-TW" for the current table; always "EN" when englishOnly.
QString GetLanguageCode(bool englishOnly);
