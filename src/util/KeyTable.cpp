/*
 * Translates keystrokes between scan codes, 16-bit key codes and names. One table indexed by scan
 * code, with three cells per entry, serves both directions: KeyFromHookEvent reads it directly,
 * and KeyNameFromCode uses reverse tables derived from it. Both are built on first use and then
 * stay constant. ScanFromEvdev brings Linux key codes into the same form of scan code and flags,
 * so its result can go straight into KeyFromHookEvent. Names of plain and extended keys are asked
 * of the layout namer at each call, so a namer installed later takes effect at once.
 */
#include "util/KeyTable.h"

#include <array>

namespace {

// One key of the table. Code 0 marks an empty cell, which both lookup directions skip. The name is
// not copied, so it must outlive the table, as string literals do.
struct Cell {
    const char* name = nullptr;
    uint16_t code = 0;
};

// Keys that share one scan code and differ only in flags: 0x10 is Q as plain and Prev Track as
// consumer.
struct ScanEntry {
    Cell plain, extended, consumer;
};

using ScanTable = std::array<ScanEntry, 128>;

// Scan codes with their names and the HID usages the standard USB-to-PS/2
// translation assigns to them.
ScanTable BuildScanTable()
{
    ScanTable t{};
    auto plain = [&t](int scan, const char* name, uint16_t code) { t[scan].plain = {name, code}; };
    auto ext = [&t](int scan, const char* name, uint16_t code) { t[scan].extended = {name, code}; };
    auto media = [&t](int scan, const char* name, uint16_t code) { t[scan].consumer = {name, code}; };

    plain(0x01, "Esc", 0x29);
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i)
        plain(0x02 + i, digits[i], static_cast<uint16_t>(0x1E + i));
    plain(0x0C, "-_", 0x2D);
    plain(0x0D, "=+", 0x2E);
    plain(0x0E, "Backspace", 0x2A);
    plain(0x0F, "TAB", 0x2B);
    static const char* const top[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"};
    // Letter usages follow the alphabet, not the keyboard, so each row needs its own list parallel
    // to the names.
    static const uint16_t topCodes[] = {0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13};
    for (int i = 0; i < 10; ++i)
        plain(0x10 + i, top[i], topCodes[i]);
    plain(0x1A, "[{", 0x2F);
    plain(0x1B, "]}", 0x30);
    plain(0x1C, "Enter", 0x28);
    plain(0x1D, "L-CTRL", 0xE0);
    static const char* const home[] = {"A", "S", "D", "F", "G", "H", "J", "K", "L"};
    static const uint16_t homeCodes[] = {0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F};
    for (int i = 0; i < 9; ++i)
        plain(0x1E + i, home[i], homeCodes[i]);
    plain(0x27, ";:", 0x33);
    plain(0x28, "'\"", 0x34);
    plain(0x29, "`~", 0x35);
    plain(0x2A, "L-SHIFT", 0xE1);
    plain(0x2B, "\\|", 0x31);
    static const char* const bottom[] = {"Z", "X", "C", "V", "B", "N", "M"};
    static const uint16_t bottomCodes[] = {0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10};
    for (int i = 0; i < 7; ++i)
        plain(0x2C + i, bottom[i], bottomCodes[i]);
    plain(0x33, ",<", 0x36);
    plain(0x34, ".>", 0x37);
    plain(0x35, "/?", 0x38);
    plain(0x37, "NPAD *", 0x55);
    plain(0x38, "L-ALT", 0xE2);
    plain(0x39, "Spacebar", 0x2C);
    plain(0x3A, "CapsLock", 0x39);
    static const char* const fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    for (int i = 0; i < 10; ++i)
        plain(0x3B + i, fkeys[i], static_cast<uint16_t>(0x3A + i));
    // Pause is the plain 0x45 and NumLock the extended one; ScanFromEvdev relies on the same
    // split.
    plain(0x45, "Pause", 0x48);
    plain(0x46, "ScrollLock", 0x47);
    plain(0x47, "NPAD 7", 0x5F);
    plain(0x48, "NPAD 8", 0x60);
    plain(0x49, "NPAD 9", 0x61);
    plain(0x4A, "NPAD -", 0x56);
    plain(0x4B, "NPAD 4", 0x5C);
    plain(0x4C, "NPAD 5", 0x5D);
    plain(0x4D, "NPAD 6", 0x5E);
    plain(0x4E, "NPAD +", 0x57);
    plain(0x4F, "NPAD 1", 0x59);
    plain(0x50, "NPAD 2", 0x5A);
    plain(0x51, "NPAD 3", 0x5B);
    plain(0x52, "NPAD 0", 0x62);
    plain(0x53, "NPAD .", 0x63);
    plain(0x56, "\\|", 0x64);
    plain(0x57, "F11", 0x44);
    plain(0x58, "F12", 0x45);
    static const char* const f13[] = {"F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23"};
    for (int i = 0; i < 11; ++i)
        plain(0x64 + i, f13[i], static_cast<uint16_t>(0x68 + i));
    plain(0x70, "KANA", 0x88);
    plain(0x71, "HANJA/KANJI", 0x91);
    plain(0x72, "KANA/HANGUL", 0x90);
    plain(0x73, "\\", 0x87);
    plain(0x76, "F24", 0x73);
    plain(0x79, "Convert", 0x8A);
    plain(0x7B, "NonConvert", 0x8B);
    plain(0x7D, "Yen", 0x89);

    ext(0x1C, "NPAD Enter", 0x58);
    ext(0x1D, "R-CTRL", 0xE4);
    ext(0x35, "NPAD /", 0x54);
    ext(0x36, "R-SHIFT", 0xE5);
    ext(0x37, "PrintScreen", 0x46);
    ext(0x38, "R-ALT", 0xE6);
    ext(0x45, "NumLock", 0x53);
    ext(0x47, "Home", 0x4A);
    ext(0x48, "Up", 0x52);
    ext(0x49, "PageUp", 0x4B);
    ext(0x4B, "Left", 0x50);
    ext(0x4D, "Right", 0x4F);
    ext(0x4F, "End", 0x4D);
    ext(0x50, "Down", 0x51);
    ext(0x51, "PageDown", 0x4E);
    ext(0x52, "Insert", 0x49);
    ext(0x53, "Delete", 0x4C);
    ext(0x5B, "L-WIN", 0xE3);
    ext(0x5C, "R-WIN", 0xE7);
    ext(0x5D, "Menu", 0x65);

    // These codes are 0x8000 plus the consumer usage: 0x80E2 for Mute is usage 0xE2. The high bit
    // keeps it apart from keyboard usage 0xE2, which is left Alt.
    media(0x10, "Prev Track", 0x80B6);
    media(0x19, "Next Track", 0x80B5);
    media(0x20, "Mute", 0x80E2);
    media(0x21, "Calculator", 0x8192);
    media(0x22, "Play/Pause", 0x80CD);
    media(0x24, "Stop", 0x80B7);
    media(0x2E, "Volume-", 0x80EA);
    media(0x30, "Volume+", 0x80E9);
    media(0x32, "WWW Home", 0x8223);
    media(0x65, "WWW Search", 0x8221);
    media(0x66, "WWW Favorites", 0x822A);
    media(0x67, "WWW Refresh", 0x8227);
    media(0x68, "WWW Stop", 0x8226);
    media(0x69, "WWW Forward", 0x8225);
    media(0x6A, "WWW Back", 0x8224);
    media(0x6B, "MyComputer", 0x8194);
    media(0x6C, "E-Mail", 0x818A);
    media(0x6D, "MediaSelect", 0x8183);
    return t;
}

const ScanTable& Scans()
{
    static const ScanTable table = BuildScanTable();
    return table;
}

// Where a key code comes from: the scan code and variant that produce it. A null name marks a code
// without a key.
struct Reverse {
    const char* name = nullptr;
    int scanCode = 0;
    int variant = 0;
};

struct ReverseTables {
    std::array<Reverse, 256> usage{};
    std::array<Reverse, 1024> consumer{};
};

ReverseTables BuildReverse()
{
    ReverseTables r;
    // Files one cell under its code: 0x8192 goes to consumer[0x192], 0x29 to usage[0x29]. The
    // range checks keep a larger code from being written outside the arrays.
    auto note = [&r](const Cell& cell, int scan, int variant) {
        if (!cell.code)
            return;
        Reverse entry{cell.name, scan, variant};
        if (cell.code & kConsumerKeyBit) {
            const int usage = cell.code & 0x7FFF;
            if (usage < 1024)
                r.consumer[usage] = entry;
        } else if (cell.code < 256) {
            r.usage[cell.code] = entry;
        }
    };
    // All cells must be filed before the adjustments below, which copy and rewrite finished
    // entries. Usage 0x32 thereby gets scan code 0x2B, although that scan code translates forward
    // to 0x31.
    const ScanTable& scans = Scans();
    for (int s = 0; s < 128; ++s) {
        note(scans[s].plain, s, 0);
        note(scans[s].extended, s, kVariantExtended);
        note(scans[s].consumer, s, kVariantConsumer);
    }
    // Keyboards without a separate non-US hash key report it as backslash.
    if (!r.usage[0x32].name)
        r.usage[0x32] = r.usage[0x31];
    // The two language keys that send no release arrive as extended 0xF1/0xF2.
    if (r.usage[0x91].scanCode == 0x71)
        r.usage[0x91] = {r.usage[0x91].name, 0xF1, kVariantExtended};
    // Changes the entry only while it still comes from table scan code 0x72. KeyFromHookEvent maps
    // extended 0xF2 back to that cell, so the round trip ends at 0x90 again.
    if (r.usage[0x90].scanCode == 0x72)
        r.usage[0x90] = {r.usage[0x90].name, 0xF2, kVariantExtended};
    return r;
}

const ReverseTables& Reverses()
{
    static const ReverseTables tables = BuildReverse();
    return tables;
}

QString NameOf(const char* name)
{
    return name ? QString::fromLatin1(name) : QString();
}

LayoutKeyNamer& Namer()
{
    // Empty until SetLayoutKeyNamer is called; an empty function tests false, which SystemKeyName
    // checks before calling it.
    static LayoutKeyNamer namer;
    return namer;
}

// The layout's name of a plain or extended cell, else its built-in name.
QString DisplayName(const char* builtIn, int scanCode, bool extended)
{
    const QString name = SystemKeyName(scanCode, extended);
    return name.isEmpty() ? NameOf(builtIn) : name;
}

} // namespace

void SetLayoutKeyNamer(LayoutKeyNamer namer) { Namer() = std::move(namer); }

QString SystemKeyName(int scanCode, bool extended)
{
    const LayoutKeyNamer& namer = Namer();
    // The limit has to lie above the table's 128, because the language keys are asked for as 0xF1
    // and 0xF2.
    if (scanCode < 0 || scanCode >= 256 || !namer)
        return {};
    QString name = namer(scanCode, extended);
    // Some layouts name only the left or only the right Shift.
    if (name.isEmpty() && extended && scanCode == 0x36)
        name = namer(scanCode, false);
    // The second backslash key must not read like the backslash key.
    if (scanCode == 0x73 && !extended && (name == u"\\" || name == QChar(0xFFE5)))
        name = QChar(0xFF3C);
    return name;
}

KeyFromEvent KeyFromHookEvent(int scanCode, int flags)
{
    // Moves the hook flags to the variant bits: 0x01 gives 0x100, 0x11 gives 0x1100. The key-up
    // flag 0x80 is masked away, so press and release give the same key. Injected without extended
    // gives 0x1000, which matches no cell.
    const int variant = ((flags & 0xFFFFFF) << 8) & 0x1100;
    const bool extended = variant & kVariantExtended;
    if (scanCode > 0 && scanCode < 128) {
        const ScanEntry& entry = Scans()[scanCode];
        const Cell* cell = variant == 0                  ? &entry.plain
                           : variant == kVariantExtended ? &entry.extended
                           : variant == kVariantConsumer ? &entry.consumer
                                                         : nullptr;
        if (!cell || !cell->code)
            return {};
        // Consumer names skip the layout namer, which gets only the scan code and extended flag
        // and could not tell this key from the extended one.
        if (variant == kVariantConsumer)
            return {NameOf(cell->name), cell->code};
        return {DisplayName(cell->name, scanCode, extended), cell->code};
    }
    if ((scanCode == 0xF1 || scanCode == 0xF2) && extended) {
        // 0xF1 and 0xF2 minus 0x80 lead to the plain cells 0x71 and 0x72, while the namer still
        // gets the code as it arrived.
        const Cell& cell = Scans()[scanCode - 0x80].plain;
        return {DisplayName(cell.name, scanCode, extended), cell.code};
    }
    return {};
}

KeyNameInfo KeyNameFromCode(int code)
{
    const Reverse* entry = nullptr;
    if (code & kConsumerKeyBit) {
        const int usage = code & 0x7FFF;
        if (usage > 0 && usage < 1024)
            entry = &Reverses().consumer[usage];
    } else if (code > 0 && code < 256) {
        entry = &Reverses().usage[code];
    }
    if (!entry || !entry->name)
        return {};
    if (entry->variant == kVariantConsumer)
        return {NameOf(entry->name), entry->scanCode, entry->variant};
    return {DisplayName(entry->name, entry->scanCode, entry->variant == kVariantExtended), entry->scanCode,
            entry->variant};
}

ScanAndFlags ScanFromEvdev(int evdev)
{
    // Codes 1..88 of the Linux input layer are the set-1 make codes, except
    // that right Shift and NumLock travel as extended keys.
    if (evdev == 54)
        return {0x36, kKeyFlagExtended};
    // This and the right Shift test must precede the range below, which contains 54 and 69 and
    // would return them as plain keys.
    if (evdev == 69)
        return {0x45, kKeyFlagExtended};
    if ((evdev >= 1 && evdev <= 83) || evdev == 86 || evdev == 87 || evdev == 88)
        return {evdev, 0};
    // 183 gives 0x64 and 193 gives 0x6E, the cells of F13 and F23; F24 is not adjacent and stands
    // in the table below as 194.
    if (evdev >= 183 && evdev <= 193) // F13..F23
        return {0x64 + evdev - 183, 0};
    struct Map {
        int evdev, scan, flags;
    };
    constexpr int E = kKeyFlagExtended;
    // Both flags together select the consumer cell: 113 gives scan code 0x20 with flags 0x11,
    // which KeyFromHookEvent turns into variant 0x1100 and Mute.
    constexpr int M = kKeyFlagExtended | kKeyFlagInjected;
    static const Map table[] = {
        {89, 0x73, 0},    {92, 0x79, 0},    {93, 0x70, 0},    {94, 0x7B, 0},    {124, 0x7D, 0},
        {119, 0x45, 0},   {194, 0x76, 0},   {122, 0xF2, E},   {123, 0xF1, E},   {96, 0x1C, E},
        {97, 0x1D, E},    {98, 0x35, E},    {99, 0x37, E},    {100, 0x38, E},   {102, 0x47, E},
        {103, 0x48, E},   {104, 0x49, E},   {105, 0x4B, E},   {106, 0x4D, E},   {107, 0x4F, E},
        {108, 0x50, E},   {109, 0x51, E},   {110, 0x52, E},   {111, 0x53, E},   {125, 0x5B, E},
        {126, 0x5C, E},   {127, 0x5D, E},   {165, 0x10, M},   {163, 0x19, M},   {113, 0x20, M},
        {140, 0x21, M},   {164, 0x22, M},   {166, 0x24, M},   {114, 0x2E, M},   {115, 0x30, M},
        {172, 0x32, M},   {217, 0x65, M},   {156, 0x66, M},   {173, 0x67, M},   {128, 0x68, M},
        {159, 0x69, M},   {158, 0x6A, M},   {157, 0x6B, M},   {144, 0x6B, M},   {155, 0x6C, M},
        {215, 0x6C, M},   {226, 0x6D, M},   {171, 0x6D, M},
    };
    for (const Map& m : table)
        if (m.evdev == evdev)
            return {m.scan, m.flags};
    return {};
}

QString EscapeMenuText(const QString& text)
{
    // Must come before the doubling, which would turn the added & into &&. Only a text that is
    // exactly one hyphen is treated this way.
    if (text == QLatin1String("-"))
        return QStringLiteral("-&");
    QString escaped = text;
    escaped.replace(u'&', QLatin1String("&&"));
    return escaped;
}
