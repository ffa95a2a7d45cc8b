/*
 * Checks the interface texts in English, Simplified Chinese and Traditional Chinese. One group of
 * tests fetches tables with FindTextTable and reads entries with TableText: the Chinese tables are
 * compared with the English one entry by entry, and fixed samples pin down head entries and
 * indexes. The other group goes through GetText and GetLanguageCode, which take no table and
 * answer from the one ChooseTextTables picked for a locale. That choice outlives a test, so
 * GetTextTest resets it before and after each of its tests.
 */
#include "texts/Language.h"
#include "texts/TextTables.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <climits>

namespace {

// printf conversions and line breaks, in order: what a caller formats into
// a text or splits it by must be the same in every language.
QStringList FormatTokens(const QString& text)
{
    // "%%" comes first in the alternation, so "%%d" gives the single token "%%" and the d counts
    // as plain text. "%d of %5.1f\n" gives "%d", "%5.1f" and "\n".
    static const QRegularExpression token(
        QStringLiteral(R"(%%|%[-+ #0]*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcspn]|\n|\r)"));
    QStringList tokens;
    for (auto it = token.globalMatch(text); it.hasNext();)
        tokens.append(it.next().captured());
    return tokens;
}

// A lone '%' that is not a conversion would upset a printf-style caller.
bool HasStrayPercent(const QString& text)
{
    QString rest = text;
    // Whatever is left after removing valid conversions and "%%" has no business holding a percent
    // sign: "100%%" shrinks to "100" and passes, "100%" keeps its sign and is reported.
    rest.remove(QRegularExpression(QStringLiteral(R"(%%|%[-+ #0]*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcspn])")));
    return rest.contains(u'%');
}

TEST(TextTables, EveryEntryKeepsTheEnglishPlaceholdersAndLineBreaks)
{
    const TextTable* english = FindTextTable(kTableEnglish);
    for (int tag : {kTableSimplifiedChinese, kTableTraditionalChinese}) {
        const TextTable* table = FindTextTable(tag);
        // A fatal check, so the loop below never reads entries through a null table.
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < kTextCount; ++i) {
            QString english_text = TableText(english, TextId(i));
            QString text = TableText(table, TextId(i));
            // The lists are compared in order, so a translation that swaps "%s" and "%d" fails
            // even though it holds the same conversions.
            EXPECT_EQ(FormatTokens(text), FormatTokens(english_text)) << "table " << tag << " entry " << i;
            EXPECT_FALSE(HasStrayPercent(text)) << "table " << tag << " entry " << i;
        }
    }
}

TEST(TextTables, ChineseEntriesAreFilledWhereEnglishIs)
{
    const TextTable* english = FindTextTable(kTableEnglish);
    for (int tag : {kTableSimplifiedChinese, kTableTraditionalChinese}) {
        const TextTable* table = FindTextTable(tag);
        // Entries 0 to 4 describe the table itself and are checked in
        // HeadEntriesDescribeEachTable; the interface texts start at 5.
        for (int i = 5; i < kTextCount; ++i) {
            bool englishEmpty = TableText(english, TextId(i)).isEmpty();
            EXPECT_EQ(TableText(table, TextId(i)).isEmpty(), englishEmpty) << "table " << tag << " entry " << i;
            // A translation left in English would show a mixed interface.
            if (!englishEmpty && TableText(english, TextId(i)).contains(QRegularExpression(QStringLiteral("[a-z]{4}")))) {
                // Only English texts with four lowercase letters in a row must differ. "Version"
                // qualifies through "ersion", while "OK" or "PROFILE" may stay the same in
                // Chinese.
                EXPECT_NE(TableText(table, TextId(i)), TableText(english, TextId(i))) << "table " << tag << " entry " << i;
            }
        }
    }
}

TEST(TextTables, HeadEntriesDescribeEachTable)
{
    struct Head {
        int tag;
        // Expected texts of entries 0 to 4, in table order.
        const char* entries[5];
        int charset;
        const char* code;
    };
    const Head heads[] = {
        {kTableEnglish, {"英文", "ENGLISH", "", "Arial", "Arial"}, kDefaultCharset, "EN"},
        {kTableSimplifiedChinese, {"簡體中文", "中文(简体)", "", "微软雅黑体", "Microsoft YaHei"}, kGb2312Charset, "ZH-CN"},
        {kTableTraditionalChinese, {"繁體中文", "中文(繁體)", "", "微軟正黑體", "Microsoft JhengHei"}, kChineseBig5Charset, "ZH-TW"},
    };
    for (const Head& head : heads) {
        const TextTable* table = FindTextTable(head.tag);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->tag, head.tag);
        EXPECT_EQ(table->charset, head.charset);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(table->languageCode, head.code);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(TableText(table, TextId(i)), QString::fromUtf8(head.entries[i])) << "table " << head.tag << " entry " << i;
    }
    // Tags that belong to no table give null, below the range as well as above it.
    EXPECT_EQ(FindTextTable(-1), nullptr);
    EXPECT_EQ(FindTextTable(3), nullptr);
}

// Entries spread over the table: a missing or doubled line shifts all after it.
TEST(TextTables, EnglishEntriesSitAtTheirIndexes)
{
    const std::pair<TextId, const char*> samples[] = {
        {TextId::Configuration, "Configuration"},
        {TextId::MacroManager, "Macro manager"},
        {TextId::Unused78, ""},
        {TextId::Version, "Version"},
        {TextId::Ok, "OK"},
        {TextId::Cancel, "CANCEL"},
        {TextId::ProfileCaption, "PROFILE"},
        {TextId::Warning, "Warning!"},
        {TextId::ResetProfileQuestion, "Are you sure you want to reset the current profile to the factory settings?"},
        {TextId::KeyCombination, "Key Combinnation"},
        {TextId::DeviceStarting, "Device initial…"},
        {TextId::OneButtonMustClick, "AT LEAST ONE BUTTON MUST BE \"CLICK\""},
        {TextId::FirmwareNotSupported, "Device firmware does not support this app!"},
        {TextId::EffectZhongzhichengcheng, "Zhongzhichengcheng"},
        {TextId::EffectSpeedPassion, "Speed passion"},
    };
    const TextTable* english = FindTextTable(kTableEnglish);
    // fromUtf8 is needed for samples such as "Device initial…", whose last character is not ASCII.
    for (const auto& [index, text] : samples)
        EXPECT_EQ(TableText(english, index), QString::fromUtf8(text)) << "entry " << int(index);
}

class GetTextTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLanguageState(); }
    void TearDown() override { ResetLanguageState(); }
};

TEST_F(GetTextTest, IsEmptyUntilATableIsChosen)
{
    // With no table chosen even -1 and kTextCount give an empty text, not the bracketed marker
    // they give once a table is there.
    for (int index : {-1, 0, 5, kTextCount - 1, kTextCount})
        EXPECT_TRUE(GetText(TextId(index)).isEmpty()) << index;
    EXPECT_EQ(GetLanguageCode(false), "EN");
}

TEST_F(GetTextTest, MarksIndexesOutsideTheTable)
{
    ChooseTextTables(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::pair<int, const char*> cases[] = {
        {-1, "[???]"},
        {INT_MIN, "[???]"},
        {INT_MAX, "[2147483647]"},
        {0, "英文"},
        {5, "Configuration"},
        {283, "Speed passion"},
    };
    for (const auto& [index, text] : cases)
        EXPECT_EQ(GetText(TextId(index)), QString::fromUtf8(text)) << index;
    // Count is the first index past the end, so it already gets the marker.
    EXPECT_EQ(GetText(TextId::Count), QStringLiteral("[%1]").arg(kTextCount));
}

TEST_F(GetTextTest, ReadsTheChosenLanguage)
{
    BuildLanguageMenu();
    ChooseTextTables(QLocale(QLocale::Chinese, QLocale::Taiwan));
    // The text expected at entry 1 of the Traditional Chinese table, which shows that the Taiwan
    // locale picked that table.
    EXPECT_EQ(GetText(TextId::LanguageName), QString::fromUtf8("中文(繁體)"));
    EXPECT_EQ(GetText(TextId::Ok), TableText(FindTextTable(kTableTraditionalChinese), TextId::Ok));
    EXPECT_EQ(GetLanguageCode(false), "ZH-TW");
    // With true the answer is "EN" even though a Chinese table is in use.
    EXPECT_EQ(GetLanguageCode(true), "EN");
}

} // namespace
