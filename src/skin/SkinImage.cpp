#include "skin/SkinImage.h"

#include "skin/Skin.h"
#include "skin/SkinKeyboard.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace {

// Rows converted at a time (64 KiB): few enough that they are still in the processor's
// cache when the painter copies them.
constexpr int kStripPixels = 16384;

constexpr uint32_t kOpaque = 0xFF000000u;

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Four pixels per byte shuffle where the processor has one; returns how many
// were converted. Each load reads six pixels' bytes, all inside the row.
__attribute__((target("ssse3"))) int ConvertPixelsShuffled(const uint8_t* from, uint32_t* to, int count)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    int x = 0;
    for (; x + 6 <= count; x += 4, from += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_shuffle_epi8(bytes, order), opaque));
    }
    return x;
}

int ConvertPixelsFast(const uint8_t* from, uint32_t* to, int count)
{
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    return shuffle ? ConvertPixelsShuffled(from, to, count) : 0;
}
#else
int ConvertPixelsFast(const uint8_t*, uint32_t*, int) { return 0; }
#endif

// Blue-green-red pixels to 32-bit ones: four at a time from three words.
void ConvertRow(const uint8_t* from, uint32_t* to, int count)
{
    int x = ConvertPixelsFast(from, to, count);
    from += 3 * x;
    const auto word = [](const uint8_t* p) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    for (; x + 4 <= count; x += 4, from += 12) {
        const uint32_t w0 = word(from), w1 = word(from + 4), w2 = word(from + 8);
        to[x] = kOpaque | (w0 & 0xFFFFFF);
        to[x + 1] = kOpaque | w0 >> 24 | (w1 & 0xFFFF) << 8;
        to[x + 2] = kOpaque | w1 >> 16 | (w2 & 0xFF) << 16;
        to[x + 3] = kOpaque | w2 >> 8;
    }
    for (; x < count; ++x, from += 3)
        to[x] = kOpaque | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
}

// Rows converted ahead of the one whose memory is asked for.
constexpr int kPrefetchRows = 2;

// Asks for the cache lines of bytes to be fetched while other work goes on.
void PrefetchBytes(const uint8_t* bytes, size_t count)
{
    for (size_t at = 0; at < count; at += 64)
        __builtin_prefetch(bytes + at, 1);
    __builtin_prefetch(bytes + count - 1, 1);
}

// Draws the rectangle r of a blue-green-red picture at the same place. The
// painter draws 32-bit pixels by copying rows, but converts three-byte ones
// through its slow generic path, so the rows are converted here first.
void DrawPictureRect(QPainter& painter, const QImage& picture, const QRect& r)
{
    if (picture.format() != QImage::Format_BGR888) {
        painter.drawImage(r, picture, r);
        return;
    }
    static std::vector<uint32_t> strip;
    const int width = r.width();
    // Scaled to the screen, pieces could meet on rounded rows: one piece then.
    const bool scaled = painter.device()->devicePixelRatio() != 1;
    const int rows = scaled ? r.height() : std::clamp(kStripPixels / std::max(1, width), 1, r.height());
    if (strip.size() < size_t(width) * size_t(rows))
        strip.resize(size_t(width) * size_t(rows));
    // Within a rectangle clip the painter copies rows; within the paint
    // event's many-rectangle region it clips every row on its own.
    painter.setClipRect(r);
    for (int top = r.top(); top <= r.bottom(); top += rows) {
        const int count = std::min(rows, r.bottom() + 1 - top);
        for (int y = 0; y < count; ++y)
            ConvertRow(picture.constScanLine(top + y) + size_t(r.left()) * 3,
                       strip.data() + size_t(y) * size_t(width), width);
        const QImage converted(reinterpret_cast<const uchar*>(strip.data()), width, count, width * 4,
                               QImage::Format_RGB32);
        painter.drawImage(QPoint(r.left(), top), converted);
    }
}

// The part of region inside bounds; the region itself when it lies inside, as
// it nearly always does (a region operation allocates every time).
QRegion Within(const QRegion& region, const QRect& bounds)
{
    return bounds.contains(region.boundingRect()) ? region : region.intersected(bounds);
}

// The 32-bit picture at whole pixels (a window's backing store) that rows can
// be converted straight into; null for any other paint device.
QImage* DirectTarget(QPaintDevice* device)
{
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    const bool wholePixels = image->devicePixelRatio() == 1;
    return wholePixels && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                           format == QImage::Format_ARGB32_Premultiplied)
        ? image
        : nullptr;
}

// Converts area of target, which lies inside it, from the blue-green-red
// picture whose pixel (0, 0) is at origin there.
void ConvertInto(QImage& target, QPoint origin, const QImage& picture, const QRegion& area)
{
    uint8_t* bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    for (const QRect& r : area) {
        const QPoint from = r.topLeft() - origin;
        const auto sourceRow = [&](int y) { return picture.constScanLine(from.y() + y) + size_t(from.x()) * 3; };
        const auto targetRow = [&](int y) { return bits + (r.top() + y) * bytesPerLine + r.left() * 4; };
        for (int y = 0; y < r.height(); ++y) {
            // Each row starts a memory stream the processor does not see coming.
            if (y + kPrefetchRows < r.height())
                PrefetchBytes(targetRow(y + kPrefetchRows), size_t(r.width()) * 4);
            ConvertRow(sourceRow(y), reinterpret_cast<uint32_t*>(targetRow(y)), r.width());
        }
    }
}

// Draws area of a blue-green-red picture when the paint event's target is a
// direct target, with the control's pixel (0, 0) at origin there. Returns
// false, drawing nothing, for any other target.
bool DrawPictureDirect(QPaintDevice* device, QPoint origin, const QImage& picture, const QRegion& area)
{
    QImage* image = DirectTarget(device);
    if (!image || picture.format() != QImage::Format_BGR888)
        return false;
    // A painter on the target rather than on the control sets up the paint
    // event's clip without taking on the control's font and colours, which
    // costs more than converting a frame of the live picture.
    QPainter painter(image);
    QPaintEngine* engine = painter.paintEngine();
    const QRegion clip = engine && engine->type() == QPaintEngine::Raster ? engine->systemClip() : QRegion();
    if (clip.isEmpty())
        return false; // not a widget's paint event
    ConvertInto(*image, origin, picture, Within(area.translated(origin), image->rect()).intersected(clip));
    return true;
}

// The control's own rectangle in its window, cut to the widgets it lies in.
QRect VisibleRectInWindow(const QWidget* control)
{
    QRect visible = control->rect();
    for (const QWidget* w = control; !w->isWindow(); w = w->parentWidget()) {
        visible.translate(w->pos());
        visible &= w->parentWidget()->rect();
    }
    return visible;
}

bool IsDrawnWidget(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && !widget->isWindow() && !widget->isHidden();
}

// Whether another widget of the window may draw over the control: one of its
// own children, or a later sibling of it or of a widget it lies in.
bool MayBeDrawnOver(const QWidget* control)
{
    if (std::any_of(control->children().begin(), control->children().end(), IsDrawnWidget))
        return true;
    for (const QWidget* w = control; !w->isWindow(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i)
            if (IsDrawnWidget(siblings[i]) && static_cast<const QWidget*>(siblings[i])->geometry().intersects(w->geometry()))
                return true;
    }
    return false;
}

void DrawBand(QPainter& painter, const QRect& band)
{
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(band);
}

constexpr int kRingWidth = 2;

void DrawRing(QPainter& painter, const QRect& ring, const QColor& colour)
{
    painter.setPen(QPen(colour, kRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(ring).adjusted(kRingWidth / 2.0, kRingWidth / 2.0, -kRingWidth / 2.0, -kRingWidth / 2.0));
}

// The X server has long read a frame shown this many milliseconds ago.
constexpr int kServerReadMs = 10;

// Whether the window system reads shown pixels straight from the backing
// store's memory, which it shares with the X server: a local X server (the
// shared memory of a remote one is out of reach) that Qt was not told to use
// without it.
bool ServerReadsSharedMemory()
{
    static const bool shared = [] {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
            return false;
        const QByteArray display = qgetenv("DISPLAY");
        return display.startsWith(':') || display.startsWith("unix:");
    }();
    return shared;
}

// A gap narrower than this between two changed rectangles of one band is
// painted along with them: the painter's cost per rectangle is higher.
constexpr int kJoinGap = 24;

// The changed area with the rectangles of each band joined across narrow gaps.
QRegion Joined(const QRegion& area)
{
    std::vector<QRect> joined;
    joined.reserve(size_t(area.rectCount()));
    for (const QRect& r : area) {
        if (!joined.empty()) {
            QRect& last = joined.back();
            if (last.top() == r.top() && last.bottom() == r.bottom() && r.left() - last.right() <= kJoinGap) {
                last.setRight(r.right());
                continue;
            }
        }
        joined.push_back(r);
    }
    QRegion region;
    region.setRects(joined.data(), int(joined.size()));
    return region;
}

} // namespace

TSkinImage::TSkinImage(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallSkinKeyboard();
}

void TSkinImage::assignPicture(const Bitmap24& bitmap)
{
    source_ = &bitmap;
    ownCopy_ = QImage();
    band_ = QRect();
    const QSize size(bitmap.width(), bitmap.height());
    if (this->size() != size)
        resize(size);
    update();
}

void TSkinImage::showChanges(const Bitmap24& bitmap, const QRegion& area, bool now)
{
    // Another bitmap, or a band to clear: the whole picture changes.
    if (source_ != &bitmap || band_.isValid() || size() != QSize(bitmap.width(), bitmap.height())) {
        assignPicture(bitmap);
        return;
    }
    const QRegion shown = Joined(Within(area, rect()));
    if (!now)
        update(shown);
    else if (!showStraight(shown))
        repaint(shown);
}

bool TSkinImage::showStraight(const QRegion& area)
{
    QWidget* top = window();
    QWindow* window = top->windowHandle();
    QBackingStore* store = top->backingStore();
    const QImage picture = shownImage();
    if (band_.isValid() || area.intersects(ring_) || !isVisible() || !updatesEnabled() || !window ||
        !window->isExposed() || !store || store->window() != window || window->surfaceType() != QSurface::RasterSurface ||
        picture.format() != QImage::Format_BGR888 || MayBeDrawnOver(this) || masks_.cutInto(this))
        return false;
    const QPoint origin = mapTo(top, QPoint());
    const QRegion shown = Within(area.translated(origin), VisibleRectInWindow(this));
    if (shown.isEmpty())
        return true;
    // Preparing a paint waits for the X server to finish reading what was
    // last shown from the shared memory: a round trip that wakes the process
    // twice more per frame. A frame a tick after the last one needs no wait.
    const bool wait = !ServerReadsSharedMemory() || (lastStraight_.isValid() && !lastStraight_.hasExpired(kServerReadMs));
    if (wait)
        store->beginPaint(shown);
    QImage* target = DirectTarget(store->paintDevice());
    // A backing store not yet grown with its window is left to a paint event.
    const bool fits = target && target->rect().contains(shown.boundingRect());
    if (fits)
        ConvertInto(*target, origin, picture, shown);
    if (wait)
        store->endPaint();
    if (!fits)
        return false;
    store->flush(shown, window);
    lastStraight_.start();
    ++timesShown_;
    return true;
}

bool TSkinImage::MaskCheck::cutInto(const QWidget* control)
{
    // Gathered into a kept vector: a live picture asks twenty times a second.
    std::vector<Level>& now = gathered_;
    now.clear();
    QRect inWidget = control->rect();
    for (const QWidget* w = control;; w = w->parentWidget()) {
        if (QRegion mask = w->mask(); !mask.isEmpty())
            now.push_back({std::move(mask), inWidget});
        if (w->isWindow())
            break;
        inWidget.translate(w->pos());
    }
    // A widget's mask is shared, not copied, until it is set again: the same
    // rectangles at the same place mean the same masks.
    const auto same = [](const Level& a, const Level& b) {
        return a.mask.begin() == b.mask.begin() && a.mask.rectCount() == b.mask.rectCount() && a.control == b.control;
    };
    if (!std::equal(now.begin(), now.end(), levels_.begin(), levels_.end(), same)) {
        cuts_ = std::any_of(now.begin(), now.end(), [](const Level& level) {
            return !QRegion(level.control).subtracted(level.mask).isEmpty();
        });
        levels_.swap(now);
    }
    return cuts_;
}

void TSkinImage::releasePicture()
{
    if (!source_)
        return;
    ownCopy_ = source_->wrap().copy();
    source_ = nullptr;
}

void TSkinImage::showSelection(const QRect& band)
{
    band_ = band;
    update();
}

void TSkinImage::showFocusRing(const QRect& ring, const QColor& colour)
{
    if (ring == ring_ && colour == ringColour_)
        return;
    update(ring_);
    ring_ = ring.intersected(rect());
    ringColour_ = colour;
    update(ring_);
}

QImage TSkinImage::shownImage() const { return source_ ? source_->wrap() : ownCopy_; }

QImage TSkinImage::renderedPicture() const
{
    QImage picture = shownImage().copy();
    if (!picture.isNull() && (band_.isValid() || ring_.isValid())) {
        QPainter painter(&picture);
        if (band_.isValid())
            DrawBand(painter, band_);
        if (ring_.isValid())
            DrawRing(painter, ring_, ringColour_);
    }
    return picture;
}

void TSkinImage::paintEvent(QPaintEvent* event)
{
    ++timesShown_;
    const QImage picture = shownImage();
    const QRegion area = picture.isNull() ? QRegion() : Within(event->region(), picture.rect());
    if (!band_.isValid() && !area.intersects(ring_)) {
        // Where the window system has this paint event go, and where this control lies there.
        QPoint redirection;
        QPaintDevice* target = sharedPainter() ? nullptr : redirected(&redirection);
        if (DrawPictureDirect(target, -redirection, picture, area))
            return;
    }
    QPainter painter(this);
    for (const QRect& r : area)
        DrawPictureRect(painter, picture, r);
    painter.setClipping(false); // back to the paint event's region
    if (band_.isValid())
        DrawBand(painter, band_);
    if (ring_.isValid() && area.intersects(ring_))
        DrawRing(painter, ring_, ringColour_);
}

void TSkinImage::routeMouse(QMouseEvent* event)
{
    if (!page_)
        return;
    // The logical left button as the window system reports it now.
    const bool down = event->buttons() & Qt::LeftButton;
    QWidget* window = page_->form ? page_->form->window() : this->window();
    // The window system may activate a window only after the press that
    // activates it has been delivered (click to focus). A button event this
    // control receives is a click on the window, so it counts as in front, as
    // it would once the activation has arrived; hovering still needs the focus.
    const bool buttonEvent = event->type() != QEvent::MouseMove || event->buttons() != Qt::NoButton;
    const bool foreground = window && (window->isActiveWindow() || buttonEvent);
    if (window && !window->isActiveWindow() && event->type() == QEvent::MouseButtonPress)
        window->activateWindow();
    const QPoint pos = event->position().toPoint();
    page_->eventScreenPos = event->globalPosition().toPoint();
    // A press this control receives follows a release, even one the page has
    // not seen as a mouse update: it is never the stale "down" the page
    // swallows after an event on release (a quick second click would be lost).
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        page_->swallowNextDown = false;
    MouseUpdate(page_, pos.x(), pos.y(), down, foreground);
    // The page may be gone once the event function returned; only touch it if
    // it is still attached.
    if (page_)
        page_->eventScreenPos.reset();
}

void TSkinImage::mousePressEvent(QMouseEvent* event) { routeMouse(event); }
void TSkinImage::mouseMoveEvent(QMouseEvent* event) { routeMouse(event); }
void TSkinImage::mouseReleaseEvent(QMouseEvent* event) { routeMouse(event); }
void TSkinImage::mouseDoubleClickEvent(QMouseEvent* event) { routeMouse(event); }
