/*
 * Holds the three text tables and answers lookups by id, either in a given table or in the one
 * Language.cpp has made current. The raw UTF-8 entries of all tables are converted together on the
 * first lookup that reaches them and kept as QStrings from then on.
 */
#include "texts/TextTables.h"
#include "texts/Language.h"
#include "texts/TextTableData.h"

#include <QStringList>
#include <array>

namespace {
// The position of a table must equal its tag, because FindTextTable and DecodedTable use the tag
// as an index.
const std::array<TextTable, kTextTableCount> kTables = {{
    {kTableEnglish, kDefaultCharset, "EN", kEnglishTexts},
    {kTableSimplifiedChinese, kGb2312Charset, "ZH-CN", kSimplifiedChineseTexts},
    {kTableTraditionalChinese, kChineseBig5Charset, "ZH-TW", kTraditionalChineseTexts},
}};

// Decoded once: GetText runs for every caption on every language change.
const QStringList& DecodedTable(int tag)
{
    static const std::array<QStringList, kTextTableCount> decoded = [] {
        std::array<QStringList, kTextTableCount> tables;
        for (int t = 0; t < kTextTableCount; ++t) {
            tables[t].reserve(kTextCount);
            for (int i = 0; i < kTextCount; ++i)
                tables[t].append(QString::fromUtf8(kTables[t].entries[i]));
        }
        return tables;
    }();
    return decoded[tag];
}
} // namespace

const TextTable* FindTextTable(int tag)
{
    if (tag < 0 || tag >= kTextTableCount)
        return nullptr;
    return &kTables[tag];
}

QString TableText(const TextTable* table, TextId id)
{
    const int index = int(id);
    if (!table || index < 0 || index >= kTextCount)
        return {};
    return DecodedTable(table->tag).at(index);
}

QString GetText(TextId id)
{
    const int index = int(id);
    const TextTable* table = CurrentTextTable();
    if (!table)
        return {};
    // Bad ids are caught here because TableText would answer them with an empty string, and the
    // mistake would not show on screen.
    if (index < 0)
        return QStringLiteral("[???]");
    if (index >= kTextCount)
        return QStringLiteral("[%1]").arg(index);
    return TableText(table, id);
}

QString GetLanguageCode(bool englishOnly)
{
    const TextTable* table = CurrentTextTable();
    if (englishOnly || !table)
        return QStringLiteral("EN");
    return QString::fromLatin1(table->languageCode);
}
