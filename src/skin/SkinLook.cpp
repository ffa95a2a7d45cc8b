/*
 * Serves the pixels of one page picture on demand, from a whole decoded bitmap or from tiles read
 * out of the file. A copy goes through areaSource, which tries the whole picture if it is in
 * memory, then a kept tile, then a fresh read of the area, and last a full decode. Overlays are
 * recorded as well as painted, so pixels read again later come out the same. The reading methods
 * are const but fill mutable caches, and a zero timer drops the whole picture and the open file of
 * a UsedAreas look while its tiles stay.
 */
#include "skin/SkinLook.h"

#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <limits>

TSkinLook::TSkinLook() : alive_(std::make_shared<char>(0)) {}

void TSkinLook::setSource(const QString& path, int maxWidth, int maxHeight, Keep keep)
{
    path_ = QString(path).replace(u'\\', u'/');
    ++version_;
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
    keep_ = keep;
    // Checked now so that operator bool can answer without decoding anything.
    missing_ = path_.isEmpty() || !QFileInfo(path_).isFile();
    whole_.reset();
    areaFile_.reset();
    tiles_.clear();
    overlays_.clear();
}

void TSkinLook::setBitmap(Bitmap24Ptr bitmap)
{
    setSource({}, 0, 0, Keep::Whole);
    whole_ = std::move(bitmap);
    // Must follow setSource, which marks a look without a path as missing.
    missing_ = !whole_;
}

Bitmap24* TSkinLook::get() const
{
    if (whole_ || missing_)
        return whole_.get();
    whole_ = LoadSkinBitmap(path_, maxWidth_, maxHeight_);
    if (!whole_) {
        // Remembered, so a broken file is not decoded again on each draw; only a new source clears
        // it.
        missing_ = true;
        return nullptr;
    }
    // Laid in the order recorded, so the later one wins where two overlap.
    for (const Overlay& overlay : overlays_)
        Apply(*whole_, overlay);
    if (keep_ == Keep::UsedAreas)
        releaseWhenIdle();
    return whole_.get();
}

// A draw reads a look in many pieces in one go: the whole picture and the
// open file are kept for that, not for the life of the page.
void TSkinLook::releaseWhenIdle() const
{
    if (releaseScheduled_)
        return;
    releaseScheduled_ = true;
    QTimer::singleShot(0, [this, alive = std::weak_ptr<char>(alive_)] {
        // Tested before any member is touched, since the look may be gone when the timer fires.
        if (alive.expired())
            return;
        releaseScheduled_ = false;
        whole_.reset();
        areaFile_.reset();
    });
}

const Bitmap24* TSkinLook::areaSource(const QRect& area, const QRect& keep, QPoint& origin) const
{
    origin = QPoint(0, 0);
    if (whole_ || keep_ == Keep::Whole) {
        const Bitmap24* whole = get();
        // Saved as a tile now, because the whole picture will be released.
        if (whole && keep_ == Keep::UsedAreas)
            keepArea(keep.united(area));
        return whole;
    }
    // Only a single tile holding the entire area counts; tiles are not pieced together.
    const auto kept = std::find_if(tiles_.begin(), tiles_.end(), [&](const Tile& t) { return t.area.contains(area); });
    const Tile* tile = kept != tiles_.end() ? &*kept : readTile(keep.united(area));
    if (tile) {
        origin = tile->area.topLeft();
        return tile->pixels.get();
    }
    const Bitmap24* whole = get();
    if (whole)
        keepArea(keep.united(area));
    return whole;
}

// Only the rows and columns of the area are read: most of a look is never
// shown. Pictures other than plain BMP files are decoded whole, so their
// areas come from the whole picture.
const TSkinLook::Tile* TSkinLook::readTile(const QRect& wanted) const
{
    if (missing_)
        return nullptr;
    if (!areaFile_) {
        areaFile_ = std::make_unique<BmpAreaFile>(path_);
        releaseWhenIdle();
    }
    constexpr int kNoLimit = std::numeric_limits<int>::max() / 2;
    const QRect cropped(0, 0, maxWidth_ > 0 ? maxWidth_ : kNoLimit, maxHeight_ > 0 ? maxHeight_ : kNoLimit);
    BmpArea read = areaFile_->read(wanted.intersected(cropped));
    if (!read.pixels)
        return nullptr;
    for (const Overlay& overlay : overlays_)
        if (overlay.area.intersects(read.area))
            Apply(*read.pixels, overlay, read.area.topLeft());
    // Tiles inside the new one are redundant. The pointer returned below lasts only until tiles_
    // changes again.
    std::erase_if(tiles_, [&](const Tile& t) { return read.area.contains(t.area); });
    tiles_.push_back({read.area, std::move(read.pixels)});
    return &tiles_.back();
}

void TSkinLook::keepArea(const QRect& wanted) const
{
    // Needs whole_ to be loaded already; both callers make sure of it.
    const QRect area = wanted.intersected(whole_->rect());
    if (area.isEmpty())
        return;
    if (std::any_of(tiles_.begin(), tiles_.end(), [&](const Tile& t) { return t.area.contains(area); }))
        return;
    // Left unfilled because the copy covers every pixel, the area having been cut to the picture.
    Bitmap24Ptr pixels = NewBitmap24Unfilled(area.width(), area.height());
    if (!pixels)
        return;
    CopyBitmapRect(*pixels, pixels->rect(), *whole_, area.x(), area.y());
    std::erase_if(tiles_, [&](const Tile& t) { return area.contains(t.area); });
    tiles_.push_back({area, std::move(pixels)});
}

bool TSkinLook::copyArea(Bitmap24& dest, const QRect& area, const QRect& keep) const
{
    if (area.isEmpty())
        return false;
    QPoint origin;
    const Bitmap24* from = areaSource(area, keep, origin);
    if (!from)
        return false;
    CopyBitmapRect(dest, area, *from, area.x() - origin.x(), area.y() - origin.y());
    return true;
}

bool TSkinLook::copySpan(Bitmap24& dest, int y, int x0, int x1, const QRect& keep) const
{
    return copyArea(dest, QRect(x0, y, x1 - x0, 1), keep);
}

bool TSkinLook::overlay(const QRect& area, const QString& picturePath, QPoint source)
{
    if (missing_ && !whole_)
        return false;
    // A later picture for the same area hides the earlier one completely.
    std::erase_if(overlays_, [&](const Overlay& o) { return o.area == area; });
    ++version_;
    overlays_.push_back({area, picturePath, source});
    // Areas kept from before show the old picture: read them again when drawn.
    std::erase_if(tiles_, [&](const Tile& t) { return t.area.intersects(area); });
    // False when the whole picture is not in memory, although the overlay is recorded and appears
    // with the next read.
    return whole_ && Apply(*whole_, overlays_.back());
}

bool TSkinLook::Apply(Bitmap24& pixels, const Overlay& overlay, QPoint origin)
{
    const Bitmap24Ptr picture = LoadSkinBitmap(overlay.picturePath);
    if (!picture)
        return false;
    // Turns page coordinates into those of the bitmap: an overlay at x 100 lands at 20 in a tile
    // that starts at 80.
    CopyBitmapRect(pixels, overlay.area.translated(-origin), *picture, overlay.source.x(), overlay.source.y());
    return true;
}
