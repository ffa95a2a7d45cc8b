/*
 * Draws scroll bars from a grid of sprite cells and handles their hit testing and the repeat while
 * a part is held. SkinScrollBars() checks the sprite, then gives both bars of an area one shared
 * style and a repeat filter each. The style takes painting, part rectangles and hit tests from the
 * same LayoutBar() result, so what is painted and what reacts agree. The sprite is loaded on first
 * request and kept until SetScrollBarBitmap() resets it.
 */
#include "skin/SkinScrollBar.h"

#include "skin/Skin.h"
#include "util/ProcessState.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <algorithm>

namespace {
const char* const kSkinnedProperty = "skinScrollBar";
constexpr int kDragDistance = 30;
constexpr int kThumbMinLength = 8;

// loaded means that loading was tried, not that it worked: loaded with a null image stands for an
// unusable sprite.
struct SpriteState {
    QString path;
    QImage image;
    bool loaded = false;
};

SpriteState& Sprite()
{
    static SpriteState state;
    return state;
}

// before, thumb and after together fill the track; before and after are the parts that page when
// pressed.
struct BarLayout {
    QRect first, second, track, thumb, before, after;
};

// Arrows are squares at both ends; the thumb is as long as the page is to
// the whole range, placed by the position.
BarLayout LayoutBar(const QStyleOptionSlider& bar)
{
    // Example: a vertical bar 18 wide and 200 long, range 0 to 100, page step 25, position 50. The
    // arrows take 18 each and leave a track of 164; the thumb is 164 * 25 / 125 = 32 long and
    // starts (164 - 32) * 50 / 100 = 66 into the track, which leaves 66 after it.
    BarLayout out;
    const QRect r = bar.rect;
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    const int thickness = horizontal ? r.height() : r.width();
    // On a very short bar the arrows shrink to half its length each so they don't overlap: length
    // 30 and thickness 18 give two arrows of 15 and no track.
    const int arrow = std::min(thickness, length / 2);
    const int trackLength = std::max(0, length - 2 * arrow);
    const int span = bar.maximum - bar.minimum;
    // With an empty range there is nothing to scroll, so the thumb keeps these values and fills
    // the track.
    int thumbLength = trackLength, thumbStart = 0;
    if (span > 0 && trackLength > 0) {
        // The products are formed in 64 bits because a large range would overflow int. The lower
        // bound is cut to the track length, as std::clamp requires it not to exceed the upper one.
        thumbLength = std::clamp(int(qint64(trackLength) * bar.pageStep / (span + std::max(1, bar.pageStep))),
                                 std::min(kThumbMinLength, trackLength), trackLength);
        thumbStart = int(qint64(trackLength - thumbLength) * (bar.sliderPosition - bar.minimum) / span);
    }
    const auto along = [&](int start, int size) {
        return horizontal ? QRect(r.left() + start, r.top(), size, thickness)
                          : QRect(r.left(), r.top() + start, thickness, size);
    };
    out.first = along(0, arrow);
    out.second = along(length - arrow, arrow);
    out.track = along(arrow, trackLength);
    out.thumb = along(arrow + thumbStart, thumbLength);
    out.before = along(arrow, thumbStart);
    out.after = along(arrow + thumbStart + thumbLength, trackLength - thumbStart - thumbLength);
    return out;
}

// Only scroll bars are handled here; other controls, metrics and options of another type go on to
// the base style.
class TSkinScrollStyle : public QProxyStyle {
public:
    TSkinScrollStyle() : QProxyStyle(nullptr) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ScrollBarExtent: return skin_scroll::kCell;
        case PM_ScrollBarSliderMin: return kThumbMinLength;
        // The bar puts the thumb back where the drag began once the pointer is farther away than
        // this.
        case PM_MaximumDragDistance: return kDragDistance;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const BarLayout l = LayoutBar(*bar);
        switch (sub) {
        case SC_ScrollBarSubLine: return l.first;
        case SC_ScrollBarAddLine: return l.second;
        case SC_ScrollBarSubPage: return l.before;
        case SC_ScrollBarAddPage: return l.after;
        case SC_ScrollBarSlider: return l.thumb;
        case SC_ScrollBarGroove: return l.track;
        default: return {};
        }
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
        if (!bar->rect.contains(pos))
            return SC_None;
        const BarLayout l = LayoutBar(*bar);
        if (l.first.contains(pos))
            return SC_ScrollBarSubLine;
        if (l.second.contains(pos))
            return SC_ScrollBarAddLine;
        if (l.before.contains(pos))
            return SC_ScrollBarSubPage;
        if (l.after.contains(pos))
            return SC_ScrollBarAddPage;
        // Arrows and both page areas are ruled out by now, so what is left of the bar is the
        // thumb.
        return SC_ScrollBarSlider;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        const QImage& sprite = ScrollBarSprite();
        // The sprite can be replaced by an unusable one after the bars were skinned; the base
        // style then paints them.
        if (control != CC_ScrollBar || !bar || sprite.isNull()) {
            QProxyStyle::drawComplexControl(control, option, p, widget);
            return;
        }
        using namespace skin_scroll;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const BarLayout l = LayoutBar(*bar);
        // Only the part under the pointer leaves the normal row, and a disabled bar stays in it
        // altogether.
        const auto row = [bar](SubControl sub) {
            if (!(bar->state & State_Enabled) || !(bar->activeSubControls & sub))
                return int(Normal);
            return (bar->state & State_Sunken) ? int(Pressed) : int(Hot);
        };
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        const int trackColumn = horizontal ? HTrack : VTrack;
        // The two track parts are stretched separately, so the one being pressed can light up
        // alone.
        p->drawImage(l.before, sprite, CellRect(trackColumn, row(SC_ScrollBarSubPage)));
        p->drawImage(l.after, sprite, CellRect(trackColumn, row(SC_ScrollBarAddPage)));
        p->drawImage(l.first, sprite, CellRect(horizontal ? LeftArrow : UpArrow, row(SC_ScrollBarSubLine)));
        p->drawImage(l.second, sprite, CellRect(horizontal ? RightArrow : DownArrow, row(SC_ScrollBarAddLine)));
        DrawThumb(p, sprite, l.thumb, horizontal, row(SC_ScrollBarSlider));
        p->restore();
    }

private:
    static void DrawThumb(QPainter* p, const QImage& sprite, const QRect& thumb, bool horizontal, int row)
    {
        using namespace skin_scroll;
        if (thumb.isEmpty())
            return;
        const QRect cell = CellRect(horizontal ? HThumb : VThumb, row);
        // The slices run along the bar; across it, each piece is scaled from the cell to the
        // thumb's thickness.
        for (const Slice& s : ThumbSlices(horizontal ? thumb.width() : thumb.height())) {
            const QRect source = horizontal ? QRect(cell.left() + s.sourceStart, cell.top(), s.sourceLength, kCell)
                                            : QRect(cell.left(), cell.top() + s.sourceStart, kCell, s.sourceLength);
            const QRect dest = horizontal
                                   ? QRect(thumb.left() + s.destStart, thumb.top(), s.destLength, thumb.height())
                                   : QRect(thumb.left(), thumb.top() + s.destStart, thumb.width(), s.destLength);
            p->drawImage(dest, sprite, source);
        }
    }
};

// Held on an arrow or the track, a skinned bar steps every 50 ms from the
// first press on (the bar's own repeat waits half a second first), for as long
// as the left button stays down and the pointer on the part pressed.
class TBarRepeat : public QObject {
public:
    // The bar is the parent, so the filter is destroyed along with it.
    explicit TBarRepeat(QScrollBar* bar) : QObject(bar), bar_(bar)
    {
        timer_.setInterval(kRepeatMs);
        connect(&timer_, &QTimer::timeout, this, &TBarRepeat::Step);
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The second of two quick presses arrives as a double click; without that type, holding it
        // would not repeat.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pointer_ = mouse->position().toPoint();
            part_ = mouse->button() == Qt::LeftButton ? PartAt(pointer_) : QStyle::SC_None;
            // The filter sees the press before the bar does. Waiting for the next turn of the
            // event loop lets the bar make its first step and start its own repeat, which can then
            // be cancelled.
            if (ActionOf(part_) != QAbstractSlider::SliderNoAction)
                QTimer::singleShot(0, this, [this] { TakeOverRepeat(); });
        } else if (event->type() == QEvent::MouseMove) {
            // A held pointer that rests sends no events, so Step() works from the last position
            // kept here.
            pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Hide) {
            // A bar hidden while pressed may not receive the release, so hiding ends the repeat
            // too.
            timer_.stop();
            part_ = QStyle::SC_None;
        }
        // Nothing is swallowed: the bar handles each event as usual.
        return false;
    }

private:
    static constexpr int kRepeatMs = 50;

    // The bar's own delayed repeat gives way to this one.
    struct SliderAccess : QScrollBar {
        using QAbstractSlider::setRepeatAction;
    };

    // Builds the option from the bar's current values at each call, so the thumb is tested where
    // it stands now, not where it was at the press.
    QStyle::SubControl PartAt(QPoint pos) const
    {
        QStyleOptionSlider option;
        option.initFrom(bar_);
        option.orientation = bar_->orientation();
        option.minimum = bar_->minimum();
        option.maximum = bar_->maximum();
        option.pageStep = bar_->pageStep();
        option.sliderPosition = bar_->sliderPosition();
        return bar_->style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, pos, bar_);
    }

    // The thumb and empty space map to no action, so pressing them starts no repeat.
    static QAbstractSlider::SliderAction ActionOf(QStyle::SubControl part)
    {
        switch (part) {
        case QStyle::SC_ScrollBarSubLine: return QAbstractSlider::SliderSingleStepSub;
        case QStyle::SC_ScrollBarAddLine: return QAbstractSlider::SliderSingleStepAdd;
        case QStyle::SC_ScrollBarSubPage: return QAbstractSlider::SliderPageStepSub;
        case QStyle::SC_ScrollBarAddPage: return QAbstractSlider::SliderPageStepAdd;
        default: return QAbstractSlider::SliderNoAction;
        }
    }

    // Cancels the bar's own repeat, since two timers would step it at once, and starts the 50 ms
    // one. setRepeatAction is protected; the member pointer taken through SliderAccess has
    // QAbstractSlider as its class and so can be applied to bar_. If the button came up before
    // this queued call ran, nothing is started.
    void TakeOverRepeat()
    {
        if (part_ == QStyle::SC_None || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            return;
        (bar_->*(&SliderAccess::setRepeatAction))(QAbstractSlider::SliderNoAction, 500, 50);
        timer_.start();
    }

    void Step()
    {
        // Catches a release that did not reach the bar.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            timer_.stop();
            return;
        }
        // Off the pressed part the timer runs on without stepping, so the repeat resumes when the
        // pointer returns. It also ends paging at the right place: once the thumb arrives under
        // the pointer, the part there is no longer the page area.
        if (PartAt(pointer_) == part_)
            bar_->triggerAction(ActionOf(part_));
    }

    QScrollBar* bar_;
    QTimer timer_;
    QStyle::SubControl part_ = QStyle::SC_None;
    QPoint pointer_; // where the pointer last was on the bar
};

QStyle* ScrollStyle()
{
    // setStyle() does not take ownership, so the application object owns the style. The QPointer
    // turns null when that is destroyed, and a later call builds a new one.
    static QPointer<TSkinScrollStyle> style;
    if (!style) {
        style = new TSkinScrollStyle;
        style->setParent(qApp);
    }
    return style;
}
} // namespace

namespace skin_scroll {

// Column 2, row 1 gives the 18 x 18 square at (36, 18).
QRect CellRect(int column, int row) { return QRect(column * kCell, row * kCell, kCell, kCell); }

std::vector<Slice> ThumbSlices(int length)
{
    if (length < kThumbSliceMin)
        return {{0, kCell, 0, length}};
    // The ends keep their 4 pixels and only the middle stretches. For length 40 the middle 10
    // source pixels cover 32, and the last slice goes from source 14 to destination 36. A length
    // of 17 squeezes the whole cell instead.
    const int middle = kCell - 2 * kThumbEnd;
    return {{0, kThumbEnd, 0, kThumbEnd},
            {kThumbEnd, middle, kThumbEnd, length - 2 * kThumbEnd},
            {kCell - kThumbEnd, kThumbEnd, length - kThumbEnd, kThumbEnd}};
}

bool IsUsableSprite(const QString& path, const QImage& image)
{
    // A larger picture passes too; cells are counted from its top left corner, so the surplus is
    // not drawn.
    return QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0 && !image.isNull()
           && image.width() >= kMinWidth && image.height() >= kMinHeight;
}

} // namespace skin_scroll

// Only forgets the old sprite; the file is read at the next ScrollBarSprite() call, and no bar is
// repainted from here.
void SetScrollBarBitmap(const QString& path)
{
    SpriteState& sprite = Sprite();
    sprite.path = path;
    sprite.image = QImage();
    sprite.loaded = false;
}

const QImage& ScrollBarSprite()
{
    SpriteState& sprite = Sprite();
    if (!sprite.loaded) {
        // Set before the attempt, so a missing or bad file is not read again at each paint.
        sprite.loaded = true;
        // The default path is fixed at this moment; a later change of skinDir has no effect until
        // SetScrollBarBitmap() is called again.
        if (sprite.path.isEmpty())
            sprite.path = skinDir + QStringLiteral("ScrollBar.bmp");
        QImage image;
        if (QFileInfo(sprite.path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
            if (Bitmap24Ptr bitmap = LoadSkinBitmap(sprite.path))
                image = bitmap->wrap().convertToFormat(QImage::Format_RGB32);
        if (skin_scroll::IsUsableSprite(sprite.path, image))
            sprite.image = image;
    }
    return sprite.image;
}

bool SkinScrollBars(QAbstractScrollArea* area)
{
    if (!area)
        return false;
    // Without this mark a second call would add another repeat filter to each bar, and a held
    // arrow would step twice as often.
    if (area->property(kSkinnedProperty).toBool())
        return true;
    // Checked before the area is marked, so a refused area can be tried again once a usable sprite
    // is set.
    if (ScrollBarSprite().isNull())
        return false;
    area->setProperty(kSkinnedProperty, true);
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setStyle(ScrollStyle());
        bar->setProperty(kSkinnedProperty, true);
        new TBarRepeat(bar);
    }
    return true;
}

bool IsScrollBarSkinned(const QScrollBar* bar) { return bar && bar->property(kSkinnedProperty).toBool(); }
