/*
 * Turns text values of a skin description into numbers and places elements on a page.
 * ParseButtonPos splits a line into name, flags and up to eight integers; ComputeButtonGeometry
 * combines them with the page offset and size into the element and caption rectangles. Both
 * parsers move one read position through the string with ScanInt, so fields have to be read in
 * order.
 */
#include "skin/SkinFile.h"

#include <algorithm>
#include <climits>

TRect TRect::intersected(const TRect& o) const
{
    // Rectangles that do not overlap would give inverted edges; they become the all-zero
    // rectangle, so empty results compare equal.
    TRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    if (r.isEmpty())
        return {};
    return r;
}

namespace {

constexpr int kCoordinateLimit = 1 << 24;

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

// "%d": leading white space, an optional sign, at least one digit. Saturates
// instead of overflowing.
bool ScanInt(const QString& s, qsizetype& i, int& out)
{
    // Works on a copy of the position: on failure i and out stay as they were, and the caller's
    // default survives.
    qsizetype p = i;
    while (p < s.size() && IsSpace(s[p]))
        ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == u'-' || s[p] == u'+'))
        negative = s[p++] == u'-';
    if (p >= s.size() || !IsDigit(s[p]))
        return false;
    long long v = 0;
    while (p < s.size() && IsDigit(s[p])) {
        // The cap is one above INT_MAX so that -2147483648 can still be reached by negation, and
        // it keeps the next multiplication by 10 within long long.
        v = std::min<long long>(v * 10 + (s[p].unicode() - u'0'), (long long)INT_MAX + 1);
        ++p;
    }
    v = negative ? -v : v;
    out = int(std::clamp<long long>(v, INT_MIN, INT_MAX));
    i = p;
    return true;
}

} // namespace

std::optional<ButtonPos> ParseButtonPos(const QString& value)
{
    ButtonPos pos;
    qsizetype i = 0;
    // %[^,]
    while (i < value.size() && value[i] != u',')
        ++i;
    if (i == 0 || i > BUTTONPOS_FIELD_MAX || i >= value.size())
        return std::nullopt;
    pos.name = value.left(i);
    ++i; // the comma
    // %[^0-9]: at least one character, else the numbers are not read.
    const qsizetype flagsStart = i;
    while (i < value.size() && !IsDigit(value[i]))
        ++i;
    if (i == flagsStart || i - flagsStart > BUTTONPOS_FIELD_MAX)
        return std::nullopt;
    pos.flags = value.mid(flagsStart, i - flagsStart);
    // "OK,ONCE,10,20,30,40" gives the flags "ONCE,": the field runs up to the first digit and so
    // includes the comma before x.
    pos.once = pos.flags.contains(QStringLiteral("ONCE,"));

    int* fields[] = {&pos.x, &pos.y, &pos.w, &pos.h, &pos.a, &pos.b, &pos.c, &pos.d};
    for (size_t f = 0; f < std::size(fields); ++f) {
        // A missing comma or number ends the reading; later fields keep the defaults by which
        // ComputeButtonGeometry tells that they were not given.
        if (f > 0) {
            if (i >= value.size() || value[i] != u',')
                break;
            ++i;
        }
        if (!ScanInt(value, i, *fields[f]))
            break;
        // Far beyond any page, and small enough that rectangle sums never overflow.
        *fields[f] = std::clamp(*fields[f], -kCoordinateLimit, kCoordinateLimit);
    }
    if (pos.w <= 0 || pos.h <= 0)
        return std::nullopt;
    return pos;
}

ButtonGeometry ComputeButtonGeometry(const ButtonPos& pos, int offsetX, int offsetY, int pageWidth, int pageHeight)
{
    ButtonGeometry g;
    TRect& r = g.elementRect;
    r = {pos.x + offsetX, pos.y + offsetY, pos.x + pos.w + offsetX, pos.y + pos.h + offsetY};
    if (r.right >= pageWidth)
        r.right = pageWidth - 1;
    if (r.bottom >= pageHeight)
        r.bottom = pageHeight - 1;
    g.textRect = r;

    const bool aGiven = pos.a != SLANT_NOT_GIVEN;
    // A c or d of 0 or more turns a and b from slants into the corner of the caption rectangle.
    // Each direction is then checked on its own and keeps the element's edges when it does not
    // fit.
    const bool innerGiven = pos.c >= 0 || pos.d >= 0;
    if (aGiven && !innerGiven) {
        g.slantLeft = pos.a;
        g.slantRight = pos.b != SLANT_NOT_GIVEN ? pos.b : pos.a;
        // With a = 12 and b = -8 a caption span of 100..200 shrinks to 112..192.
        if (g.slantLeft > 0)
            g.textRect.left += g.slantLeft;
        if (g.slantRight < 0)
            g.textRect.right += g.slantRight;
    } else if (innerGiven) {
        // The inner caption rectangle is in page pixels, without the offset.
        if (pos.c > 0 && pos.a >= r.left && pos.a + pos.c <= r.right) {
            g.textRect.left = pos.a;
            g.textRect.right = pos.a + pos.c;
        }
        if (pos.d > 0 && pos.b >= r.top && pos.b + pos.d <= r.bottom) {
            g.textRect.top = pos.b;
            g.textRect.bottom = pos.b + pos.d;
        }
    }
    return g;
}

std::optional<uint32_t> ParseTransparentColor(const QString& value)
{
    int rgb[3];
    qsizetype i = 0;
    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            if (i >= value.size() || value[i] != u',')
                return std::nullopt;
            ++i;
        }
        if (!ScanInt(value, i, rgb[n]) || rgb[n] < 0 || rgb[n] > 255)
            return std::nullopt;
    }
    // "255,128,0" gives 0x000080FF: red lies in the lowest byte.
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
}
