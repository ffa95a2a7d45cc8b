// The desktop texts: complete in every language, with the same placeholders.
#include "texts/DesktopTexts.h"
#include "texts/TextTables.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Returns the sorted "%digit" marks of a text, repeats included. Sorting lets a translation change
// the word order: "%2 of %1" and "%1: %2" both give %1, %2.
QStringList Placeholders(const QString& text)
{
    QStringList found;
    for (const auto& match : QRegularExpression(QStringLiteral("%\\d")).globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

TEST(DesktopTexts, EveryLanguageHasEveryTextWithTheSamePlaceholders)
{
    // Count is the end marker of the enum and not a text, so the loop stops before it.
    for (int i = 0; i < static_cast<int>(DesktopText::Count); ++i) {
        const auto id = static_cast<DesktopText>(i);
        const QString english = GetDesktopText(id, kTableEnglish);
        ASSERT_FALSE(english.isEmpty()) << i;
        for (int tag : {kTableSimplifiedChinese, kTableTraditionalChinese}) {
            const QString translated = GetDesktopText(id, tag);
            EXPECT_FALSE(translated.isEmpty()) << i << " " << tag;
            EXPECT_NE(translated, english) << i << " " << tag;
            EXPECT_EQ(Placeholders(translated), Placeholders(english)) << i << " " << tag;
        }
    }
    // The two Chinese tables must differ from each other too; the loop compares each of them with
    // English alone.
    EXPECT_NE(GetDesktopText(DesktopText::AccessDenied, kTableSimplifiedChinese),
              GetDesktopText(DesktopText::AccessDenied, kTableTraditionalChinese));
}

TEST(DesktopTexts, UnknownTableIsEnglishAndUnknownIdEmpty)
{
    EXPECT_EQ(GetDesktopText(DesktopText::AccessTitle, 7), GetDesktopText(DesktopText::AccessTitle, kTableEnglish));
    // Count is one past the last text, which makes it the nearest id out of range.
    EXPECT_TRUE(GetDesktopText(DesktopText::Count, kTableEnglish).isEmpty());
}

TEST(DesktopTexts, UsageNamesEveryStartWord)
{
    const QString usage = GetDesktopText(DesktopText::Usage, kTableEnglish);
    // The match is case-sensitive, so the usage text has to spell each word exactly as listed
    // here.
    for (const char* word : {"Simulate", "Trace=", "Hide", "Demo", "Destroy", "DestroyDelete", "--help", "--version"})
        EXPECT_TRUE(usage.contains(QLatin1String(word))) << word;
}

} // namespace
