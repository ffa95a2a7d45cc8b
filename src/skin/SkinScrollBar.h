#pragma once
// Scroll bars drawn from one sprite picture ("ScrollBar.bmp"): a grid of
// 18 x 18 cells, 8 columns (up, down, vertical thumb, vertical track, left,
// right, horizontal thumb, horizontal track) by 3 rows (normal, hot,
// pressed). Any scroll area can take them; the mouse keeps working as the
// scroll bar's own (arrows repeat while held, the thumb snaps back when
// dragged too far away).
#include <QImage>
#include <QString>
#include <vector>

class QAbstractScrollArea;
class QScrollBar;

namespace skin_scroll {
constexpr int kCell = 18;
constexpr int kColumns = 8;
constexpr int kRows = 3;
constexpr int kMinWidth = kCell * kColumns;   // 144
constexpr int kMinHeight = kCell * kRows;     // 54
constexpr int kThumbSliceMin = 18;            // longer thumbs are drawn in three slices
constexpr int kThumbEnd = 4;

enum Cell { UpArrow = 0, DownArrow, VThumb, VTrack, LeftArrow, RightArrow, HThumb, HTrack };
enum State { Normal = 0, Hot = 1, Pressed = 2 };

// The sprite cell of a part and state.
QRect CellRect(int column, int row);
// Thumb drawing: source and destination pieces for a thumb of the given
// length along the bar (one stretched piece below kThumbSliceMin, else three).
struct Slice {
    int sourceStart, sourceLength, destStart, destLength;
};
std::vector<Slice> ThumbSlices(int length);
// Whether a picture can be the sprite (".bmp" and at least 144 x 54).
bool IsUsableSprite(const QString& path, const QImage& image);
} // namespace skin_scroll

// Remembers the sprite file; without one, skinDir + "ScrollBar.bmp" is used.
void SetScrollBarBitmap(const QString& path);
// The sprite as loaded (null when missing, not a ".bmp" file or too small).
const QImage& ScrollBarSprite();
// Skins both scroll bars of a scroll area; false (native bars kept) when the
// sprite is not usable. A second call for the same area does nothing.
bool SkinScrollBars(QAbstractScrollArea* area);
bool IsScrollBarSkinned(const QScrollBar* bar);
