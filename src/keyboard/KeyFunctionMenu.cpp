#include "keyboard/KeyFunctionMenu.h"

#include <functional>
#include <initializer_list>

namespace {

// A template: kind, caption, repeat count, event count and the event words
// (a count below the number of words keeps the extra word, as the "first
// word 0xC00A" of the editor templates).
AssignmentData Template(uint8_t kind, uint8_t caption, uint8_t repeat, uint8_t count,
                        std::initializer_list<uint16_t> events = {})
{
    AssignmentData data{};
    data.kind = kind;
    data.caption = caption;
    data.repeatCount = repeat;
    data.eventCount = count;
    int i = 0;
    for (uint16_t word : events)
        data.events[i++] = word;
    return data;
}

KeyFunctionItem Leaf(const char* name, int caption, const AssignmentData& assignment, bool visible = true,
                     MenuVisibility rule = MenuVisibility::Fixed)
{
    KeyFunctionItem item;
    item.name = QString::fromLatin1(name);
    item.captionText = caption;
    item.initiallyVisible = visible;
    item.visibility = rule;
    item.hasTemplate = true;
    item.assignment = assignment;
    return item;
}

KeyFunctionItem SubMenu(const char* name, int caption, bool visible, std::vector<KeyFunctionItem> children,
                        MenuVisibility rule = MenuVisibility::Fixed)
{
    KeyFunctionItem item;
    item.name = QString::fromLatin1(name);
    item.captionText = caption;
    item.initiallyVisible = visible;
    item.visibility = rule;
    item.children = std::move(children);
    return item;
}

// Multimedia: consumer-page usage on key press.
AssignmentData Media(uint8_t caption, uint16_t usage) { return Template(kKindMultimedia, caption, 0, 1, {usage}); }
// Editing shortcut: Ctrl + key.
AssignmentData CtrlKey(uint8_t caption, uint16_t key)
{
    return Template(kKindEditing, caption, 0, 2, {0x0100, key});
}
AssignmentData WindowsConsumer(uint8_t caption, uint16_t usage)
{
    return Template(kKindWindows, caption, 0, 1, {usage});
}
AssignmentData DeviceFunction(uint8_t caption, uint16_t word)
{
    return Template(kKindDeviceFunction, caption, 1, 1, {word});
}
AssignmentData MouseClick(uint8_t caption, uint16_t word) { return Template(kKindMouse, caption, 0, 1, {word}); }

constexpr auto kMouse = MenuVisibility::Mouse;

std::vector<KeyFunctionItem> BuildMenu()
{
    const AssignmentData macro = MacroTemplate();
    std::vector<KeyFunctionItem> menu;
    menu.push_back(SubMenu("Macro", 7, false, {Leaf("MacroSelect", 55, macro)}));
    menu.push_back(Leaf("MacroManagement", 54, macro));
    menu.push_back(Leaf("AssignLaunch", 76, DeviceFunction(76, 0x3080)));
    menu.push_back(Leaf("AssignString", 101, DeviceFunction(101, 0x30C0)));
    menu.push_back(SubMenu("MultiMedia", 8, true,
                           {Leaf("MediaCenter", 22, Media(22, 0x1183)), Leaf("PreviousTrack", 23, Media(23, 0x10B6)),
                            Leaf("NextTrack", 24, Media(24, 0x10B5)), Leaf("PlayPause", 25, Media(25, 0x10CD)),
                            Leaf("Stop", 26, Media(26, 0x10B7)), Leaf("Mute", 27, Media(27, 0x10E2)),
                            Leaf("VolInc", 28, Media(28, 0x10E9)), Leaf("VolDec", 29, Media(29, 0x10EA))}));
    menu.push_back(SubMenu("Profile", 72, false,
                           {Leaf("ProfileCycle", 73, DeviceFunction(73, 0x30F1)),
                            Leaf("ProfileUp", 74, DeviceFunction(74, 0x30F2)),
                            Leaf("ProfileDown", 75, DeviceFunction(75, 0x30F3))}));
    menu.push_back(SubMenu("Dpi", 9, true,
                           {Leaf("DpiCycle", 30, DeviceFunction(30, 0x3004)), Leaf("DpiInc", 31, DeviceFunction(31, 0x3005)),
                            Leaf("DpiDec", 32, DeviceFunction(32, 0x3006))},
                           MenuVisibility::MouseAndDpi));
    menu.push_back(SubMenu("ReportRate", 10, false,
                           {Leaf("ReportRateCycle", 33, DeviceFunction(33, 0x3001)),
                            Leaf("ReportRateInc", 34, DeviceFunction(34, 0x3002)),
                            Leaf("ReportRateDec", 35, DeviceFunction(35, 0x3003))},
                           MenuVisibility::MouseAndReportRate));
    menu.push_back(SubMenu(
        "Window", 12, true,
        {Leaf("Calculator", 63, WindowsConsumer(63, 0x1192)), Leaf("Email", 64, WindowsConsumer(64, 0x118A)),
         Leaf("Favorites", 65, WindowsConsumer(65, 0x122A)), Leaf("WebForward", 66, WindowsConsumer(66, 0x1225)),
         Leaf("WebBackward", 67, WindowsConsumer(67, 0x1224)), Leaf("WebStop", 68, WindowsConsumer(68, 0x1226)),
         Leaf("MyComputer", 46, WindowsConsumer(46, 0x1194)), Leaf("WebRefresh", 69, WindowsConsumer(69, 0x1227)),
         Leaf("ACHome", 47, WindowsConsumer(47, 0x1223)), Leaf("WebSearch", 70, WindowsConsumer(70, 0x1221)),
         Leaf("Desktop", 52, Template(kKindWindows, 52, 0, 2, {0x0800, 0x0007})),
         Leaf("Execute", 53, Template(kKindWindows, 53, 0, 2, {0x0800, 0x0015}), false),
         Leaf("CloseWindow", 48, Template(kKindWindows, 48, 1, 5, {0x0400, 0x003D, 0xC00A, 0x403D, 0x4400}), false),
         Leaf("Max", 50,
              Template(kKindWindows, 50, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B}),
              false),
         Leaf("Min", 51,
              Template(kKindWindows, 51, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x0011, 0xC00A, 0x4011}),
              false)}));
    menu.push_back(SubMenu("Editor", 11, true,
                           {Leaf("Cut", 37, CtrlKey(37, 0x001B)), Leaf("Copy", 36, CtrlKey(36, 0x0006)),
                            Leaf("Paste", 40, CtrlKey(40, 0x0019)), Leaf("Cancel", 45, CtrlKey(45, 0x001D)),
                            Leaf("Repeat", 42, CtrlKey(42, 0x001C), false), Leaf("SelectAll", 44, CtrlKey(44, 0x0004)),
                            Leaf("Search", 49, Template(kKindWindows, 49, 0, 2, {0x0100, 0x0009})),
                            Leaf("New", 38, CtrlKey(38, 0x0011)), Leaf("Save", 43, CtrlKey(43, 0x0016)),
                            Leaf("Open", 39, CtrlKey(39, 0x0012)), Leaf("Print", 41, CtrlKey(41, 0x0013), false)}));
    menu.push_back(Leaf("MouseBtnLeft", 13, MouseClick(13, 0x2001), true, kMouse));
    menu.push_back(Leaf("MouseBtnRight", 14, MouseClick(14, 0x2002), true, kMouse));
    menu.push_back(Leaf("MouseBtnMid", 15, MouseClick(15, 0x2004), true, kMouse));
    menu.push_back(Leaf("MouseBtn4B", 20, MouseClick(20, 0x2008), true, kMouse));
    menu.push_back(Leaf("MouseBtn5F", 21, MouseClick(21, 0x2010), true, kMouse));
    menu.push_back(Leaf("MouseBtnLDBClick", 16, Template(kKindMouse, 16, 2, 4, {0x2001, 0xC014, 0x6001, 0xC014}), true,
                        kMouse));
    menu.push_back(Leaf("FireButton", 61, Template(kKindMouse, 61, 0, 2, {0x2001, 0x6001}), true, kMouse));
    menu.push_back(Leaf("MouseBtnRepeat", 18, Template(kKindFireButton, 18, 0, 0, {0xC00A}), true, kMouse));
    menu.push_back(Leaf("KeyboardRepeat", 17, Template(kKindFireKey, 17, 0, 0, {0xC00A})));
    menu.push_back(Leaf("HotKey", 19, Template(kKindComboKey, 19, 0, 0, {0xC00A})));
    menu.push_back(Leaf("ScrollUp", 59, Template(kKindMouse, 59, 1, 1, {0x2100}), false));
    menu.push_back(Leaf("ScrollDown", 60, Template(kKindMouse, 60, 1, 1, {0x2F00}), false));
    menu.push_back(Leaf("TiltLeft", 57, MouseClick(57, 0x2080), false));
    menu.push_back(Leaf("TiltRight", 58, MouseClick(58, 0x2040), false));
    menu.push_back(Leaf("WindowsKey", 62, WindowsConsumer(62, 0x0800), false));
    menu.push_back(Leaf("Shift", 56, DeviceFunction(56, 0x3007), false, MenuVisibility::MouseAndShift));
    menu.push_back(Leaf("OpenDriver", 71, DeviceFunction(71, 0x30F0), false));
    menu.push_back(Leaf("KeyDisabled", 77, Template(kKindWindows, 77, 1, 0)));
    return menu;
}

const KeyFunctionItem* FindIn(const std::vector<KeyFunctionItem>& items,
                              const std::function<bool(const KeyFunctionItem&)>& match)
{
    for (const auto& item : items) {
        if (const KeyFunctionItem* found = FindIn(item.children, match))
            return found;
        if (match(item))
            return &item;
    }
    return nullptr;
}

bool TemplateMatches(const KeyFunctionItem& item, const AssignmentData& data)
{
    if (!item.hasTemplate)
        return false;
    const AssignmentData& t = item.assignment;
    if ((t.kind & 0x7F) != (data.kind & 0x7F))
        return false;
    if (t.Kind() == kKindMacro)
        return true;
    return t.repeatCount == data.repeatCount && SameEvents(t, data);
}

// Path from the top level down to the named item.
bool PathTo(const std::vector<KeyFunctionItem>& items, const QString& name, std::vector<const KeyFunctionItem*>& path)
{
    for (const auto& item : items) {
        path.push_back(&item);
        if (item.name == name || PathTo(item.children, name, path))
            return true;
        path.pop_back();
    }
    return false;
}

} // namespace

bool KeyFunctionItem::IsVisibleFor(const DeviceMenuCapabilities& caps) const
{
    switch (visibility) {
    case MenuVisibility::Fixed:
        return initiallyVisible;
    case MenuVisibility::Mouse:
        return caps.mouse;
    case MenuVisibility::MouseAndDpi:
        return caps.mouse && caps.dpi;
    case MenuVisibility::MouseAndReportRate:
        return caps.mouse && caps.reportRate;
    case MenuVisibility::MouseAndShift:
        return caps.mouse && caps.shift;
    }
    return initiallyVisible;
}

const std::vector<KeyFunctionItem>& KeyFunctionMenu()
{
    static const std::vector<KeyFunctionItem> menu = BuildMenu();
    return menu;
}

const KeyFunctionItem* FindMenuItem(const QString& name)
{
    return FindIn(KeyFunctionMenu(), [&](const KeyFunctionItem& item) { return item.name == name; });
}

bool IsMenuItemOffered(const QString& name, const DeviceMenuCapabilities& caps)
{
    std::vector<const KeyFunctionItem*> path;
    if (!PathTo(KeyFunctionMenu(), name, path))
        return false;
    for (const KeyFunctionItem* item : path)
        if (!item->IsVisibleFor(caps))
            return false;
    return true;
}

const AssignmentData& KeyDisabledTemplate()
{
    static const AssignmentData data = FindMenuItem(QStringLiteral("KeyDisabled"))->assignment;
    return data;
}

const KeyFunctionItem* FindTemplate(const AssignmentData& data)
{
    return FindIn(KeyFunctionMenu(), [&](const KeyFunctionItem& item) { return TemplateMatches(item, data); });
}

bool RepairSlotImage(SlotImage& image)
{
    if (image.data.caption != 0 || image.data.eventCount == 0)
        return false;
    const KeyFunctionItem* match = FindTemplate(image.data);
    if (!match)
        image.data = KeyDisabledTemplate();
    else if (match->assignment.Kind() == kKindMacro)
        return false;
    else
        image.data.caption = match->assignment.caption;
    UpdateBlockSum(image);
    return true;
}

const char* const kKeyList[kKeyListSize] = {
    "KEY_ESC", "KEY_F1", "KEY_F2", "KEY_F3", "KEY_F4", "KEY_F5", "KEY_F6", "KEY_F7", "KEY_F8", "KEY_F9", "KEY_F10",
    "KEY_F11", "KEY_F12", "KEY_PRINTSCREEN", "KEY_SCROLLLOCK", "KEY_PAUSEBREAK", "KEY_GRAVE_ACCENT", "KEY_1", "KEY_2",
    "KEY_3", "KEY_4", "KEY_5", "KEY_6", "KEY_7", "KEY_8", "KEY_9", "KEY_0", "KEY_DASH", "KEY_EQU", "KEY_BACKSPACE",
    "KEY_INSERT", "KEY_HOME", "KEY_PAGEUP", "KEY_NUMLOCK", "KEY_NDIV", "KEY_NMUL", "KEY_NSUB", "KEY_TAB", "KEY_Q",
    "KEY_W", "KEY_E", "KEY_R", "KEY_T", "KEY_Y", "KEY_U", "KEY_I", "KEY_O", "KEY_P", "KEY_LBRACKETS", "KEY_RBRACKETS",
    "KEY_BACK_OBLIQUELINE", "KEY_DELETE", "KEY_END", "KEY_PAGEDOWN", "KEY_N7", "KEY_N8", "KEY_N9", "KEY_NADD",
    "KEY_CAPSLOCK", "KEY_A", "KEY_S", "KEY_D", "KEY_F", "KEY_G", "KEY_H", "KEY_J", "KEY_K", "KEY_L", "KEY_SEMICOLON",
    "KEY_QUOTATION_MARK", "KEY_ENTER", "KEY_N4", "KEY_N5", "KEY_N6", "KEY_LSHIFT", "KEY_Z", "KEY_X", "KEY_C", "KEY_V",
    "KEY_B", "KEY_N", "KEY_M", "KEY_COMMA", "KEY_DOT", "KEY_OBLIQUELINE", "KEY_RSHIFT", "KEY_UP", "KEY_N1", "KEY_N2",
    "KEY_N3", "KEY_NENTER", "KEY_LCTRL", "KEY_LWIN", "KEY_LALT", "KEY_SPACE", "KEY_RALT", "KEY_FN", "KEY_APP",
    "KEY_RWIN", "KEY_RCTRL", "KEY_LEFT", "KEY_DOWN", "KEY_RIGHT", "KEY_N0", "KEY_NDOT", "KEY_NONUS_BACK_OBLIQUELINE",
    "KEY_BACK_OBLIQUELINE1", "KEY_WIN_LOCK", "KEY_KEY_LOCK", "KEY_MUTE", "KEY_BACK_NONUS_PRIME", "KEY_K56", "KEY_G1",
    "KEY_G2", "KEY_G3", "KEY_G4", "KEY_G5", "KEY_G6", "KEY_G7", "KEY_G8", "KEY_G9", "KEY_G10", "KEY_SCROLL_FUNC",
    "KEY_PREV_TRACK", "KEY_PLAY_PAUSE", "KEY_NEXT_TRACK",
};

const std::vector<const char*> kPictureExtraElements = {
    "KEY_ENTER_EXT", "STATE_LED_WIN_LOCK", "STATE_LED_NUM_LOCK", "STATE_LED_CAPS_LOCK", "STATE_LED_SCROLL_LOCK",
    "STATE_LED_BTL", "SIDE_LED1", "SIDE_LED2", "SIDE_LED3", "SIDE_LED4", "SIDE_LED5", "SIDE_LED6", "SIDE_LED7",
    "SIDE_LED8", "SIDE_LED9", "SIDE_LED10", "SIDE_LED11", "SIDE_LED12", "SIDE_LED13", "SIDE_LED14", "SIDE_LED15",
    "SIDE_LED16",
};
