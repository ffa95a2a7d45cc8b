// Key names from the keyboard layout: the keys that type characters are named
// by the layout's characters (a German layout swaps Y and Z), every other key
// and every media key keeps its built-in name, and without a layout the
// built-in names stand. Keymaps are compiled from rule names, so no X server
// is needed.
#include "platform/LayoutKeyNames.h"
#include "util/KeyTable.h"

#include <gtest/gtest.h>

namespace {

// Installs a layout's names for one test and takes them away again.
class LayoutNames {
public:
    explicit LayoutNames(const char* layout) : names_(TLayoutKeyNames::FromNames("evdev", "pc105", layout, ""))
    {
        if (names_)
            SetLayoutKeyNamer([this](int scan, bool extended) { return names_->Name(scan, extended); });
    }
    ~LayoutNames() { SetLayoutKeyNamer({}); }
    bool Loaded() const { return names_ != nullptr; }

private:
    std::unique_ptr<TLayoutKeyNames> names_;
};

struct NameCase {
    int scan;
    int flags;
    uint16_t code;
    const char* name;
};

void ExpectNames(const std::vector<NameCase>& cases)
{
    for (const NameCase& c : cases) {
        const QString expected = QString::fromUtf8(c.name);
        const KeyFromEvent key = KeyFromHookEvent(c.scan, c.flags);
        EXPECT_EQ(key.code, c.code) << std::hex << c.scan;
        EXPECT_EQ(key.name, expected) << std::hex << c.scan;
        EXPECT_EQ(KeyNameFromCode(c.code).name, expected) << std::hex << c.code;
    }
}

constexpr int E = kKeyFlagExtended;
constexpr int M = kKeyFlagExtended | kKeyFlagInjected;

} // namespace

TEST(LayoutKeyNames, GermanLayoutNamesTheKeysByWhatTheyType)
{
    LayoutNames german("de");
    ASSERT_TRUE(german.Loaded()) << "the xkb data (package xkb-data) is missing";
    ExpectNames({
        {0x15, 0, 0x1C, "Z"}, // right of T
        {0x2C, 0, 0x1D, "Y"}, // right of left Shift
        {0x10, 0, 0x14, "Q"},
        {0x27, 0, 0x33, "Ö"},
        {0x28, 0, 0x34, "Ä"},
        {0x1A, 0, 0x2F, "Ü"},
        {0x0C, 0, 0x2D, "ß"},
        {0x29, 0, 0x35, "^°"}, // a dead key, named by its accent
        {0x35, 0, 0x38, "-_"},
        {0x56, 0, 0x64, "<>"},
        {0x02, 0, 0x1E, "1"},
        // Keys that type no character keep the built-in names.
        {0x1C, 0, 0x28, "Enter"},
        {0x2A, 0, 0xE1, "L-SHIFT"},
        {0x36, E, 0xE5, "R-SHIFT"},
        {0x47, 0, 0x5F, "NPAD 7"},
        {0x53, E, 0x4C, "Delete"},
        {0x30, M, 0x80E9, "Volume+"},
    });
}

TEST(LayoutKeyNames, UsLayoutGivesTheFamiliarNamesAndNoLayoutTheBuiltInOnes)
{
    {
        LayoutNames us("us");
        ASSERT_TRUE(us.Loaded());
        ExpectNames({
            {0x15, 0, 0x1C, "Y"},
            {0x2C, 0, 0x1D, "Z"},
            {0x0C, 0, 0x2D, "-_"},
            {0x28, 0, 0x34, "'\""},
            {0x29, 0, 0x35, "`~"},
            {0x2B, 0, 0x31, "\\|"},
        });
    }
    // No layout could be read (no X server): the built-in names.
    ExpectNames({
        {0x15, 0, 0x1C, "Y"},
        {0x27, 0, 0x33, ";:"},
        {0x56, 0, 0x64, "\\|"},
        {0x30, M, 0x80E9, "Volume+"},
    });
}

TEST(LayoutKeyNames, TheSecondBackslashKeyNeverReadsLikeTheBackslashKey)
{
    SetLayoutKeyNamer([](int scan, bool) { return scan == 0x73 ? QStringLiteral("\\") : QString(); });
    EXPECT_EQ(SystemKeyName(0x73, false), QString(QChar(0xFF3C)));
    SetLayoutKeyNamer([](int scan, bool) { return scan == 0x73 ? QString(QChar(0xFFE5)) : QString(); });
    EXPECT_EQ(KeyFromHookEvent(0x73, 0).name, QString(QChar(0xFF3C)));
    EXPECT_EQ(SystemKeyName(0x100, false), QString()) << "scan codes above 255 have no name";
    SetLayoutKeyNamer({});
}
