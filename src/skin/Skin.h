#pragma once
// Skin pages and their elements. Every window and device page is a TSkin read
// from a skin description file (sections SCREEN and BUTTONPOS); its elements
// (TSkinButton) follow the mouse, draw their looks and captions into the
// page's work bitmap and report clicks to the page's event function.
#include "skin/SkinAccessInfo.h"
#include "skin/SkinChangedArea.h"
#include "skin/SkinFile.h"
#include "skin/SkinLook.h"
#include "image/Bitmap24.h"

#include <QFont>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class TSkin;
class TSkinButton;
class TSkinImage;

// Called as (page, element) for element events and (page, null) when a
// rubber-band selection ends.
using TSkinEvent = std::function<void(TSkin*, TSkinButton*)>;

// Element kinds.
enum : uint8_t {
    KIND_PUSH = 0,
    KIND_TOGGLE = 1,
    KIND_SWATCH = 2,
    KIND_TINT = 3,
    KIND_SPIN = 4,
    KIND_SLIDER = 5,
    KIND_PROGRESS = 6,
    KIND_PICTURE = 7,
};

// Caption looks.
enum : int { LOOK_NORMAL = 0, LOOK_OVER = 1, LOOK_DOWN = 2, LOOK_DISABLED = 3 };

// Caption style bits.
enum : uint8_t { STYLE_BOLD = 1, STYLE_ITALIC = 2, STYLE_UNDERLINE = 4, STYLE_STRIKEOUT = 8 };

// Scroll-arrow pictures, in load order.
enum : int {
    ARROW_UP = 0, ARROW_UP_DIS, ARROW_DOWN, ARROW_DOWN_DIS,
    ARROW_LEFT, ARROW_LEFT_DIS, ARROW_RIGHT, ARROW_RIGHT_DIS, ARROW_COUNT
};

// A rectangle the mouse works on, with its state.
struct TSkinPart {
    TRect rect;
    uint8_t pressed = 0; // button went down here and the pointer is on it
    uint8_t hover = 0;   // pointer is on it
    uint8_t held = 0;    // button went down here and is not yet released
    uint8_t clicked = 0; // a click completed here and is not handled yet

    bool anyFlag() const { return pressed || hover || held || clicked; }
};

// A row span [x0, x1) of row y that a tint recolours.
struct TTintRun {
    int y, x0, x1;
};

// What a new colour changes of a tint element over an unchanged look: its
// tinted spans of the work bitmap, with the look's pixels under them packed in
// span order (a picture key changes colour many times a second; its pixels are
// then read from one small block, not from all over a page-sized picture).
struct TRetintPlan {
    struct Span {
        uint32_t offset; // of the span's first byte in the work bitmap
        uint16_t pixels;
        bool slack; // the work bitmap has 15 more bytes after the span
    };
    const TSkinLook* look = nullptr;
    uint64_t lookVersion = 0;
    TRect area;
    int workStride = 0, workHeight = 0;
    std::vector<Span> spans;
    std::vector<uint8_t> lookPixels; // followed by 15 bytes of slack
};

struct TCaptionLook {
    int size = 8; // points
    uint8_t style = 0;
    uint32_t colour = 0; // 0x00BBGGRR
};

class TSkinButton {
public:
    // What every redraw reads, together: a live picture redraws dozens of
    // keys twenty times a second, and each key's fields are then a cold
    // cache line or two rather than seven.
    QString caption;
    uint8_t kind = KIND_PUSH;
    uint8_t enabled = 1, visible = 1, on = 0;
    uint32_t colour = 0; // kinds beyond push button and toggle
    int tintAlpha = -1;
    uint8_t rainbow = 0, alwaysDraw = 0, once = 0, armed = 1, noHoverLook = 0, noOnLook = 0;
    TSkinPart main;
    TRect elementRect, linkedRect, textRect;
    int slantLeft = 0, slantRight = 0;
    TSkinButton* linked = nullptr;
    // The look this element was last drawn with (null: drawn otherwise), at its version then.
    const TSkinLook* drawnLook = nullptr;
    uint64_t drawnLookVersion = 0;
    std::unique_ptr<const TRetintPlan> retintPlan;

    TSkinPart* capturedPart = nullptr;
    QString hintText;
    uint8_t hintOn = 0;
    uint8_t hintUsesCaption = 0;
    int group = -1;
    QString name;
    uint32_t backColour = 0;
    int align = 0;
    uint8_t wordWrap = 0;
    std::array<TCaptionLook, 4> looks;
    uint8_t changed = 0;
    QString linkedName;
    uint8_t linkedAreaClicks = 0;
    uint8_t hitFollowsCaption = 0;
    uint8_t fullTextHint = 1;
    uint8_t truncated = 0;
    // Only marks where something else lies (a control, another page): the
    // pointer passes through it to whatever is under it.
    uint8_t passThrough = 0;
    std::array<QString, 4> imageFiles;

    // Kinds beyond push button and toggle.
    uint8_t recolourWhite = 0;
    int spinMin = -1, spinMax = -1, spinValue = -1;
    uint8_t showNumber = 1;
    TSkinPart valueBox, upPart, downPart;
    int sliderMin = -1, sliderMax = -1, sliderValue = -1;
    uint8_t sliderReversed = 0;
    uint8_t vertical = 0;
    uint8_t showThumbWhenInactive = 0;
    uint8_t hasThumb = 1;
    int arrowIndex = 0;
    QPoint position;
    TSkinPart thumb;
    TSkinPart track;
    TRect fillInset;
    int progressMin = 0, progressMax = 100;
    int threshold = 0;
    int progressValue = -1;
    uint8_t showPercent = 0;
    uint8_t progressReversed = 0;
    TRect sourceRect;
    QString picturePath;
    TElementAccess access;

    // Enabled, and for a once element not running its event.
    bool isActive() const { return enabled && (!once || armed); }
    bool isSlanted() const { return slantLeft != 0 || slantRight != 0; }
};

class TSkin {
public:
    TSkin();
    ~TSkin(); // what DestroySkin does
    TSkin(const TSkin&) = delete;
    TSkin& operator=(const TSkin&) = delete;

    TSkinLook normalBitmap, overBitmap, downBitmap, disableBitmap, hideBitmap, colorMaskBitmap;
    TSkinEvent onClick;
    // Shared by every page of the skin folder (decoded once).
    std::array<std::shared_ptr<const Bitmap24>, ARROW_COUNT> arrowBitmaps;
    std::array<uint32_t, ARROW_COUNT> arrowKeyColors{};
    QTimer leaveTimer; // the mouse-leave timer; active while it runs
    QPointer<QWidget> form;
    QPointer<TSkinImage> image;
    bool imageGiven = false;
    std::vector<std::unique_ptr<TSkinButton>> buttons;
    TSkinButton* capturedButton = nullptr;
    QPoint dragOrigin;
    bool dragging = false;
    bool dirty = false;
    TSkinChangedArea changedArea; // of the work bitmap since the last flush
    bool selectionMode = false;
    bool selectionEnabled = false;
    bool windowDrag = true;
    bool swallowNextDown = false;
    QString maskPath;
    Bitmap24Ptr workBitmap;
    QFont workFont; // the work canvas's font
    // The pixel runs a tint recolours in an area, where the colour mask
    // decides (it never changes): found once per area, not on every redraw.
    using TintRun = TTintRun;
    std::map<std::array<int, 4>, std::vector<TintRun>> tintRuns;

    // Screen position of the mouse event being handled; the live cursor
    // position is read when no event is being handled.
    std::optional<QPoint> eventScreenPos;
    // Pointer position in image pixels at the last mouse update.
    QPoint mousePos;
    // Colour that is see-through in the form, and the page area left opaque by it.
    std::optional<uint32_t> transparentColour;
    // Expires when the page is destroyed, so code that called out to an
    // event function can tell whether its page still exists.
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
    TPageAccess access;
};

using TSkinPtr = std::unique_ptr<TSkin>;

// Page creation: folder ends with a slash, file is relative to it. Null when
// the description file is missing or its Normal picture does not load.
TSkinPtr CreateSkin(const QString& folder, const QString& file, QWidget* form, TSkinImage* image, TSkinEvent onClick,
                    int left, int top, int maxWidth, int maxHeight);
TSkinPtr CreateSkin(const QString& folder, const QString& file, QWidget* form, TSkinEvent onClick, int left, int top,
                    int maxWidth, int maxHeight);
void DestroySkin(TSkinPtr& page);

// Centres (or places) the form over area in screen pixels, keeps it on the
// primary screen and sets its region from the page's mask. Returns whether a
// region was set.
bool PlaceWindow(TSkin* page, const QRect& area, bool centre, uint32_t maskKeyColour);
void SetSkinFont(TSkin* page, const QString& fontName, int charset, bool refresh);
void RefreshButtons(TSkin* page, const QString& name, bool remeasure);
void FlushImage(TSkin* page, bool force);
// Shows what was drawn at once rather than at the next paint: a live picture's
// frame then costs no extra turn of the event loop.
void FlushImageNow(TSkin* page);
TSkinButton* FindButton(TSkin* page, const QString& name);
void BringImageToFront(TSkin* page);
int IndexOfName(const QString& name, const QString* names, int count);
int IndexOfName(const QString& name, const QStringList& names);

// Font family every new page's canvas starts with (the interface font).
void SetDefaultSkinFontName(const QString& name);

// The picture file decoded as it is (BMP or JPEG by its name); null when it
// cannot be read. Safe on any thread.
Bitmap24Ptr DecodeSkinPicture(const QString& path);
// The screen pictures a page file names that its page decodes whole; the
// scroll arrows every page of a skin folder shares.
QStringList SkinPagePictures(const QString& folder, const QString& file);
QStringList ScrollArrowPictures(const QString& folder);
// The window region of a mask file (empty region when it cannot be read).
QRegion MaskRegion(const QString& maskPath, uint32_t keyColour);

// ---- Elements: looks, captions and mouse ----

void SetButtonText(TSkin* page, const QString& name, const QString& text);
// How an element's caption looks and where it sits.
struct TTextStyle {
    int align = 0;                       // -1 left, 0 centred, 1 right
    std::array<TCaptionLook, 4> looks{}; // normal, over, down, disabled; NO_COLOUR keeps a colour
    bool disabled = false;               // the element takes no clicks (a plain label)
    bool wordWrap = false;
    bool hitFollowsCaption = false;      // the mouse hits the caption's rectangle, not the element's
    TRect textRect{};                    // empty: the element keeps its own
};
// One size, style and colour for all four looks.
std::array<TCaptionLook, 4> UniformLooks(int size, uint8_t style, uint32_t colour);
// One size and style; a colour for each look.
std::array<TCaptionLook, 4> StateLooks(int size, uint8_t style, uint32_t normal, uint32_t over, uint32_t down,
                                       uint32_t disabled);
// A fixed caption (a label): it takes no clicks and the mouse hits its text.
TTextStyle LabelStyle(int size, uint8_t style, uint32_t colour, int align = -1, bool wordWrap = false);
// The centred title of a dialog page.
TTextStyle TitleStyle();
// The caption of a dialog's push button (OK, Cancel, Apply ...).
TTextStyle DialogButtonStyle();
void SetButtonTextStyle(TSkin* page, TSkinButton* button, const QString& text, const TTextStyle& style);
void SetButtonTextStyle(TSkin* page, const QString& name, const QString& text, const TTextStyle& style);
void SetButtonTextColour(TSkin* page, const QString& name, uint32_t colour, bool redraw);
void SetButtonBackColour(TSkin* page, const QString& name, uint32_t colour, bool redraw);
void SetButtonHint(TSkin* page, const QString& name, const QString& text, bool show, bool useCaption);
void SetButtonEnabled(TSkin* page, const QString& name, bool enabled);
void SetButtonEnabled(TSkin* page, const QStringList& names, bool enabled);
bool IsButtonEnabled(TSkin* page, const QString& name);
void SetButtonVisible(TSkin* page, const QString& name, bool visible);
void SetButtonVisible(TSkin* page, const QStringList& names, bool visible);
void SetButtonAlwaysDraw(TSkin* page, const QString& name, bool alwaysDraw);
// The element only marks a place: it takes no pointer and never changes its look by it.
void SetButtonPassThrough(TSkin* page, const QString& name, bool passThrough);
void SetButtonPassThrough(TSkin* page, const QStringList& names, bool passThrough);
void MakeToggle(TSkin* page, const QString& name, int group, bool noHoverLook);
void MakeToggle(TSkin* page, const QStringList& names, int group);
void SetButtonOn(TSkin* page, const QString& name, bool on);
void SetButtonOn(TSkin* page, const QStringList& names, bool on);
bool IsButtonOn(TSkin* page, const QString& name);
// How an element's linked partner (a second area of the same element) behaves.
struct TLinkOptions {
    bool partnerVisible = false;    // the partner keeps drawing its own looks
    bool partnerAreaClicks = false; // a press on the partner's area presses the element
    bool partnerNoOnLook = false;   // the partner never shows the "on" look
};
void LinkButtons(TSkin* page, const QString& name, const QString& partner, const TLinkOptions& options);
void SetButtonImages(TSkin* page, const QString& name, const QString& folder, const QString& normalFile,
                     const QString& overFile, const QString& downFile, const QString& disabledFile, bool sameLayout);
void ClickButton(TSkin* page, const QString& name);
bool IsButtonHot(TSkin* page, const QString& name);
void ResetMouse(TSkin* page);
void MouseUpdate(TSkin* page, int x, int y, bool down, bool foreground);
// The element the pointer at (x, y) belongs to: elements lie on top of those
// before them, and the topmost one that can be pressed there takes it (else
// the topmost inactive one whose cut caption shows a hint). Null when none.
TSkinButton* PointerOwner(const TSkin* page, int x, int y);

// Drawing, used by the page and the kinds.
void DrawButton(TSkin* page, TSkinButton* button);
// Whether (x, y) hits the part; slanted elements hit their parallelogram.
bool HitTest(const TSkinButton* button, const TSkinPart& part, int x, int y);
// The look an element shows for a part.
const TSkinLook* LookBitmap(const TSkin* page, const TSkinButton* button, const TSkinPart& part);
int CaptionLookIndex(const TSkinButton* button);
