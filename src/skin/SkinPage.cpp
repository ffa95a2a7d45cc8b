// Skin pages: loading a description file, window shape and placement, and
// handing the work bitmap to the image control.
#include "skin/Skin.h"
#include "skin/SkinPicturePreload.h"
#include "skin/SkinImage.h"
#include "skin/SkinInternal.h"
#include "image/JpegDecoder.h"
#include "image/BmpReader.h"
#include "util/FileIo.h"
#include "util/IniFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int kLeaveTimerMs = 100;
// In points; CreateSkin converts it to pixels.
constexpr int kCanvasFontSize = 8;

// Pairs of normal and disabled pictures in the order up, down, left, right. The order must match
// the arrow indexes, as ArrowKeyColour derives the direction from index / 2.
const char* const kArrowFiles[ARROW_COUNT] = {
    "scroll_arrow_up.bmp",   "scroll_arrow_up_dis.bmp",   "scroll_arrow_down.bmp",  "scroll_arrow_down_dis.bmp",
    "scroll_arrow_left.bmp", "scroll_arrow_left_dis.bmp", "scroll_arrow_right.bmp", "scroll_arrow_right_dis.bmp",
};

QString NativePath(QString path)
{
    return path.replace(u'\\', u'/');
}

// The pixel of an arrow picture that shows its background.
uint32_t ArrowKeyColour(const Bitmap24& arrow, int index)
{
    const int w = arrow.width(), h = arrow.height();
    // Each direction is sampled in the middle of an edge beside the arrow's tip: index 5, the
    // disabled left arrow, gives 2 and reads the middle of the top edge.
    switch (index / 2) {
    case 0: return arrow.colourAt(0, h / 2);
    case 1: return arrow.colourAt(w - 1, h / 2);
    case 2: return arrow.colourAt(w / 2, 0);
    default: return arrow.colourAt(w / 2, h - 1);
    }
}

// Page area whose pixels differ from the key colour, one rectangle per run.
QRegion OpaqueRegion(const Bitmap24& bitmap, uint32_t key)
{
    QList<QRect> rects;
    // Bitmap rows hold blue, green, red in that byte order, so the key is split once to match.
    const uint8_t b = uint8_t(ColourBlue(key)), g = uint8_t(ColourGreen(key)), r = uint8_t(ColourRed(key));
    for (int y = 0; y < bitmap.height(); ++y) {
        const uint8_t* row = bitmap.row(y);
        auto isKey = [&](int x) { return row[x * 3] == b && row[x * 3 + 1] == g && row[x * 3 + 2] == r; };
        int x = 0;
        // Skips key pixels, then measures the run that follows: in a row of two key pixels, three
        // others, one key and one other, the rectangles start at 2 (width 3) and 6 (width 1). A
        // row ending in key pixels leaves x equal to start and adds nothing.
        while (x < bitmap.width()) {
            while (x < bitmap.width() && isKey(x))
                ++x;
            const int start = x;
            while (x < bitmap.width() && !isKey(x))
                ++x;
            if (x > start)
                rects.append(QRect(start, y, x - start, 1));
        }
    }
    // setRects expects rectangles sorted by row and then by column, without overlap or touching
    // neighbours in a row. The scan order and the key pixels between runs ensure this.
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

// The page's Normal picture must be loaded before this is called: its size goes into the geometry
// and its pixels supply the background colour.
std::unique_ptr<TSkinButton> MakeButton(const ButtonPos& pos, const TSkin& page, int offsetX, int offsetY)
{
    const Bitmap24& normal = *page.normalBitmap;
    const ButtonGeometry geometry = ComputeButtonGeometry(pos, offsetX, offsetY, normal.width(), normal.height());
    auto button = std::make_unique<TSkinButton>();
    button->name = pos.name;
    button->once = pos.once;
    button->elementRect = geometry.elementRect;
    button->textRect = geometry.textRect;
    button->slantLeft = geometry.slantLeft;
    button->slantRight = geometry.slantRight;
    button->main.rect = geometry.elementRect;
    const TRect& r = geometry.elementRect;
    const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
    if (normal.rect().contains(cx, cy))
        button->backColour = normal.colourAt(cx, cy);
    // Captions start in the inverse of the colour at the element's centre, so a background of
    // 0x323232 gives text of 0xCDCDCD.
    for (TCaptionLook& look : button->looks)
        look.colour = button->backColour ^ 0x00FFFFFFu;
    return button;
}

// Read when a page is created, so a change leaves existing pages as they are.
QString defaultSkinFontName;

// The picture a page's screen names under key, beside the page's file.
QString PagePicturePath(const IniFile& ini, const QString& iniPath, const char* key)
{
    const QString name = ini.value(QStringLiteral("SCREEN"), QString::fromLatin1(key));
    return name.isEmpty() ? QString() : QFileInfo(iniPath).path() + u'/' + name;
}

// The looks a page decodes whole; the others read only their elements' areas.
const char* const kWholePictureKeys[] = {"Normal", "ColorMask"};

// The scroll-arrow pictures are the same for every page of a skin folder:
// decoded once and shared while any page uses them (a changed file is read again).
std::shared_ptr<const Bitmap24> SharedSkinBitmap(const QString& path)
{
    // The weak pointer keeps the cache from holding a picture alive: when the last page using it
    // goes, the bitmap is freed and only this small record stays.
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        std::weak_ptr<const Bitmap24> bitmap;
    };
    static QHash<QString, Entry> cache;
    const QFileInfo info(path);
    Entry& entry = cache[path];
    // A failed load leaves an empty pointer in the entry, so lock() fails and the file is tried
    // again on the next request.
    if (auto shared = entry.bitmap.lock(); shared && entry.modified == info.lastModified() && entry.size == info.size())
        return shared;
    std::shared_ptr<const Bitmap24> loaded = LoadSkinBitmap(path);
    entry = {info.lastModified(), info.size(), loaded};
    return loaded;
}

} // namespace

// Names only the pictures that are decoded whole. The paths are built by the same helper as in
// CreateSkin, because LoadSkinBitmap asks the preload for them by path.
QStringList SkinPagePictures(const QString& folder, const QString& file)
{
    const QString iniPath = NativePath(folder + file);
    const IniFile ini(iniPath);
    QStringList pictures;
    for (const char* key : kWholePictureKeys)
        if (const QString path = PagePicturePath(ini, iniPath, key); !path.isEmpty())
            pictures.append(NativePath(path));
    return pictures;
}

// The folder is joined to the file names directly, so it must end in a separator.
QStringList ScrollArrowPictures(const QString& folder)
{
    QStringList pictures;
    for (const char* file : kArrowFiles)
        pictures.append(NativePath(NativePath(folder) + QString::fromLatin1(file)));
    return pictures;
}

void SetDefaultSkinFontName(const QString& name)
{
    defaultSkinFontName = name;
}

QRect ToQRect(const TRect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

// Null for a path without an extension, a missing file or a failed decode. The extension alone
// picks the decoder: jpg and jpeg in any letter case go to the JPEG one, everything else to the
// BMP reader.
Bitmap24Ptr DecodeSkinPicture(const QString& rawPath)
{
    const QString path = NativePath(rawPath);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    if (suffix == u"jpg" || suffix == u"jpeg") {
        const auto bytes = ReadWholeFile(path);
        return bytes ? DecodeJpeg(*bytes) : nullptr;
    }
    return LoadBmpFile(path);
}

Bitmap24Ptr LoadSkinBitmap(const QString& rawPath, int maxWidth, int maxHeight)
{
    const QString path = NativePath(rawPath);
    // The outer optional tells whether the preload knew the path. A null bitmap inside it counts
    // as an answer, so a picture that failed there is not decoded again.
    std::optional<Bitmap24Ptr> preloaded = TSkinPicturePreload::Take(path);
    Bitmap24Ptr bitmap = preloaded ? std::move(*preloaded) : DecodeSkinPicture(path);
    if (!bitmap)
        return nullptr;
    // Larger pictures are cut, not scaled, and a limit of 0 or less means none: 800 x 600 with a
    // maximum width of 640 and height 0 becomes 640 x 600.
    if ((maxWidth > 0 && maxWidth < bitmap->width()) || (maxHeight > 0 && maxHeight < bitmap->height()))
        bitmap->crop(maxWidth > 0 ? std::min(maxWidth, bitmap->width()) : bitmap->width(),
                     maxHeight > 0 ? std::min(maxHeight, bitmap->height()) : bitmap->height());
    return bitmap;
}

// An empty region stands for no mask path, an unreadable file and a failed parse alike;
// PlaceWindow takes it as having no mask. The right end of a run is exclusive, so 3 to 8 is five
// pixels wide.
QRegion MaskRegion(const QString& maskPath, uint32_t keyColour)
{
    if (maskPath.isEmpty())
        return {};
    const auto bytes = ReadWholeFile(NativePath(maskPath));
    MaskRuns mask;
    if (!bytes || !ReadMaskRuns(*bytes, keyColour, mask))
        return {};
    QList<QRect> rects;
    rects.reserve(qsizetype(mask.runs.size()));
    for (const MaskRun& run : mask.runs)
        rects.append(QRect(run.left, run.y, run.right - run.left, 1));
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

TSkin::TSkin()
{
    leaveTimer.setInterval(kLeaveTimerMs);
    // The lambda holds the page's address, so the page must not move in memory. The timer is a
    // member and ends with it.
    QObject::connect(&leaveTimer, &QTimer::timeout, [this] { OnLeaveTimer(this); });
}

TSkin::~TSkin()
{
    ForgetPage(this);
    leaveTimer.stop();
    if (image) {
        image->releasePicture(); // the work bitmap goes with the page
        // A control supplied by the caller may already show another page, so it is detached only
        // if it still belongs to this one.
        if (image->page() == this)
            image->attachPage(nullptr);
        if (!imageGiven) {
            // Created by the page. Deferred: the page may be destroyed by an
            // event function running inside this control's own mouse handler.
            image->hide();
            image->deleteLater();
        }
    }
    // Makes the weak tokens taken before event functions expire, which is how the mouse code
    // learns that the page is gone.
    lifeToken.reset();
}

void DestroySkin(TSkinPtr& page)
{
    page.reset();
}

// Null when the description file or its Normal picture cannot be read. Both are checked before the
// image control is touched, so a failed call leaves a supplied control as it was. Normal also has
// to come before the elements and the work bitmap, which are built from it.
TSkinPtr CreateSkin(const QString& folder, const QString& file, QWidget* form, TSkinImage* image, TSkinEvent onClick,
                    int left, int top, int maxWidth, int maxHeight)
{
    auto page = std::make_unique<TSkin>();
    NoteNewPage(page.get());
    page->form = form;
    page->onClick = std::move(onClick);

    const QString iniPath = NativePath(folder + file);
    if (!QFileInfo(iniPath).isFile())
        return nullptr;
    const IniFile ini(iniPath);
    auto screen = [&](const char* key) { return ini.value(QStringLiteral("SCREEN"), QString::fromLatin1(key)); };
    auto picturePath = [&](const char* key) { return PagePicturePath(ini, iniPath, key); };
    const QString pageFolder = QFileInfo(iniPath).path() + u'/';

    page->normalBitmap.setBitmap(LoadSkinBitmap(picturePath("Normal"), maxWidth, maxHeight));
    if (!page->normalBitmap)
        return nullptr;

    // Without a form the key colour is not read, so such a page stays rectangular.
    if (form) {
        if (const auto key = ParseTransparentColor(screen("TransparentColor")))
            page->transparentColour = *key;
    }
    const QString mask = screen("Mask");
    if (!mask.isEmpty())
        page->maskPath = pageFolder + mask;

    page->overBitmap.setSource(picturePath("Over"), maxWidth, maxHeight, TSkinLook::Keep::UsedAreas);
    page->downBitmap.setSource(picturePath("Down"), maxWidth, maxHeight, TSkinLook::Keep::UsedAreas);
    page->disableBitmap.setSource(picturePath("Disable"), maxWidth, maxHeight, TSkinLook::Keep::UsedAreas);
    page->hideBitmap.setSource(picturePath("Hide"), maxWidth, maxHeight, TSkinLook::Keep::UsedAreas);
    page->colorMaskBitmap.setSource(picturePath("ColorMask"), maxWidth, maxHeight, TSkinLook::Keep::Whole);

    const int offsetX = screen("OffsetX").toInt();
    const int offsetY = screen("OffsetY").toInt();

    for (int i = 0; i < ARROW_COUNT; ++i) {
        page->arrowBitmaps[i] = SharedSkinBitmap(NativePath(folder) + QString::fromLatin1(kArrowFiles[i]));
        if (page->arrowBitmaps[i])
            page->arrowKeyColors[i] = ArrowKeyColour(*page->arrowBitmaps[i], i);
    }

    // imageGiven settles ownership: the destructor hides and deletes only a control that was
    // created here.
    if (image) {
        page->image = image;
        page->imageGiven = true;
    } else {
        page->image = new TSkinImage(form);
        if (form)
            page->image->show(); // without a form it stays a hidden, unowned control
    }
    page->image->setEnabled(true);
    page->image->setCursor(Qt::ArrowCursor);
    page->image->attachPage(page.get());

    // Entries that do not parse are skipped. The order matters, since PointerOwner searches from
    // the back and so prefers later elements where they overlap.
    for (const auto& [key, value] : ini.entries(QStringLiteral("BUTTONPOS"))) {
        if (const auto pos = ParseButtonPos(value))
            page->buttons.push_back(MakeButton(*pos, *page, offsetX, offsetY));
    }

    // Element drawing goes to this copy, so the Normal picture stays as loaded.
    page->workBitmap = CopyBitmap24(*page->normalBitmap);
    if (!defaultSkinFontName.isEmpty())
        page->workFont.setFamily(defaultSkinFontName);
    // Points to pixels at 96 per inch in whole numbers: 8 * 96 / 72 = 10. Dividing 96 by 72 first
    // would give 1 and leave the size at 8.
    page->workFont.setPixelSize(kCanvasFontSize * 96 / 72);

    page->image->assignPicture(*page->workBitmap);
    page->image->move(left, top);
    // Key-coloured pixels let the mouse and what lies behind through. A page
    // may cover only part of its form (device pages), so the key shapes its
    // own image control here; PlaceWindow shapes the whole window.
    if (page->transparentColour)
        page->image->setMask(OpaqueRegion(*page->workBitmap, *page->transparentColour));
    return page;
}

TSkinPtr CreateSkin(const QString& folder, const QString& file, QWidget* form, TSkinEvent onClick, int left, int top,
                    int maxWidth, int maxHeight)
{
    return CreateSkin(folder, file, form, nullptr, std::move(onClick), left, top, maxWidth, maxHeight);
}

// True only when the window ends up with a shape. An empty area skips the placement but still
// applies the masks, so the shape can be renewed without moving the window.
bool PlaceWindow(TSkin* page, const QRect& area, bool centre, uint32_t maskKeyColour)
{
    if (!page)
        return false;
    QWidget* form = page->form;
    if (form && page->image && !area.isEmpty()) {
        const int w = page->image->width(), h = page->image->height();
        int x = centre ? area.left() + (area.width() - w) / 2 : area.left();
        int y = centre ? area.top() + (area.height() - h) / 2 : area.top();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize screenSize = screen ? screen->size() : QSize(w, h);
        // Pulled back from the right and bottom edges first, then held at 0, so a window larger
        // than the screen shows its top-left corner: 2000 wide on 1920 gives -80 and then 0.
        if (x + w > screenSize.width())
            x = screenSize.width() - w;
        if (y + h > screenSize.height())
            y = screenSize.height() - h;
        x = std::max(x, 0);
        y = std::max(y, 0);
        form->setGeometry(x, y, w, h);
    }
    if (!form)
        return false;
    QRegion region = MaskRegion(page->maskPath, maskKeyColour);
    // Mask runs are in page coordinates while the form's mask is in its own, so both regions are
    // shifted by the image's position.
    if (page->image && !region.isEmpty())
        region.translate(page->image->pos());
    if (page->transparentColour && page->workBitmap) {
        const QRegion keyRegion = OpaqueRegion(*page->workBitmap, *page->transparentColour).translated(
            page->image ? page->image->pos() : QPoint());
        // With both a mask file and a key colour, only pixels that both keep remain visible.
        region = region.isEmpty() ? keyRegion : region.intersected(keyRegion);
    }
    // Also reached when the two masks share no pixel; the window then becomes a full rectangle
    // instead of vanishing.
    if (region.isEmpty()) {
        form->clearMask();
        return false;
    }
    form->setMask(region);
    return true;
}

// Elements are redrawn only when the family really changes, and captions are measured again
// because their widths depend on the font. Without refresh, the new font shows only as elements
// are next drawn.
void SetSkinFont(TSkin* page, const QString& fontName, int /*charset: Qt fonts cover every script*/, bool refresh)
{
    if (!page)
        return;
    bool changed = false;
    if (!fontName.isEmpty() && fontName != page->workFont.family()) {
        page->workFont.setFamily(fontName);
        changed = true;
    }
    if (refresh && changed)
        RefreshButtons(page, QString(), true);
}

// An empty name means every element; otherwise only the first one with that name is handled.
void RefreshButtons(TSkin* page, const QString& name, bool remeasure)
{
    if (!page)
        return;
    for (auto& button : page->buttons) {
        if (!name.isEmpty() && button->name != name)
            continue;
        // The caption is applied again before drawing because this element's clickable area
        // depends on the measured text.
        if (remeasure && button->hitFollowsCaption)
            ApplyCaption(page, button.get(), button->caption, false);
        DrawButton(page, button.get());
        if (!name.isEmpty())
            break;
    }
    FlushImage(page, true);
}

namespace {

// Taking the changed area also empties it, so a forced flush does not leave old rectangles behind
// for the next one.
void ShowDrawn(TSkin* page, bool force, bool now)
{
    if (!page || !(force || page->dirty))
        return;
    // A forced flush shows the whole bitmap; otherwise only what was drawn.
    const QRegion changed = page->changedArea.take();
    if (page->image && page->workBitmap) {
        // A dirty page with no recorded area is shown whole, since there is nothing to tell which
        // part changed.
        if (force || changed.isEmpty())
            page->image->assignPicture(*page->workBitmap);
        else
            page->image->showChanges(*page->workBitmap, changed, now);
    }
    page->dirty = false;
}

} // namespace

void FlushImage(TSkin* page, bool force)
{
    ShowDrawn(page, force, false);
}

// Never forced, so it does nothing when no drawing is pending.
void FlushImageNow(TSkin* page)
{
    ShowDrawn(page, false, true);
}

// Names need not be unique; the first match wins, as in RefreshButtons.
TSkinButton* FindButton(TSkin* page, const QString& name)
{
    if (!page)
        return nullptr;
    for (auto& button : page->buttons)
        if (button->name == name)
            return button.get();
    return nullptr;
}

void BringImageToFront(TSkin* page)
{
    if (page && page->image)
        page->image->raise();
}

// The array must hold at least count names. Returns the first match, or -1, which is also the
// result for a count of 0.
int IndexOfName(const QString& name, const QString* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (names[i] == name)
            return i;
    return -1;
}

int IndexOfName(const QString& name, const QStringList& names)
{
    return IndexOfName(name, names.constData(), int(names.size()));
}
