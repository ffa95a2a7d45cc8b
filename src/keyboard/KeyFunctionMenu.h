#pragma once
// The key-function menu (the assignment menu of a macro key) as data: item
// names, caption text indexes, visibility and sub-menus, and on every leaf the
// 254-byte AssignmentData template that a choice puts into the key slot. The
// pop-up menu is built from this tree; template matching walks it.
#include "keyboard/ProfileRecord.h"
#include "macro/MacroRecord.h"
#include "texts/TextId.h"

#include <QString>
#include <vector>

// Device switches that decide some items' visibility each time the menu opens.
enum class MenuVisibility {
    Fixed,            // keeps its initial visibility
    Mouse,            // visible exactly when the device supports mouse functions
    MouseAndDpi,
    MouseAndReportRate,
    MouseAndShift,
};

struct DeviceMenuCapabilities {
    bool mouse = false;
    bool dpi = false;
    bool reportRate = false;
    bool shift = false;
};

struct KeyFunctionItem {
    QString name;            // e.g. "MacroSelect"
    TextId captionText = TextId::NoText;
    bool initiallyVisible = true;
    MenuVisibility visibility = MenuVisibility::Fixed;
    bool hasTemplate = false; // leaves carry a template, sub-menus do not
    AssignmentData assignment{};
    std::vector<KeyFunctionItem> children;

    bool IsSubMenu() const { return !children.empty(); }
    // Visible in the menu as it opens for a device with these capabilities.
    bool IsVisibleFor(const DeviceMenuCapabilities& caps) const;
};

// Top-level items in menu order.
const std::vector<KeyFunctionItem>& KeyFunctionMenu();
// The item with that name anywhere in the tree, or null.
const KeyFunctionItem* FindMenuItem(const QString& name);
// Whether the device's menu offers the item: it and every sub-menu above it visible.
bool IsMenuItemOffered(const QString& name, const DeviceMenuCapabilities& caps);

// First item, depth-first in menu order (sub-items before the item itself),
// whose template matches data: equal kind (byte 0 without bit 7); a macro
// template matches at once, others also need equal repeat and event counts
// and equal events. Null when none matches.
const KeyFunctionItem* FindTemplate(const AssignmentData& data);

// Gives a caption to a slot image that the keyboard holds without one: the
// matching template's caption, or "Button off" when nothing matches. Returns
// true when the image was changed (its blockSum is then renewed).
bool RepairSlotImage(SlotImage& image);

// Element names of the keyboard picture's keys in key-list order (0..125);
// the index is also the index into the keyboard's key matrix map.
constexpr int kKeyListSize = 126;
extern const char* const kKeyList[kKeyListSize];
// Further elements of the picture that are not keys of the list.
extern const std::vector<const char*> kPictureExtraElements;
