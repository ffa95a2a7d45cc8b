// The key table: keystrokes to key codes and names, key codes back to names
// and scan codes, Linux key codes to keystrokes, menu-caption escaping.
#include "util/KeyTable.h"

#include <gtest/gtest.h>

namespace {

// The variant keeps the hook flags in its second byte, so this gives the flags argument
// KeyFromHookEvent expects. Whatever stands in the low eight bits is dropped.
int FlagsOfVariant(int variant)
{
    return variant >> 8; // 0x100 -> extended 0x01, 0x1100 -> 0x11
}

} // namespace

// Round trip over two ranges, 0x01 to 0xFF and 0x8001 to 0x83FF: code to scan code and variant,
// then back to code and name.
TEST(KeyTable, EveryKeyCodeLeadsBackToTheKeystrokeThatProducesIt)
{
    int named = 0;
    for (int code = 1; code < 0x8400; ++code) {
        // The jump happens inside the pass, so 0x8001 is tested at once and nothing from 0x100 to
        // 0x8000 is looked up.
        if (code == 256)
            code = 0x8001;
        const KeyNameInfo info = KeyNameFromCode(code);
        if (info.name.isEmpty())
            continue;
        ++named;
        const KeyFromEvent key = KeyFromHookEvent(info.scanCode, FlagsOfVariant(info.variant));
        // Codes 0x31 and 0x32 share one scan code, and a keystroke can lead back to one code only,
        // here 0x31.
        if (code == 0x32) { // answered by the backslash key
            EXPECT_EQ(key.code, 0x31);
            continue;
        }
        EXPECT_EQ(key.code, code) << std::hex << code;
        EXPECT_EQ(key.name, info.name) << std::hex << code;
    }
    // Unnamed codes are skipped, so without this lower bound an empty table would pass with
    // nothing compared.
    EXPECT_GT(named, 120);
}

// A keystroke without a key must give both code 0 and an empty name.
TEST(KeyTable, KeystrokesGiveTheirCodesAndNames)
{
    struct Case {
        int scan, flags;
        uint16_t code;
        const char* name;
    };
    const Case cases[] = {
        {0x1E, 0, 0x04, "A"},
        {0x01, 0, 0x29, "Esc"},
        {0x1C, 0, 0x28, "Enter"},
        {0x1C, kKeyFlagExtended, 0x58, "NPAD Enter"},
        {0x45, 0, 0x48, "Pause"},
        {0x45, kKeyFlagExtended, 0x53, "NumLock"},
        {0x30, kKeyFlagExtended | kKeyFlagInjected, 0x80E9, "Volume+"},
        {0x30, 0, 0x05, "B"},
        {0x1E, kKeyFlagInjected, 0, ""},        // injected alone is no cell
        {0x1E, kKeyFlagExtended, 0, ""},        // no extended A
        {0xF1, kKeyFlagExtended, 0x91, "HANJA/KANJI"},
        {0xF2, kKeyFlagExtended, 0x90, "KANA/HANGUL"},
        {0xF1, 0, 0, ""},
        {0, 0, 0, ""},
        {0x80, 0, 0, ""},
        {0x1E, kKeyFlagUp, 0x04, "A"},          // the key-up bit does not change the key
    };
    for (const Case& c : cases) {
        const KeyFromEvent key = KeyFromHookEvent(c.scan, c.flags);
        EXPECT_EQ(key.code, c.code) << std::hex << c.scan << " " << c.flags;
        EXPECT_EQ(key.name, QString::fromLatin1(c.name)) << std::hex << c.scan << " " << c.flags;
    }
}

// 0x32 and 0x64 bear the same name but differ in scan code, so a name alone does not identify a
// key. A code without a key must give an empty name and zeros, and 0x1004 must not pass for 0x04.
TEST(KeyTable, CodesGiveNameScanCodeAndVariant)
{
    struct Case {
        int code;
        const char* name;
        int scan, variant;
    };
    const Case cases[] = {
        {0x80E9, "Volume+", 0x30, kVariantConsumer},
        {0x0004, "A", 0x1E, 0},
        {0x0032, "\\|", 0x2B, 0},
        {0x0064, "\\|", 0x56, 0},
        {0x00E5, "R-SHIFT", 0x36, kVariantExtended},
        {0x0091, "HANJA/KANJI", 0xF1, kVariantExtended},
        {0x0000, "", 0, 0},
        {0x00FF, "", 0, 0},
        {0x8000, "", 0, 0},
        {0x8400, "", 0, 0},
        {0x1004, "", 0, 0},
    };
    for (const Case& c : cases) {
        const KeyNameInfo info = KeyNameFromCode(c.code);
        EXPECT_EQ(info.name, QString::fromLatin1(c.name)) << std::hex << c.code;
        EXPECT_EQ(info.scanCode, c.scan) << std::hex << c.code;
        EXPECT_EQ(info.variant, c.variant) << std::hex << c.code;
    }
}

// Chains ScanFromEvdev into KeyFromHookEvent and compares only the final code, so a wrong scan
// code or wrong flags show up as a wrong key. Codes without a key, such as 84 and 999, must end at
// 0.
TEST(KeyTable, LinuxKeyCodesReachTheTable)
{
    struct Case {
        int evdev;
        uint16_t code;
    };
    const Case cases[] = {
        {30, 0x04},   {1, 0x29},     {28, 0x28},   {96, 0x58},   {54, 0xE5},   {42, 0xE1},
        {69, 0x53},   {119, 0x48},   {79, 0x59},   {98, 0x54},   {55, 0x55},   {125, 0xE3},
        {127, 0x65},  {103, 0x52},   {111, 0x4C},  {87, 0x44},   {183, 0x68},  {194, 0x73},
        {86, 0x64},   {89, 0x87},    {123, 0x91},  {122, 0x90},  {115, 0x80E9}, {114, 0x80EA},
        {113, 0x80E2}, {164, 0x80CD}, {158, 0x8224}, {140, 0x8192}, {0, 0},    {240, 0},
        {84, 0},      {999, 0},
    };
    for (const Case& c : cases) {
        const ScanAndFlags key = ScanFromEvdev(c.evdev);
        EXPECT_EQ(KeyFromHookEvent(key.scanCode, key.flags).code, c.code) << c.evdev;
    }
}

// Each ampersand is doubled. A hyphen gets its ampersand only when it is the whole text, so two
// hyphens stay as they are.
TEST(KeyTable, MenuTextsAreEscaped)
{
    EXPECT_EQ(EscapeMenuText(QStringLiteral("R&D")), QStringLiteral("R&&D"));
    EXPECT_EQ(EscapeMenuText(QStringLiteral("-")), QStringLiteral("-&"));
    EXPECT_EQ(EscapeMenuText(QStringLiteral("--")), QStringLiteral("--"));
    EXPECT_EQ(EscapeMenuText(QStringLiteral("&&")), QStringLiteral("&&&&"));
    EXPECT_EQ(EscapeMenuText(QString()), QString());
}
