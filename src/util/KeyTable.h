#pragma once
// The key table: set-1 scan codes (as a low-level keyboard hook reports them)
// to 16-bit key codes and names, and key codes back to names and scan codes.
// Key codes are HID keyboard usages (1..255), or 0x8000 + a consumer usage
// (below 1024) for media and browser keys. A key's name is the one the
// keyboard layout in use gives it, where a layout namer is installed and
// names it; otherwise the built-in English name.
#include <QString>
#include <cstdint>
#include <functional>

// Hook flag bits of a keystroke.
constexpr int kKeyFlagExtended = 0x01;
constexpr int kKeyFlagInjected = 0x10;
constexpr int kKeyFlagUp = 0x80;

// Variant bits of a table cell: plain 0, extended, extended + injected (consumer).
constexpr int kVariantExtended = 0x100;
constexpr int kVariantConsumer = 0x1100;

constexpr uint16_t kConsumerKeyBit = 0x8000;

struct KeyFromEvent {
    QString name;
    uint16_t code = 0; // 0 = no key
};

struct KeyNameInfo {
    QString name; // empty for an unknown code
    int scanCode = 0;
    int variant = 0;
};

// The name the keyboard layout gives a key (scan code, extended flag), or
// empty; installed by the platform layer. Without one, or where it has no
// name, the built-in names stand.
using LayoutKeyNamer = std::function<QString(int scanCode, bool extended)>;
void SetLayoutKeyNamer(LayoutKeyNamer namer);
// The layout's name of a key; empty for scan codes of 256 and above.
QString SystemKeyName(int scanCode, bool extended);

// The key of a keystroke given its scan code and hook flags.
KeyFromEvent KeyFromHookEvent(int scanCode, int flags);
KeyNameInfo KeyNameFromCode(int code);

// Set-1 scan code and hook flags of a Linux input (evdev) key code; scan 0
// when the key has none. X11 key codes are evdev codes + 8.
struct ScanAndFlags {
    int scanCode = 0;
    int flags = 0;
};
ScanAndFlags ScanFromEvdev(int evdevCode);
constexpr int kX11KeycodeOffset = 8;

// A text made safe as a menu caption: "&" doubled, a lone "-" not a separator.
QString EscapeMenuText(const QString& text);
