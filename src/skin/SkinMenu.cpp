/*
 * Draws QMenu pop-ups in a configurable set of colours over a blurred, tinted capture of the
 * screen behind them. ApplySkinMenuLook gives a menu a shared style and a shared event filter.
 * When the menu shows, the filter captures and blends the background and stores it as a property
 * of the menu, from which the style paints; when it hides, the picture is dropped. Both work from
 * one look structure held for the whole program. PopupSkinMenuAtElement opens such a menu next to
 * an element of a page and returns the chosen action.
 */
#include "skin/SkinMenu.h"

#include "skin/Skin.h"
#include "skin/SkinImage.h"
#include "skin/SkinKeyboard.h"
#include "util/ProcessState.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <vector>

namespace {
// Marks a menu that already has the style and the filter.
const char* const kSkinnedProperty = "skinMenuLook";
const char* const kPanelProperty = "skinMenuPanel";

SkinMenuLook& Look()
{
    static SkinMenuLook look;
    return look;
}

// Red sits in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
QColor ToQColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QImage PanelOf(const QWidget* widget)
{
    return widget ? widget->property(kPanelProperty).value<QImage>() : QImage();
}

// The panel background over rect: the level's picture, or the plain colour.
void PaintPanel(QPainter* p, const QRect& rect, const QWidget* widget)
{
    // The same rectangle serves as source and target, because the picture was captured over the
    // menu's own geometry and starts at its corner.
    const QImage panel = PanelOf(widget);
    if (panel.isNull())
        p->fillRect(rect, ToQColor(Look().background));
    else
        p->drawImage(rect, panel, rect);
}

// Drops the shortcut text behind the tab, so "Copy\tCtrl+C" is measured and drawn as "Copy".
QString ItemText(const QString& text) { return text.section(u'\t', 0, 0); }

// Takes over only what belongs to menus and passes everything else to the base style.
class TSkinMenuStyle : public QProxyStyle {
public:
    TSkinMenuStyle() : QProxyStyle(nullptr) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth: return skin_menu::kFrameWidth;
        // Without margins the items reach right up to the frame.
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_SubMenuOverlap:
        case PM_MenuTearoffHeight: return 0;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        // The cast gives null for an option of another type, which then goes to the base style.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {skin_menu::kExtraWidth, skin_menu::kSeparatorHeight};
        const QFontMetrics metrics(item->font);
        QString text = ItemText(item->text);
        // A doubled ampersand is drawn as one, so it is measured as one.
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        const int width = metrics.horizontalAdvance(text) + skin_menu::kExtraWidth;
        // The tallest of three wins: the font with some air, the fixed minimum and the height Qt
        // proposed.
        const int height = std::max({metrics.height() + 4, skin_menu::kItemMinHeight, size.height()});
        return {width, height};
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelMenu) {
            PaintPanel(p, option->rect, widget);
            return;
        }
        if (element == PE_FrameMenu) {
            p->save();
            p->setPen(ToQColor(Look().frame));
            p->setBrush(Qt::NoBrush);
            // drawRect with a one pixel pen reaches one pixel past the given width and height, so
            // the rectangle is made smaller to keep the right and bottom lines inside.
            p->drawRect(option->rect.adjusted(0, 0, -1, -1));
            p->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, p, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuEmptyArea) {
            PaintPanel(p, option->rect, widget);
            return;
        }
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, p, widget);
            return;
        }
        // DrawItem changes pen, brush, font and render hints without putting them back, so the
        // painter's state is saved around it.
        p->save();
        DrawItem(*item, p, widget);
        p->restore();
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Turns off the blink of a chosen item before the menu closes.
        if (hint == SH_Menu_FlashTriggeredItem)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    static void DrawItem(const QStyleOptionMenuItem& item, QPainter* p, const QWidget* widget)
    {
        const SkinMenuLook& look = Look();
        const QRect r = item.rect;
        // Painted first for every item, which also wipes the highlight the item had before.
        PaintPanel(p, r, widget);
        if (item.menuItemType == QStyleOptionMenuItem::Separator) {
            const int y = r.top() + r.height() / 2;
            p->setPen(ToQColor(look.frame));
            p->drawLine(r.left() + 1, y, r.right() - 1, y);
            return;
        }
        const bool enabled = item.state & QStyle::State_Enabled;
        // A disabled item under the pointer is not highlighted and keeps its disabled colour.
        const bool highlighted = enabled && (item.state & QStyle::State_Selected);
        // A bold font marks a default item just as the item type does.
        const bool isDefault = item.menuItemType == QStyleOptionMenuItem::DefaultItem || item.font.bold();
        uint32_t textColour = look.text;
        // The later tests override the earlier ones: disabled beats default, and highlighted beats
        // default too.
        if (isDefault)
            textColour = look.defaultText;
        if (!enabled)
            textColour = look.disabledText;
        if (highlighted) {
            textColour = look.highlightText;
            const QRect box = r.adjusted(0, 0, -1, -1);
            // The weight runs from 0 to 256, so 50 percent becomes 128 / 256.0 = 0.5.
            p->setOpacity(skin_menu::OpacityWeight(look.highlightOpacity) / 256.0);
            p->fillRect(r, ToQColor(look.highlightFill));
            p->setPen(ToQColor(look.highlightFrame));
            p->drawRect(box);
            p->setOpacity(1.0);
            // A frame with its own colour is drawn again at full opacity, to stand out from the
            // translucent fill. With equal colours it stays as faint as the fill.
            if (look.highlightFrame != look.highlightFill)
                p->drawRect(box);
        }
        const QColor colour = ToQColor(textColour);
        p->setRenderHint(QPainter::Antialiasing, false);
        if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
            // The arrow is 3 wide and 6 high and starts 10 pixels from the right edge.
            // QRect::right() is the last pixel inside, hence the + 1: an item 100 wide at 0 gets x
            // = 90.
            const int x = r.right() + 1 - 10;
            const int y = r.top() + (r.height() - 6) / 2;
            p->setPen(Qt::NoPen);
            p->setBrush(colour);
            p->drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 3, y + 3), QPoint(x, y + 6)}));
        }
        if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked) {
            p->setPen(colour);
            const int x = r.left() + 4;
            // y is where the tick's left end starts, a little below the middle: in an item 20
            // high, 13 / 2 + 2 = 8 from the top. Three strokes, each a row lower, make it thick.
            const int y = r.top() + (r.height() - 7) / 2 + 2;
            for (int d = 0; d < 3; ++d)
                p->drawPolyline(QPolygon({QPoint(x, y + d), QPoint(x + 2, y + d + 2), QPoint(x + 7, y + d - 3)}));
        }
        QFont font = item.font;
        if (isDefault)
            font.setBold(true);
        p->setFont(font);
        p->setPen(colour);
        const QRect textRect(r.left() + skin_menu::kTextLeft, r.top(),
                             r.width() - skin_menu::kTextLeft - skin_menu::kTextRightGap, r.height());
        // TextHideMnemonic removes the ampersand of a mnemonic without underlining the letter.
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic,
                    ItemText(item.text));
    }
};

// One style serves all menus, as QWidget::setStyle does not take ownership. The application object
// owns it, and the QPointer turns null when that is destroyed, so a later call makes a new one
// instead of using a dead pointer.
QStyle* MenuStyle()
{
    static QPointer<TSkinMenuStyle> style;
    if (!style) {
        style = new TSkinMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

// What lies on the screen behind the menu, before it is mapped.
QImage ScreenBehind(const QRect& area)
{
    // Chosen by the menu's centre; the primary screen steps in when that point lies on no screen.
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // grabWindow counts from the screen's own corner: a menu at x 2000 on a screen that starts at
    // 1920 is captured from 80.
    const QRect local = area.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

// Makes each level's picture as it opens, skins sub-menus before they show
// and keeps the pop-up-showing flag while a top-level menu is open.
class TSkinMenuWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        if (event->type() == QEvent::Show) {
            // Done at each opening, so sub-menus added since the last time are caught; those
            // already skinned are left alone.
            for (QAction* action : menu->actions())
                if (action->menu())
                    ApplySkinMenuLook(action->menu());
            QImage panel;
            // A fully opaque background hides the screen, so the capture and blur are skipped and
            // the null picture makes the style fill with the plain colour.
            if (Look().backgroundOpacity < 100)
                panel = skin_menu::PanelPicture(ScreenBehind(menu->geometry()), Look());
            menu->setProperty(kPanelProperty, panel);
            if (IsTopLevel(menu))
                SetPopupMenuShowing(true);
        } else if (event->type() == QEvent::Hide) {
            // Frees the picture; the next opening captures the screen afresh.
            menu->setProperty(kPanelProperty, QImage());
            // Only the top level clears the flag, so closing a sub-menu leaves it set while the
            // parent menu is still open.
            if (IsTopLevel(menu))
                SetPopupMenuShowing(false);
        }
        // The events are only observed; returning true would keep them from the menu.
        return false;
    }

private:
    // A sub-menu is recognised by its parent widget being a menu.
    static bool IsTopLevel(const QMenu* menu) { return !qobject_cast<const QMenu*>(menu->parentWidget()); }
};

// Made and owned like the style above, since installEventFilter does not take ownership either.
QObject* Watcher()
{
    static QPointer<TSkinMenuWatcher> watcher;
    if (!watcher) {
        watcher = new TSkinMenuWatcher;
        watcher->setParent(qApp);
    }
    return watcher;
}
} // namespace

namespace skin_menu {

// A weight out of 256, for which 100 percent gives exactly 256 and leaves nothing of the other
// side. Values outside 0 to 100 are clamped; 33 becomes 84.
int OpacityWeight(int percent) { return std::clamp(percent, 0, 100) * 256 / 100; }

QImage BoxBlur(const QImage& image, int radius)
{
    // In this format each pixel is one QRgb, so the rows can be read and written through QRgb
    // pointers.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int w = source.width(), h = source.height();
    if (w == 0 || h == 0 || radius <= 0)
        return source;
    // Separable: rows, then columns, each with a running sum.
    QImage rows(w, h, QImage::Format_RGB32);
    std::vector<int> sum(3);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(rows.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The window is cut off at the edges and divided by the pixels it really holds, so
            // borders do not darken: with radius 2, x = 0 averages 3 pixels. Each window is summed
            // afresh, so the time grows with the radius.
            const int from = std::max(0, x - radius), to = std::min(w - 1, x + radius);
            int r = 0, g = 0, b = 0;
            for (int i = from; i <= to; ++i) {
                r += qRed(in[i]);
                g += qGreen(in[i]);
                b += qBlue(in[i]);
            }
            const int n = to - from + 1;
            out[x] = qRgb(r / n, g / n, b / n);
        }
    }
    // A third image, because the column pass still needs the row results above and below a pixel
    // it has already written.
    QImage blurred(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const int from = std::max(0, y - radius), to = std::min(h - 1, y + radius);
            int r = 0, g = 0, b = 0;
            for (int i = from; i <= to; ++i) {
                const QRgb c = reinterpret_cast<const QRgb*>(rows.constScanLine(i))[x];
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
            }
            const int n = to - from + 1;
            reinterpret_cast<QRgb*>(blurred.scanLine(y))[x] = qRgb(r / n, g / n, b / n);
        }
    }
    return blurred;
}

QImage PanelPicture(const QImage& behind, const SkinMenuLook& look)
{
    // No capture gives no picture, and the menu falls back to its plain background colour.
    if (behind.isNull())
        return {};
    const QImage blurred = BoxBlur(behind, kBlurRadius);
    const int weight = OpacityWeight(look.backgroundOpacity);
    const int r0 = int(look.background & 0xFF), g0 = int((look.background >> 8) & 0xFF),
              b0 = int((look.background >> 16) & 0xFF);
    QImage panel(blurred.size(), QImage::Format_RGB32);
    for (int y = 0; y < panel.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(blurred.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(panel.scanLine(y));
        // The two weights add up to 256: at 50 percent, a background red of 200 over a screen red
        // of 100 gives (128 * 200 + 128 * 100) / 256 = 150.
        for (int x = 0; x < panel.width(); ++x)
            out[x] = qRgb((weight * r0 + (256 - weight) * qRed(in[x])) / 256,
                          (weight * g0 + (256 - weight) * qGreen(in[x])) / 256,
                          (weight * b0 + (256 - weight) * qBlue(in[x])) / 256);
    }
    return panel;
}

} // namespace skin_menu

// Painting reads the look each time, but a palette already set and the panel of an open menu keep
// the colours they were made with.
void SetSkinMenuLook(const SkinMenuLook& look) { Look() = look; }
const SkinMenuLook& CurrentSkinMenuLook() { return Look(); }

void ApplySkinMenuLook(QMenu* menu)
{
    // A menu gets here from its constructor, from its parent's opening and from the pop-up call;
    // the mark makes the repeated calls harmless.
    if (!menu || menu->property(kSkinnedProperty).toBool())
        return;
    menu->setProperty(kSkinnedProperty, true);
    menu->setStyle(MenuStyle());
    menu->installEventFilter(Watcher());
    InstallMenuLetterKeys(menu);
    QPalette palette = menu->palette();
    palette.setColor(QPalette::Window, ToQColor(Look().background));
    menu->setPalette(palette);
}

TSkinMenu::TSkinMenu(QWidget* parent) : QMenu(parent) { ApplySkinMenuLook(this); }

TSkinMenu* TSkinMenu::addSkinMenu(const QString& title)
{
    // The parent owns the sub-menu, and being a menu it also keeps the watcher from taking the new
    // one for a top-level menu.
    auto* sub = new TSkinMenu(this);
    sub->setTitle(title);
    addMenu(sub);
    return sub;
}

void MarkCurrentItem(QMenu* menu, qint64 value)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->menu())
            continue;
        action->setCheckable(true);
        // Items are matched by the number in their data. An action without data reads as 0 and is
        // therefore ticked when value is 0.
        action->setChecked(action->data().toLongLong() == value);
    }
}

QAction* PopupSkinMenuAtElement(QMenu* menu, TSkin* page, const QString& element, bool beside)
{
    const TSkinButton* button = FindButton(page, element);
    if (!menu || !page || !page->image || !button)
        return nullptr;
    ApplySkinMenuLook(menu);
    // An element whose hit area follows its caption anchors the menu to the text rather than to
    // its full rectangle.
    const TRect& r = button->hitFollowsCaption ? button->textRect : button->main.rect;
    const QPoint anchor = beside ? QPoint(r.right + 1, r.top) : QPoint(r.left + 1, r.bottom);
    const int oldMinimum = menu->minimumWidth();
    // Makes the menu at least as wide as the element. The old minimum is put back afterwards, so
    // the same menu can open at a narrower element later.
    menu->setMinimumWidth(std::max(oldMinimum, r.width()));
    RefreshButtons(page, QString(), false);
    SetPopupMenuShowing(true);
    // Runs its own event loop until the menu closes, so everything below happens after the choice.
    // The result is null when the user picks nothing.
    QAction* chosen = menu->exec(page->image->mapToGlobal(anchor));
    SetPopupMenuShowing(false);
    menu->setMinimumWidth(oldMinimum);
    return chosen;
}
