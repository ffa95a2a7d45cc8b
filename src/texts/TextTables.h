#pragma once
// The interface texts: three parallel tables (English, Simplified Chinese,
// Traditional Chinese) of kTextCount entries each. Every part of the program
// asks for a text by its TextId; the language is chosen in Language.h.
#include "texts/TextId.h"

#include <QString>

constexpr int kTextCount = int(TextId::Count);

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

struct TextTable {
    int tag;
    int charset;
    const char* languageCode;
    const char* const* entries; // kTextCount UTF-8 texts
};

// The table with the given tag, or null for any other tag.
const TextTable* FindTextTable(int tag);
// Entry of a given table; empty for a null table or an id outside it.
QString TableText(const TextTable* table, TextId id);

// The entry of the current language. Empty while no table is chosen; "[???]"
// for a negative id and "[number]" for one beyond the table, so a wrong id
// shows on screen instead of reading outside the table.
QString GetText(TextId id);
// "EN", "ZH-CN" or "ZH-TW" for the current table; always "EN" when englishOnly.
QString GetLanguageCode(bool englishOnly);
