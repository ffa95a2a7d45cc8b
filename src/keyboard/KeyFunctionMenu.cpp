/*
 * Holds the tree of functions a key or mouse button can be given and answers questions about it.
 * BuildMenu makes the tree once, on the first call of KeyFunctionMenu; after that it isn't
 * changed, and the lookups hand out pointers into it. A leaf carries an assignment template, and
 * the tree is searched by name, by path for what a device is offered, and by assignment.
 * RepairSlotImage uses the last of these to give a stored slot its caption back. The key and
 * picture element names at the end stand apart from the tree.
 */
#include "keyboard/KeyFunctionMenu.h"

#include <functional>
#include <initializer_list>

namespace {

// A template: kind, caption, repeat count, event count and the event words
// (a count below the number of words keeps the extra word, as the "first
// word 0xC00A" of the editor templates).
AssignmentData Template(uint8_t kind, TextId caption, uint8_t repeat, uint8_t count,
                        std::initializer_list<uint16_t> events = {})
{
    AssignmentData data{};
    data.kind = kind;
    // Only the low byte of the text id is stored, so a caption used here must lie in 1 to 255;
    // RepairSlotImage reads 0 as a missing caption.
    data.caption = uint8_t(caption);
    data.repeatCount = repeat;
    data.eventCount = count;
    int i = 0;
    for (uint16_t word : events)
        data.events[i++] = word;
    return data;
}

// Every leaf gets a template and so takes part in FindTemplate, hidden or not. `visible` counts
// only with the rule Fixed; for the other rules IsVisibleFor looks at the device alone.
KeyFunctionItem Leaf(const char* name, TextId caption, const AssignmentData& assignment, bool visible = true,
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

KeyFunctionItem SubMenu(const char* name, TextId caption, bool visible, std::vector<KeyFunctionItem> children,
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
AssignmentData Media(TextId caption, uint16_t usage) { return Template(kKindMultimedia, caption, 0, 1, {usage}); }
// Editing shortcut: Ctrl + key.
AssignmentData CtrlKey(TextId caption, uint16_t key)
{
    // The key word is a HID keyboard usage, so 0x001B in Cut is X and 0x0006 in Copy is C.
    return Template(kKindEditing, caption, 0, 2, {0x0100, key});
}
AssignmentData WindowsConsumer(TextId caption, uint16_t usage)
{
    return Template(kKindWindows, caption, 0, 1, {usage});
}
AssignmentData DeviceFunction(TextId caption, uint16_t word)
{
    // The repeat count is 1 here and 0 in the click and media helpers. TemplateMatches compares
    // it, so a changed value would no longer match assignments stored with the old one.
    return Template(kKindDeviceFunction, caption, 1, 1, {word});
}
AssignmentData MouseClick(TextId caption, uint16_t word) { return Template(kKindMouse, caption, 0, 1, {word}); }

constexpr auto kMouse = MenuVisibility::Mouse;

// The order of the entries matters: FindTemplate returns the first match in tree order, so an
// entry with the same template as an earlier one is not reached by it.
std::vector<KeyFunctionItem> BuildMenu()
{
    const AssignmentData macro = MacroTemplate();
    std::vector<KeyFunctionItem> menu;
    // Both macro leaves share one template, so a search by assignment that matches it ends at
    // MacroSelect, not at MacroManagement.
    menu.push_back(SubMenu("Macro", TextId::AssignMacro, false, {Leaf("MacroSelect", TextId::SelectAMacro, macro)}));
    menu.push_back(Leaf("MacroManagement", TextId::MacroManager, macro));
    menu.push_back(Leaf("AssignLaunch", TextId::LaunchProgram, DeviceFunction(TextId::LaunchProgram, 0x3080)));
    menu.push_back(Leaf("AssignString", TextId::AssignString, DeviceFunction(TextId::AssignString, 0x30C0)));
    menu.push_back(SubMenu("MultiMedia", TextId::Multimedia, true,
                           {Leaf("MediaCenter", TextId::OpenPlayer, Media(TextId::OpenPlayer, 0x1183)), Leaf("PreviousTrack", TextId::PreviousTrack, Media(TextId::PreviousTrack, 0x10B6)),
                            Leaf("NextTrack", TextId::NextTrack, Media(TextId::NextTrack, 0x10B5)), Leaf("PlayPause", TextId::PlayPause, Media(TextId::PlayPause, 0x10CD)),
                            Leaf("Stop", TextId::MediaStop, Media(TextId::MediaStop, 0x10B7)), Leaf("Mute", TextId::Mute, Media(TextId::Mute, 0x10E2)),
                            Leaf("VolInc", TextId::VolumeUp, Media(TextId::VolumeUp, 0x10E9)), Leaf("VolDec", TextId::VolumeDown, Media(TextId::VolumeDown, 0x10EA))}));
    menu.push_back(SubMenu("Profile", TextId::ProfileMenu, false,
                           {Leaf("ProfileCycle", TextId::ProfileCycle, DeviceFunction(TextId::ProfileCycle, 0x30F1)),
                            Leaf("ProfileUp", TextId::ProfileUp, DeviceFunction(TextId::ProfileUp, 0x30F2)),
                            Leaf("ProfileDown", TextId::ProfileDown, DeviceFunction(TextId::ProfileDown, 0x30F3))}));
    menu.push_back(SubMenu("Dpi", TextId::DpiSwitch, true,
                           {Leaf("DpiCycle", TextId::DpiCycle, DeviceFunction(TextId::DpiCycle, 0x3004)), Leaf("DpiInc", TextId::DpiUp, DeviceFunction(TextId::DpiUp, 0x3005)),
                            Leaf("DpiDec", TextId::DpiDown, DeviceFunction(TextId::DpiDown, 0x3006))},
                           MenuVisibility::MouseAndDpi));
    // The false has no effect, since the rule MouseAndReportRate makes the device's capabilities
    // decide. The leaves are Fixed and depend on this parent for that.
    menu.push_back(SubMenu("ReportRate", TextId::ReportRate, false,
                           {Leaf("ReportRateCycle", TextId::ReportRateCycle, DeviceFunction(TextId::ReportRateCycle, 0x3001)),
                            Leaf("ReportRateInc", TextId::ReportRateUp, DeviceFunction(TextId::ReportRateUp, 0x3002)),
                            Leaf("ReportRateDec", TextId::ReportRateDown, DeviceFunction(TextId::ReportRateDown, 0x3003))},
                           MenuVisibility::MouseAndReportRate));
    // In the longer templates a key word returns later with 0x4000 added: CloseWindow has 0x0400
    // and 0x003D, Alt and F4 as HID codes, then 0xC00A, then 0x403D and 0x4400 in reverse order.
    // The counts 5 and 9 equal the numbers of words and must follow any change to a list.
    menu.push_back(SubMenu(
        "Window", TextId::Windows, true,
        {Leaf("Calculator", TextId::Calculator, WindowsConsumer(TextId::Calculator, 0x1192)), Leaf("Email", TextId::EMail, WindowsConsumer(TextId::EMail, 0x118A)),
         Leaf("Favorites", TextId::WwwFavorites, WindowsConsumer(TextId::WwwFavorites, 0x122A)), Leaf("WebForward", TextId::WwwForward, WindowsConsumer(TextId::WwwForward, 0x1225)),
         Leaf("WebBackward", TextId::WwwBack, WindowsConsumer(TextId::WwwBack, 0x1224)), Leaf("WebStop", TextId::WwwStop, WindowsConsumer(TextId::WwwStop, 0x1226)),
         Leaf("MyComputer", TextId::MyComputer, WindowsConsumer(TextId::MyComputer, 0x1194)), Leaf("WebRefresh", TextId::WwwRefresh, WindowsConsumer(TextId::WwwRefresh, 0x1227)),
         Leaf("ACHome", TextId::WwwHome, WindowsConsumer(TextId::WwwHome, 0x1223)), Leaf("WebSearch", TextId::WwwSearch, WindowsConsumer(TextId::WwwSearch, 0x1221)),
         Leaf("Desktop", TextId::ShowDesktop, Template(kKindWindows, TextId::ShowDesktop, 0, 2, {0x0800, 0x0007})),
         Leaf("Execute", TextId::Run, Template(kKindWindows, TextId::Run, 0, 2, {0x0800, 0x0015}), false),
         Leaf("CloseWindow", TextId::CloseWindows, Template(kKindWindows, TextId::CloseWindows, 1, 5, {0x0400, 0x003D, 0xC00A, 0x403D, 0x4400}), false),
         Leaf("Max", TextId::Maximized,
              Template(kKindWindows, TextId::Maximized, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B}),
              false),
         Leaf("Min", TextId::Minimized,
              Template(kKindWindows, TextId::Minimized, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x0011, 0xC00A, 0x4011}),
              false)}));
    // Search is built with kKindWindows, unlike its neighbours from CtrlKey. TemplateMatches
    // compares the kind, so changing it here would stop assignments stored with it from matching.
    menu.push_back(SubMenu("Editor", TextId::BasicCommands, true,
                           {Leaf("Cut", TextId::Cut, CtrlKey(TextId::Cut, 0x001B)), Leaf("Copy", TextId::Copy, CtrlKey(TextId::Copy, 0x0006)),
                            Leaf("Paste", TextId::Paste, CtrlKey(TextId::Paste, 0x0019)), Leaf("Cancel", TextId::Undo, CtrlKey(TextId::Undo, 0x001D)),
                            Leaf("Repeat", TextId::Redo, CtrlKey(TextId::Redo, 0x001C), false), Leaf("SelectAll", TextId::SelectAll, CtrlKey(TextId::SelectAll, 0x0004)),
                            Leaf("Search", TextId::Find, Template(kKindWindows, TextId::Find, 0, 2, {0x0100, 0x0009})),
                            Leaf("New", TextId::New, CtrlKey(TextId::New, 0x0011)), Leaf("Save", TextId::Save, CtrlKey(TextId::Save, 0x0016)),
                            Leaf("Open", TextId::Open, CtrlKey(TextId::Open, 0x0012)), Leaf("Print", TextId::Print, CtrlKey(TextId::Print, 0x0013), false)}));
    menu.push_back(Leaf("MouseBtnLeft", TextId::LeftClick, MouseClick(TextId::LeftClick, 0x2001), true, kMouse));
    menu.push_back(Leaf("MouseBtnRight", TextId::RightClick, MouseClick(TextId::RightClick, 0x2002), true, kMouse));
    menu.push_back(Leaf("MouseBtnMid", TextId::MiddleClick, MouseClick(TextId::MiddleClick, 0x2004), true, kMouse));
    menu.push_back(Leaf("MouseBtn4B", TextId::BrowserBackward, MouseClick(TextId::BrowserBackward, 0x2008), true, kMouse));
    menu.push_back(Leaf("MouseBtn5F", TextId::BrowserForward, MouseClick(TextId::BrowserForward, 0x2010), true, kMouse));
    menu.push_back(Leaf("MouseBtnLDBClick", TextId::DoubleClick, Template(kKindMouse, TextId::DoubleClick, 2, 4, {0x2001, 0xC014, 0x6001, 0xC014}), true,
                        kMouse));
    menu.push_back(Leaf("FireButton", TextId::FireButton, Template(kKindMouse, TextId::FireButton, 0, 2, {0x2001, 0x6001}), true, kMouse));
    // The event count is 0 although a word is stored, here and in the next two entries.
    // RepairSlotImage leaves slots with that count alone, so it doesn't match them against these.
    menu.push_back(Leaf("MouseBtnRepeat", TextId::MouseClick, Template(kKindFireButton, TextId::MouseClick, 0, 0, {0xC00A}), true, kMouse));
    menu.push_back(Leaf("KeyboardRepeat", TextId::KeyboardKeys, Template(kKindFireKey, TextId::KeyboardKeys, 0, 0, {0xC00A})));
    menu.push_back(Leaf("HotKey", TextId::ComboKey, Template(kKindComboKey, TextId::ComboKey, 0, 0, {0xC00A})));
    menu.push_back(Leaf("ScrollUp", TextId::ScrollUp, Template(kKindMouse, TextId::ScrollUp, 1, 1, {0x2100}), false));
    menu.push_back(Leaf("ScrollDown", TextId::ScrollDown, Template(kKindMouse, TextId::ScrollDown, 1, 1, {0x2F00}), false));
    menu.push_back(Leaf("TiltLeft", TextId::TiltWheelLeftClick, MouseClick(TextId::TiltWheelLeftClick, 0x2080), false));
    menu.push_back(Leaf("TiltRight", TextId::TiltWheelRightClick, MouseClick(TextId::TiltWheelRightClick, 0x2040), false));
    menu.push_back(Leaf("WindowsKey", TextId::WindowsKey, WindowsConsumer(TextId::WindowsKey, 0x0800), false));
    menu.push_back(Leaf("Shift", TextId::Shift, DeviceFunction(TextId::Shift, 0x3007), false, MenuVisibility::MouseAndShift));
    menu.push_back(Leaf("OpenDriver", TextId::OpenDriver, DeviceFunction(TextId::OpenDriver, 0x30F0), false));
    menu.push_back(Leaf("KeyDisabled", TextId::ButtonOff, KeyDisabledTemplate()));
    return menu;
}

// Searches depth first and tests an item's children before the item itself, so for a submenu's
// name the leaves under it are tried first. Returns null without a match, else a pointer into
// `items`, valid only while that vector isn't changed.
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
    // The top bit of the kind is left out of the comparison, so 0x02 and 0x82 count as equal.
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
        // The item goes on the path before its name is tested and comes off when neither it nor
        // its children match. On success the path is the exact chain, for example Editor, Cut; on
        // failure it is as it was before the call.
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
    // Built on the first call, and by the rules of the language only once even with several
    // threads. Keeping the menu const is what keeps the pointers from the searches valid.
    static const std::vector<KeyFunctionItem> menu = BuildMenu();
    return menu;
}

const KeyFunctionItem* FindMenuItem(const QString& name)
{
    return FindIn(KeyFunctionMenu(), [&](const KeyFunctionItem& item) { return item.name == name; });
}

bool IsMenuItemOffered(const QString& name, const DeviceMenuCapabilities& caps)
{
    // ProfileUp shows why the whole path is needed: the leaf is visible, its parent Profile is
    // not, so the answer is false. An unknown name is not offered either.
    std::vector<const KeyFunctionItem*> path;
    if (!PathTo(KeyFunctionMenu(), name, path))
        return false;
    for (const KeyFunctionItem* item : path)
        if (!item->IsVisibleFor(caps))
            return false;
    return true;
}

// Hidden entries count as well, so an assignment is recognised even when the menu doesn't offer
// it.
const KeyFunctionItem* FindTemplate(const AssignmentData& data)
{
    return FindIn(KeyFunctionMenu(), [&](const KeyFunctionItem& item) { return TemplateMatches(item, data); });
}

// Fills in the caption of a slot that has events but caption 0, and returns true only if it
// changed the slot. A known assignment gets its template's caption, a macro is left as it is, and
// an unknown assignment is replaced by the disabled template, so its events are lost.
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
    // The data was changed on both ways that lead here, so the block sum must be renewed; the
    // macro branch returned before touching either.
    UpdateBlockSum(image);
    return true;
}

// Index 0 is KEY_ESC. The array has kKeyListSize elements: with too few names the rest would be
// null pointers, with too many it wouldn't compile, so the constant and the list have to change
// together.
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

// None of these names is in kKeyList. Being a vector, the list is filled during start-up, so
// initialisers of globals in other source files must not rely on it.
const std::vector<const char*> kPictureExtraElements = {
    "KEY_ENTER_EXT", "STATE_LED_WIN_LOCK", "STATE_LED_NUM_LOCK", "STATE_LED_CAPS_LOCK", "STATE_LED_SCROLL_LOCK",
    "STATE_LED_BTL", "SIDE_LED1", "SIDE_LED2", "SIDE_LED3", "SIDE_LED4", "SIDE_LED5", "SIDE_LED6", "SIDE_LED7",
    "SIDE_LED8", "SIDE_LED9", "SIDE_LED10", "SIDE_LED11", "SIDE_LED12", "SIDE_LED13", "SIDE_LED14", "SIDE_LED15",
    "SIDE_LED16",
};
