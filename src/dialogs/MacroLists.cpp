/*
 * Draws list rows over a piece of the page picture, so that the lists seem to have no background
 * of their own. The row list keeps the picture, its origin and the row height; its paintEvent lays
 * the background over the whole viewport, then the base class calls the delegate for the rows. The
 * delegates come back to the list for each row's background and height, and the event delegate
 * also for columns and icons. Picture, row height, columns and icons are therefore set on the
 * list, and the delegates read them at each paint.
 */
#include "dialogs/MacroLists.h"
#include "skin/SkinScrollBar.h"

#include "macro/MacroEventList.h"
#include "skin/Skin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cstdlib>

namespace {

// Selected rows: each channel (c * 172 + tint * 84) / 256.
const QColor kSelectionTint(166, 202, 240, 84);
const QColor kRowText(235, 235, 235);

// Paints the row entirely by itself instead of calling the base delegate, whose style would draw
// its own selection. The list is also the QObject parent and so deletes the delegate;
// setItemDelegate does not take ownership.
class NameDelegate : public QStyledItemDelegate {
public:
    explicit NameDelegate(TSkinRowList* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        list_->PaintRowBackground(*painter, option.rect, selected);
        painter->setPen(kRowText);
        painter->setFont(option.font);
        // The text is shortened to the same inset width it is drawn in: a row 100 pixels wide
        // leaves 94 for the name.
        const QRect textRect = option.rect.adjusted(4, 0, -2, 0);
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
            // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it
            // is shrunk by one to keep the frame within the row.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {list_->viewport()->width(), list_->RowHeight()};
    }

protected:
    TSkinRowList* list_;
};

class EventDelegate : public NameDelegate {
public:
    explicit EventDelegate(TMacroDataList* list) : NameDelegate(list), data_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect row = option.rect;
        data_->PaintRowBackground(*painter, row, option.state & QStyle::State_Selected);
        const EventColumns& c = data_->Columns();
        // Only the low byte of the item's user data is the entry kind; higher bits are masked off,
        // so 0x0102 gives kind 2.
        const int kind = index.data(Qt::UserRole).toUInt() & 0xFF;
        painter->setFont(option.font);
        painter->setPen(kRowText);
        // A column without width is left out. Numbers start at 1 and follow the row's position, so
        // they need no storage in the item.
        if (c.noWidth > 0) {
            const QRect r(row.left() + c.noLeft, row.top(), c.noWidth, row.height());
            const QString number = option.fontMetrics.elidedText(QString::number(index.row() + 1), Qt::ElideRight, r.width());
            painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, number);
        }
        DrawIcon(*painter, data_->DeviceIcon(kind), row, c.deviceLeft, c.deviceWidth);
        DrawIcon(*painter, data_->ActionIcon(kind), row, c.actionLeft, c.actionWidth);
        // Four pixels are padding, so a column must be wider than that to have room for text.
        if (c.keyWidth > 4) {
            const QRect r(row.left() + c.keyLeft + 4, row.top(), c.keyWidth - 4, row.height());
            // The clip must end with the text, or it would also cut the focus frame drawn below.
            painter->save();
            painter->setClipRect(r.intersected(row));
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, r.width()));
            painter->restore();
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
            painter->drawRect(row.adjusted(0, 0, -1, -1));
        }
    }

private:
    static void DrawIcon(QPainter& painter, const QImage& icon, const QRect& row, int left, int width)
    {
        // An icon that is missing or larger than its cell is left out, not scaled. Otherwise it is
        // centred: 16 pixels in a column 24 wide starting at 10 are drawn at 14.
        if (icon.isNull() || width < icon.width() || row.height() < icon.height())
            return;
        painter.drawImage(QPoint(row.left() + left + (width - icon.width()) / 2,
                                 row.top() + (row.height() - icon.height()) / 2),
                          icon);
    }
    TMacroDataList* data_;
};

// The icons are painted on the list's dark background; its colour (the corner
// pixel) becomes transparent so that a tinted, selected row shows through.
QImage LoadIcon(const QString& path)
{
    const Bitmap24Ptr bitmap = LoadSkinBitmap(path);
    if (!bitmap)
        return QImage();
    // The conversion provides the alpha channel that the cleared pixels need.
    QImage icon = bitmap->wrap().convertToFormat(QImage::Format_ARGB32);
    // Copied before the loop, which clears this very pixel first.
    const QRgb key = icon.pixel(0, 0);
    constexpr int kTolerance = 6;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb c = icon.pixel(x, y);
            // All three channels must be within the tolerance: a key value of 24 matches 18 to 30.
            // Matching pixels inside the picture are cleared too, not just those around its edge.
            if (std::abs(qRed(c) - qRed(key)) <= kTolerance && std::abs(qGreen(c) - qGreen(key)) <= kTolerance &&
                std::abs(qBlue(c) - qBlue(key)) <= kTolerance)
                icon.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    return icon;
}

} // namespace

TSkinRowList::TSkinRowList(QWidget* parent) : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by item makes the scroll bar's value a row index, which TopRow and SetTopRow
    // depend on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Qt must not fill the viewport, because paintEvent lays the background itself.
    viewport()->setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(24, 26, 30));
    p.setColor(QPalette::Text, kRowText);
    setPalette(p);
    hide();
}

void TSkinRowList::SetBackground(const QImage& page, QPoint origin)
{
    // Laid on a skin page: its scroll bar is the skin's too.
    SkinScrollBars(this);
    background_ = page;
    origin_ = origin;
    viewport()->update();
}

void TSkinRowList::SetRowHeight(int height)
{
    // The fallback keeps the height above zero, which VisibleRows needs for its division. The new
    // layout then takes up the changed row height.
    rowHeight_ = height > 0 ? height : 16;
    doItemsLayout();
}

int TSkinRowList::VisibleRows() const
{
    // Counts whole rows only: 100 pixels at height 16 give 6. A list lower than one row still
    // reports 1, so callers can page by the result.
    return std::max(1, viewport()->height() / rowHeight_);
}

int TSkinRowList::TopRow() const
{
    return verticalScrollBar()->value();
}

void TSkinRowList::SetTopRow(int row)
{
    verticalScrollBar()->setValue(row);
}

void TSkinRowList::PaintRowBackground(QPainter& painter, const QRect& rect, bool selected) const
{
    if (!background_.isNull()) {
        // Adds the viewport's offset within the list to the list's place on the page. With origin
        // (40, 60) and no offset, a row at y 32 takes its picture from y 92.
        const QPoint viewportOrigin = viewport()->mapTo(this, QPoint()) + origin_;
        // Rows scroll, the page stays: the source is where the row sits now.
        painter.drawImage(rect, background_, rect.translated(viewportOrigin));
    } else {
        painter.fillRect(rect, palette().color(QPalette::Base));
    }
    if (selected)
        painter.fillRect(rect, kSelectionTint);
}

void TSkinRowList::paintEvent(QPaintEvent* event)
{
    // The page shows through below the last row as well.
    {
        // The block ends this painter before the base class opens its own on the viewport; two may
        // not be active on it at once.
        QPainter painter(viewport());
        PaintRowBackground(painter, viewport()->rect(), false);
    }
    QListWidget::paintEvent(event);
}

void TSkinRowList::mousePressEvent(QMouseEvent* event)
{
    // A right press does not reach the base class, so it leaves the selection alone. The position
    // sent is in viewport coordinates, as itemAt expects.
    if (event->button() == Qt::RightButton) {
        emit rightClicked(event->position().toPoint());
        return;
    }
    QListWidget::mousePressEvent(event);
}

TMacroNameList::TMacroNameList(QWidget* parent) : TSkinRowList(parent)
{
    setItemDelegate(new NameDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

TMacroDataList::TMacroDataList(QWidget* parent) : TSkinRowList(parent)
{
    setItemDelegate(new EventDelegate(this));
    // Several events can be selected together, with Ctrl or Shift.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TMacroDataList::LoadIcons(const QString& folder)
{
    // The same folder is not loaded twice, so an icon that could not be loaded stays empty until
    // another folder is given. File names are appended directly, so the folder must end with a
    // separator.
    if (folder == iconFolder_)
        return;
    iconFolder_ = folder;
    devices_ = {LoadIcon(folder + "Macro_DeviceKeyboard.bmp"), LoadIcon(folder + "Macro_DeviceDelay.bmp"),
                LoadIcon(folder + "Macro_DeviceMouse.bmp")};
    actions_ = {LoadIcon(folder + "Macro_ActionDown.bmp"), LoadIcon(folder + "Macro_ActionUp.bmp"),
                LoadIcon(folder + "Macro_ActionDelay.bmp")};
}

// Any kind not listed gets the keyboard icon, key presses and releases among them.
const QImage& TMacroDataList::DeviceIcon(int kind) const
{
    switch (kind) {
    case kEntryDelay: return devices_[1];
    case kEntryMousePress:
    case kEntryMouseRelease: return devices_[2];
    default: return devices_[0];
    }
}

// Key and mouse presses both fall to the default, the down icon, as does an unknown kind.
const QImage& TMacroDataList::ActionIcon(int kind) const
{
    switch (kind) {
    case kEntryDelay: return actions_[2];
    case kEntryKeyRelease:
    case kEntryMouseRelease: return actions_[1];
    default: return actions_[0];
    }
}
