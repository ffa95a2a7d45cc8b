#pragma once
// A page look: one of the page's full-size pictures (Normal, Over, Down,
// Disable, Hide, ColorMask). A look other than Normal and ColorMask reads
// from its file only the element areas it is drawn for, when an element first
// shows it, and keeps only those: the whole picture of the main page alone is
// megabytes, and most of it is never shown in that look.
#include "image/Bitmap24.h"
#include "image/BmpReader.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

// Loads a skin picture: ".jpg"/".jpeg" through the JPEG decoder, anything
// else as a Windows bitmap; cropped to the maximum size when that is above 0.
Bitmap24Ptr LoadSkinBitmap(const QString& path, int maxWidth = 0, int maxHeight = 0);

class TSkinLook {
public:
    enum class Keep {
        Whole,     // decoded once and kept whole
        UsedAreas, // the areas drawn from (the whole picture, while drawing, where an area cannot be read alone)
    };

    TSkinLook();
    TSkinLook(const TSkinLook&) = delete;
    TSkinLook& operator=(const TSkinLook&) = delete;

    // No file: the look stays empty. A crop above 0 limits the decoded size.
    void setSource(const QString& path, int maxWidth, int maxHeight, Keep keep);
    // A picture decoded by the caller, kept whole.
    void setBitmap(Bitmap24Ptr bitmap);

    // The whole picture, decoded now if needed; null when there is no such
    // look or it does not load. A UsedAreas look lets it go once the event
    // loop is idle again.
    Bitmap24* get() const;
    Bitmap24& operator*() const { return *get(); }
    Bitmap24* operator->() const { return get(); }
    // Whether the look has a picture, read or still to be read; reads nothing
    // (a look is asked this on every draw). A file that turns out unreadable
    // counts from then on as none.
    explicit operator bool() const { return whole_ || !missing_; }
    bool holdsWholePicture() const { return whole_ != nullptr; }
    // Changes whenever the look's pixels may have changed (a new source or overlay).
    uint64_t version() const { return version_; }

    // Copies the look's pixels of area to the same place in dest; keep is
    // the element area (containing area) whose pixels stay for later draws.
    bool copyArea(Bitmap24& dest, const QRect& area, const QRect& keep) const;
    // The same for the span [x0, x1) of row y.
    bool copySpan(Bitmap24& dest, int y, int x0, int x1, const QRect& keep) const;

    // A bitmap holding area and where its pixel (0, 0) lies on the page (null:
    // no picture); valid until the look is next asked.
    const Bitmap24* areaSource(const QRect& area, const QRect& keep, QPoint& origin) const;

    // Lays a picture file over an area of the look, at source in the picture,
    // now and whenever the look is read again (the latest per area). Returns
    // whether pixels changed now.
    bool overlay(const QRect& area, const QString& picturePath, QPoint source);

private:
    struct Overlay {
        QRect area;
        QString picturePath;
        QPoint source;
    };
    struct Tile {
        QRect area;
        Bitmap24Ptr pixels;
    };
    // Lays the overlay on pixels whose (0, 0) is origin on the page.
    static bool Apply(Bitmap24& pixels, const Overlay& overlay, QPoint origin = {});
    const Tile* readTile(const QRect& wanted) const;
    void keepArea(const QRect& area) const;
    void releaseWhenIdle() const;

    QString path_;
    uint64_t version_ = 0;
    int maxWidth_ = 0, maxHeight_ = 0;
    Keep keep_ = Keep::Whole;
    mutable bool missing_ = false; // the file did not load
    mutable Bitmap24Ptr whole_;
    mutable std::unique_ptr<BmpAreaFile> areaFile_; // open while a draw reads areas
    mutable std::vector<Tile> tiles_;
    mutable bool releaseScheduled_ = false;
    std::vector<Overlay> overlays_;
    std::shared_ptr<char> alive_; // guards the idle release against a destroyed look
};
