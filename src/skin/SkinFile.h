#pragma once
// The skin description file format: the BUTTONPOS line pattern, the
// TransparentColor value, and how an element's rectangles follow from a line.
#include <QString>
#include <cstdint>
#include <optional>

// A rectangle as the skin code measures it: right and bottom exclusive.
struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    TRect translated(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    TRect intersected(const TRect& o) const;
    bool operator==(const TRect&) const = default;
};

// Fields a and b not given.
constexpr int SLANT_NOT_GIVEN = -32768;
// Longest name and flags field a line may carry.
constexpr int BUTTONPOS_FIELD_MAX = 259;

// One BUTTONPOS value, read as "%[^,],%[^0-9]%d,%d,%d,%d,%d,%d,%d,%d".
struct ButtonPos {
    QString name;
    QString flags;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int a = SLANT_NOT_GIVEN;
    int b = SLANT_NOT_GIVEN;
    int c = -1;
    int d = -1;
    bool once = false; // the flags hold "ONCE,"
};

// Parses a value the way the pattern reads it. Nothing when the line makes no
// element (no name, no flags field, a size of 0 or less, a field too long).
std::optional<ButtonPos> ParseButtonPos(const QString& value);

// Where an element lies on its page.
struct ButtonGeometry {
    TRect elementRect;
    TRect textRect;
    int slantLeft = 0;
    int slantRight = 0;
};

// Rectangle moved by the page offset and cut to the page picture; caption
// rectangle and slants from fields a to d.
ButtonGeometry ComputeButtonGeometry(const ButtonPos& pos, int offsetX, int offsetY, int pageWidth, int pageHeight);

// "r,g,b" with each number 0..255 read as "%d,%d,%d" -> 0x00BBGGRR; nothing
// when empty, malformed or out of range.
std::optional<uint32_t> ParseTransparentColor(const QString& value);
