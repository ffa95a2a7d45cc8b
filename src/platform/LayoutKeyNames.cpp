/*
 * Names typing keys by looking up their characters in an xkbcommon keymap, compiled from rule
 * names or read from the X server. A lookup goes from scan code to Linux input code to X key code,
 * then to the key's symbols in one layout. For the display, a single cached names object is shared
 * by the key namer, which fills it on demand, and a native event filter, which empties it when the
 * keymap changes. UseDisplayKeyNames connects the two and has to run once the application object
 * exists.
 */
#include "platform/LayoutKeyNames.h"

#include "util/KeyTable.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Set-1 scan codes of the keys that type characters, with their Linux input
// codes (X key codes are 8 higher).
int TypingKeyEvdev(int scanCode)
{
    // In these ranges the set-1 code and the Linux input code are the same number. The gaps leave
    // out Backspace and Tab (0x0E, 0x0F), Enter and left Ctrl (0x1C, 0x1D) and left Shift (0x2A),
    // which type no visible character.
    const bool mainBlock = (scanCode >= 0x02 && scanCode <= 0x0D) || (scanCode >= 0x10 && scanCode <= 0x1B) ||
                           (scanCode >= 0x1E && scanCode <= 0x29) || (scanCode >= 0x2B && scanCode <= 0x35) ||
                           scanCode == 0x56;
    if (mainBlock)
        return scanCode;
    if (scanCode == 0x73)
        return 89; // the key left of right Shift on Japanese keyboards
    if (scanCode == 0x7D)
        return 124; // yen
    return -1;
}

// Dead keys type nothing by themselves; they are named by their accent.
char32_t DeadKeyChar(xkb_keysym_t sym)
{
    switch (sym) {
    case XKB_KEY_dead_grave: return U'`';
    case XKB_KEY_dead_acute: return U'\u00B4';
    case XKB_KEY_dead_circumflex: return U'^';
    case XKB_KEY_dead_tilde: return U'~';
    case XKB_KEY_dead_diaeresis: return U'\u00A8';
    case XKB_KEY_dead_abovering: return U'\u00B0';
    case XKB_KEY_dead_cedilla: return U'\u00B8';
    default: return 0;
    }
}

// The printable character a key sym types, or 0.
char32_t CharOf(xkb_keysym_t sym)
{
    const char32_t c = xkb_keysym_to_utf32(sym);
    if (c == 0)
        return DeadKeyChar(sym);
    // Control characters, space and Delete would give an invisible name, so they count as no
    // character.
    return c > 0x20 && c != 0x7F ? c : 0;
}

char32_t CharAtLevel(xkb_keymap* keymap, xkb_keycode_t key, unsigned layout, unsigned level)
{
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms);
    // A level may hold several symbols; only the first one names the key.
    return count > 0 ? CharOf(syms[0]) : 0;
}

QString Text(char32_t c) { return QString::fromUcs4(&c, 1); }

std::unique_ptr<TLayoutKeyNames>& DisplayNames()
{
    // Null means "not read yet or out of date", which makes the next lookup read the keymap again.
    static std::unique_ptr<TLayoutKeyNames> names;
    return names;
}

xcb_connection_t* DisplayConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Drops the display's names when the server's keymap changes (a new layout,
// a new keyboard); they are read again on next use.
class KeymapChangeFilter : public QAbstractNativeEventFilter {
public:
    explicit KeymapChangeFilter(uint8_t xkbEventBase) : xkbEventBase_(xkbEventBase) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* bytes = static_cast<const uint8_t*>(message);
        constexpr uint8_t kMappingNotify = 34;
        constexpr uint8_t kXkbNewKeyboardNotify = 0;
        constexpr uint8_t kXkbMapNotify = 1;
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        const uint8_t kind = bytes[0] & 0x7F;
        // XKB events share one event number, assigned by the server at run time; the second byte
        // tells which kind it is.
        if (kind == kMappingNotify ||
            (kind == xkbEventBase_ && (bytes[1] == kXkbNewKeyboardNotify || bytes[1] == kXkbMapNotify)))
            DisplayNames().reset();
        // The event is only observed; Qt still has to handle it.
        return false;
    }

private:
    uint8_t xkbEventBase_;
};

} // namespace

// Takes over the caller's references to both objects; the destructor releases them.
TLayoutKeyNames::TLayoutKeyNames(xkb_context* context, xkb_keymap* keymap, unsigned layout)
    : context_(context), keymap_(keymap), layout_(layout)
{
}

TLayoutKeyNames::~TLayoutKeyNames()
{
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

std::unique_ptr<TLayoutKeyNames> TLayoutKeyNames::FromNames(const char* rules, const char* model,
                                                            const char* layout, const char* variant)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    const xkb_rule_names names{rules, model, layout, variant, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<TLayoutKeyNames>(new TLayoutKeyNames(context, keymap, 0));
}

std::unique_ptr<TLayoutKeyNames> TLayoutKeyNames::FromDisplay()
{
    xcb_connection_t* connection = DisplayConnection();
    if (!connection)
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    // A failed device query and a failed context both end as null, so one test covers them.
    xkb_context* context = device >= 0 ? xkb_context_new(XKB_CONTEXT_NO_FLAGS) : nullptr;
    if (!context)
        return nullptr;
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    // Stays at the first layout when the keyboard state cannot be read.
    unsigned layout = 0;
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, device)) {
        layout = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    return std::unique_ptr<TLayoutKeyNames>(new TLayoutKeyNames(context, keymap, layout));
}

QString TLayoutKeyNames::Name(int scanCode, bool extended) const
{
    const int evdev = extended ? -1 : TypingKeyEvdev(scanCode);
    if (evdev < 0)
        return {};
    // Scan code 0x1E is input code 30 and so X key code 38.
    const xkb_keycode_t key = xkb_keycode_t(evdev + 8);
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, key);
    if (layouts == 0)
        return {};
    // A key may have fewer layouts than the keymap: with layout 2 in effect, a key that has only
    // one is named from layout 0.
    const unsigned layout = layout_ < layouts ? layout_ : 0;
    const char32_t base = CharAtLevel(keymap_, key, layout, 0);
    if (base == 0)
        return {};
    if (QChar::isLetter(base))
        return Text(QChar::toUpper(base));
    if (QChar::isDigit(base))
        return Text(base);
    // Level 1 is normally the Shift level: "-" and "_" give "-_", while a missing or equal shifted
    // character leaves "-" alone.
    const char32_t shifted = CharAtLevel(keymap_, key, layout, 1);
    return shifted && shifted != base ? Text(base) + Text(shifted) : Text(base);
}

bool UseDisplayKeyNames()
{
    xcb_connection_t* connection = DisplayConnection();
    uint8_t eventBase = 0;
    // The extension has to be set up on this connection before FromDisplay can read from it; the
    // call also yields the event number the filter compares with.
    if (!connection || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                    XKB_X11_MIN_MINOR_XKB_VERSION,
                                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                                    &eventBase, nullptr))
        return false;
    // Static, so calling this again does not install a second filter.
    static KeymapChangeFilter* filter = nullptr;
    if (!filter) {
        filter = new KeymapChangeFilter(eventBase); // lives as long as the application
        qGuiApp->installNativeEventFilter(filter);
    }
    SetLayoutKeyNamer([](int scanCode, bool extended) {
        std::unique_ptr<TLayoutKeyNames>& names = DisplayNames();
        // When reading fails the names stay null, so this call returns an empty name and the next
        // one tries again.
        if (!names)
            names = TLayoutKeyNames::FromDisplay();
        return names ? names->Name(scanCode, extended) : QString();
    });
    return true;
}
