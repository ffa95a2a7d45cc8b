#pragma once
// Key names from a keyboard layout (xkbcommon). The keys that type characters
// are named by what they type: a letter key by its capital letter, a digit
// key by its digit, any other by its unshifted and shifted characters ("-_").
// Every other key keeps the key table's built-in name.
#include <QString>
#include <memory>

struct xkb_context;
struct xkb_keymap;

class TLayoutKeyNames {
public:
    // The keymap compiled from rule names, as an X server would be given them
    // (empty: the library's default); null when it cannot be compiled.
    static std::unique_ptr<TLayoutKeyNames> FromNames(const char* rules, const char* model, const char* layout,
                                                      const char* variant);
    // The X server's keymap on the application's display, in the layout now
    // in effect; null off X11.
    static std::unique_ptr<TLayoutKeyNames> FromDisplay();

    ~TLayoutKeyNames();
    TLayoutKeyNames(const TLayoutKeyNames&) = delete;
    TLayoutKeyNames& operator=(const TLayoutKeyNames&) = delete;

    // The name of a key by its set-1 scan code; empty where the layout gives none.
    QString Name(int scanCode, bool extended) const;

private:
    TLayoutKeyNames(xkb_context* context, xkb_keymap* keymap, unsigned layout);

    xkb_context* context_;
    xkb_keymap* keymap_;
    unsigned layout_;
};

// Names keys after the display's layout from now on, read again whenever the
// X server's keymap changes; false (the built-in names stay) off X11.
bool UseDisplayKeyNames();
