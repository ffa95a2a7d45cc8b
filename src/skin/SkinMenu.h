#pragma once
// Pop-up menus in the skin's dark, translucent owner-drawn look: a dark panel
// mixed with a blur of what lies behind it, silver text, a half-transparent
// grey highlight with red text, bold white default items, check marks and
// sub-menu triangles drawn by hand. Sub-menus take the look when they open.
#include <QMenu>

class TSkin;

struct SkinMenuLook {
    uint32_t frame = 0x808080;          // outer border and separators, 0x00BBGGRR
    uint32_t background = 0x323232;
    uint32_t text = 0xC0C0C0;
    uint32_t highlightFill = 0x646464;
    uint32_t highlightFrame = 0x808080;
    uint32_t highlightText = 0x0000FF;  // red
    uint32_t defaultText = 0xFFFFFF;
    uint32_t disabledText = 0x808080;
    int highlightOpacity = 50;          // percent
    int backgroundOpacity = 87;         // percent
};

namespace skin_menu {
constexpr int kItemMinHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kTextLeft = 22;
constexpr int kTextRightGap = 12;
constexpr int kExtraWidth = 47;
constexpr int kFrameWidth = 3;
constexpr int kBlurRadius = 5;

// Percent (clamped to 0..100) as a weight out of 256.
int OpacityWeight(int percent);
// Each pixel becomes the mean of the pixels within radius in both
// directions, clipped at the edges.
QImage BoxBlur(const QImage& image, int radius);
// The panel picture: the background colour mixed with the blurred screen
// content behind the menu by the background opacity.
QImage PanelPicture(const QImage& behind, const SkinMenuLook& look);
} // namespace skin_menu

// The look every skinned menu uses; set once at start-up.
void SetSkinMenuLook(const SkinMenuLook& look);
const SkinMenuLook& CurrentSkinMenuLook();

// Gives any menu (and its sub-menus as they open) the skinned look.
void ApplySkinMenuLook(QMenu* menu);

class TSkinMenu : public QMenu {
public:
    explicit TSkinMenu(QWidget* parent = nullptr);
    // A sub-menu that is itself a TSkinMenu.
    TSkinMenu* addSkinMenu(const QString& title);
};

// A check mark on the items of a choice menu whose data is value, none on the others.
void MarkCurrentItem(QMenu* menu, qint64 value);

// Opens a menu under an element of a skin page (beside: to its right), at
// least as wide as the element, with the pop-up-showing flag set while it is
// open. The chosen action, or null.
QAction* PopupSkinMenuAtElement(QMenu* menu, TSkin* page, const QString& element, bool beside);
