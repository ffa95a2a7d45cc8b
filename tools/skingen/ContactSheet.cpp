/*
 * Renders a skin folder into PNG pictures for looking over by eye. ReadIni turns a description
 * file into an IniPage, whose picture names and element rectangles drive the drawing that follows.
 * PageSheet and LooseSheet lay the pictures out as they are, while Preview and DialogPreview
 * compose a window from them, with captions looked up by element name in the fixed tables.
 * WriteContactSheets runs these steps in turn and stops at the first that fails. Pages refer to
 * pictures relative to their own description file, and element rectangles are relative to the
 * page's picture.
 */
#include "ContactSheet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>
#include <map>
#include <vector>

namespace skingen {
namespace {

// Both rectangles are in pixels of the page's own picture, so a page placed inside a window needs
// its corner added before drawing.
struct IniElement {
    QString name;
    QRect rect;
    QRect caption; // the element rectangle unless the line gives an inner one
};

// The keys of screen are stored in lower case, so look them up as "normal" or "colormask". The
// elements keep the order of the file, which is also the order they are drawn in.
struct IniPage {
    std::map<QString, QString> screen;
    std::vector<IniElement> elements;

    // The match is exact, including case, and the first of several equal names wins. The pointer
    // leads into the elements vector, so it holds only while the page lives and the vector is
    // unchanged. Null means the page has no such element.
    const IniElement* find(const QString& name) const
    {
        for (const IniElement& e : elements)
            if (e.name == name)
                return &e;
        return nullptr;
    }
};

// A file that cannot be opened gives an empty page, not an error. Callers notice it because the
// page then has no normal picture.
IniPage ReadIni(const QString& path)
{
    IniPage page;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return page;
    QString section;
    // Captures the name up to the first comma, then four numbers and, if present, four more. Text
    // between the name and the first number is skipped and must hold no digit, or that digit would
    // start the rectangle. "Ok,10,20,60,24" gives the name Ok and a 60 by 24 rectangle at 10, 20.
    static const QRegularExpression element(R"(^([^,]+),[^0-9]*(\d+),(\d+),(\d+),(\d+)(?:,(\d+),(\d+),(\d+),(\d+))?)");
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            // Drops the first and last character, the brackets, which works because the line is
            // already trimmed. Upper case makes section names match however they are written.
            section = line.mid(1, line.size() - 2).toUpper();
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (section == "SCREEN") {
            // A repeated key replaces the earlier value, unlike repeated elements, which are all
            // kept.
            page.screen[key.toLower()] = value;
        } else if (section == "BUTTONPOS") {
            // The element's name comes from the value, so the key left of the equals sign plays no
            // part. Lines that do not fit the pattern are passed over.
            const auto m = element.match(value);
            if (!m.hasMatch())
                continue;
            const QRect rect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
            // Group 6 is empty when the optional second rectangle is absent. Both rectangles are
            // read as x, y, width and height, not as two corners.
            const QRect caption = m.captured(6).isEmpty() ? rect
                                                          : QRect(m.captured(6).toInt(), m.captured(7).toInt(),
                                                                  m.captured(8).toInt(), m.captured(9).toInt());
            page.elements.push_back({m.captured(1), rect, caption});
        }
    }
    return page;
}

// A size in pixels does not depend on the screen's dpi, so the text keeps fitting the fixed label
// heights of the sheets.
QFont LabelFont(int px, bool bold = true)
{
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Draws on a converted copy and leaves the caller's picture as it was, which PageSheet also needs
// for its size.
QImage Layout(const QImage& normal, const IniPage& page)
{
    QImage image = normal.convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(LabelFont(9, false));
    for (const IniElement& e : page.elements) {
        p.setPen(QPen(QColor(0, 220, 255, 170), 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the right and bottom of the rectangle given
        // to drawRect. With the correction, a 60 wide element at x 10 is outlined from 10 to 69,
        // its true last column.
        p.drawRect(e.rect.adjusted(0, 0, -1, -1));
        p.setPen(QColor(255, 240, 120));
        p.drawText(e.rect.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, e.name);
    }
    return image;
}

// Only the Normal picture is required, since its size sets the whole grid. A missing Over or Down
// picture leaves its place empty under its label.
bool PageSheet(const QString& iniPath, const QString& skinDir, const QString& outFile)
{
    const IniPage page = ReadIni(iniPath);
    const QDir folder = QFileInfo(iniPath).absoluteDir();
    // Without a normal entry the path names only the folder, which loads as a null image and ends
    // in the return below.
    const QImage normal(folder.filePath(page.screen.count("normal") ? page.screen.at("normal") : QString()));
    if (normal.isNull())
        return false;
    std::vector<std::pair<QString, QImage>> looks;
    // Each name serves twice: as the label on the sheet and, in lower case, as the key into
    // screen.
    for (const char* name : {"Normal", "Over", "Down"}) {
        const auto it = page.screen.find(QString(name).toLower());
        looks.push_back({name, it == page.screen.end() ? QImage() : QImage(folder.filePath(it->second))});
    }
    const int gap = 16, title = 34, label = 20;
    const QSize s = normal.size();
    // Three columns and two rows, each row with a label strip. For a 200 by 100 picture that is 16
    // + 3 * 216 = 664 wide and 34 + 2 * 136 = 306 high.
    QImage sheet(gap + 3 * (s.width() + gap), title + 2 * (label + s.height() + gap), QImage::Format_RGB32);
    sheet.fill(QColor(58, 58, 64));
    QPainter p(&sheet);
    p.setPen(Qt::white);
    p.setFont(LabelFont(16));
    p.drawText(QRect(gap, 4, sheet.width(), title - 4), Qt::AlignVCenter,
               QDir(skinDir).relativeFilePath(iniPath) + QString("   %1 x %2").arg(s.width()).arg(s.height()));
    p.setFont(LabelFont(12));
    int x = gap;
    for (const auto& [name, image] : looks) {
        p.setPen(QColor(220, 220, 226));
        p.drawText(QRect(x, title, s.width(), label), Qt::AlignVCenter, name);
        if (!image.isNull())
            p.drawImage(x, title + label, image);
        x += s.width() + gap;
    }
    // Top of the second row, one label, picture and gap further down: 34 + 20 + 100 + 16 = 170 for
    // a picture 100 high.
    const int y = title + label + s.height() + gap;
    p.drawText(QRect(gap, y, s.width(), label), Qt::AlignVCenter, "Elements");
    p.drawImage(gap, y + label, Layout(normal, page));
    p.end();
    return sheet.save(outFile);
}

// Works in two passes, because the height of the sheet is known only after every picture has its
// place. With no pictures it still writes a 1400 by 28 sheet.
bool LooseSheet(const QString& skinDir, const QString& outFile)
{
    QStringList files;
    QDirIterator it(skinDir, {"*.bmp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        if (!name.startsWith("skin_"))
            files << path;
    }
    // The directory iterator promises no order, so sorting keeps the sheet the same from run to
    // run.
    files.sort();
    const int scale = 3, gap = 14, label = 16, width = 1400;
    int x = gap, y = gap, rowHeight = 0;
    std::vector<std::tuple<QString, QImage, QPoint>> placed;
    for (const QString& path : files) {
        const QImage image(path);
        if (image.isNull())
            continue;
        // Pictures up to 200 pixels wide are tripled, wider ones keep their size: 200 becomes 600,
        // but 201 stays 201.
        const int k = image.width() > 200 ? 1 : scale;
        const QSize size = image.size() * k;
        // Narrow pictures still take 170 pixels, to leave room for the file name above them.
        const int w = std::max(size.width(), 170);
        // Starts a new row when the picture would cross the right edge. rowHeight must go back to
        // 0, or one tall row would stretch all the rows after it.
        if (x + w > width) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        // The point is the corner of the name strip. The picture itself goes one label height
        // lower in the second pass.
        placed.push_back({QDir(skinDir).relativeFilePath(path), image.scaled(size), QPoint(x, y)});
        x += w + gap;
        rowHeight = std::max(rowHeight, size.height() + label);
    }
    QImage sheet(width, y + rowHeight + gap, QImage::Format_RGB32);
    sheet.fill(QColor(58, 58, 64));
    QPainter p(&sheet);
    p.setFont(LabelFont(10, false));
    p.setPen(Qt::white);
    for (const auto& [name, image, at] : placed) {
        p.drawText(QRect(at.x(), at.y(), 300, label), Qt::AlignVCenter, name);
        p.drawImage(at + QPoint(0, label), image);
    }
    p.end();
    return sheet.save(outFile);
}


// --- the composed preview: the main window with one device page, the
// keyboard picture tinted, and English sample captions where the program
// writes its own ---

struct Caption {
    // Compared exactly with the element names of the page, and a caption whose element is not
    // found is left out.
    const char* element;
    const char* text;
    // Converted to pixels at 96 dpi in DrawCaptions.
    int points;
    QRgb colour;
    int align; // -1 left, 0 centre, 1 right
    bool wrap;
};

// These carry no alpha byte. QColor built from a QRgb ignores alpha and is opaque, so the captions
// are drawn solid.
constexpr QRgb kGrey = 0x808080, kSilver = 0xC0C0C0, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

// For skin_main.ini. The tab captions and the page caption are not here, because their colour or
// text depends on the page shown and Preview adds them itself.
const Caption kMainCaptions[] = {
    {"Device Select Popup", "VX70LUM", 14, kWhite, 0, false},
    {"Device Caption1", "VX70LUM", 10, kGrey, 0, false},
    {"SW/FW Version", "SW: 1.0.0, FW: 1.04", 10, kWhite, -1, false},
    {"Language", "ENGLISH", 10, kGrey, 0, false},
    {"Profile Select", "PROFILE1", 14, kGrey, 0, false},
    {"Profile Management", "GAME PROFILE MANAGEMENT", 14, kGrey, 0, true},
    {"Light Sync", "LIGHTING SYNCHRONIZATION", 14, kGrey, 0, true},
    {"Device Caption", "VX70LUM", 10, kGrey, 1, false},
    {"RESET DEFAULT", "Default", 12, kGrey, 0, false},
    {"Reset", "RESET", 12, kGrey, 0, false},
    {"Import", "Import", 12, kGrey, 0, false},
    {"Export", "Export", 12, kGrey, 0, false},
    {"Update Button", "UPDATE", 12, kYellow, 0, false},
    {"Ok", "OK", 12, kGrey, 0, false},
    {"Apply", "SAVE", 12, kGrey, 0, false},
    {"Cancel", "CANCEL", 12, kGrey, 0, false},
    {"SW Version", "1.0.0", 10, kWhite, 0, false},
    {"HW Version", "FW: 1.04", 10, kWhite, 0, false},
    {"Web", "Web site", 10, kGrey, 0, false},
};

// For page index 0. The delay and speed figures are plain text with no link to the slider
// positions set in Preview, so change both together.
const Caption kPerformanceCaptions[] = {
    {"Key Mode Caption", "N Key Rollover", 12, kWhite, -1, false},
    {"Key Std Mode Caption", "16 key", 10, kGrey, 0, false},
    {"Key Game Mode Caption", "Full Key", 10, kGrey, 0, false},
    {"Key Std Mode", "16 key", 12, kGrey, 0, false},
    {"Key Game Mode", "Full Key", 12, kWhite, 0, false},
    {"Repeat Delay Caption", "Repeat Delay...0.50 Sec.", 10, kWhite, -1, false},
    {"Slow Caption", "slow", 10, kGrey, -1, false},
    {"Fast Caption", "fast", 10, kGrey, 1, false},
    {"Repeat Speed Caption", "Repeat Speed...30.00 T/S.", 10, kWhite, -1, false},
    {"Repeat Speed Slow Caption", "slow", 10, kGrey, -1, false},
    {"Repeat Speed Fast Caption", "fast", 10, kGrey, 1, false},
    {"Test Repeat Caption", "Test Repeat Delay Speed", 10, kGrey, -1, false},
};

// For page index 1. The values 255, 85 and 0 match the colour that Preview fills into the Color
// Preview swatch.
const Caption kBacklightCaptions[] = {
    {"Backlight Effect Caption", "Backlight Effect", 12, kWhite, -1, false},
    {"LightEffect", "Backlight Effect", 10, kWhite, -1, false},
    {"Backlight Effect", "Hundreds of flowers", 10, kSilver, -1, false},
    {"LightEffect UserMode", "Customize", 10, kGrey, -1, false},
    {"SideLightEffectCaption", "Side lighting effect", 10, kWhite, -1, false},
    {"Side Backlight Effect", "Colorful cycle", 10, kSilver, -1, false},
    {"Basic Color Caption", "Basic Color", 12, kWhite, -1, false},
    {"Color Preview Caption", "Preview", 10, kGrey, -1, false},
    {"Color Preview R Caption", "R:", 10, kGrey, 0, false},
    {"Color Preview G Caption", "G:", 10, kGrey, 0, false},
    {"Color Preview B Caption", "B:", 10, kGrey, 0, false},
    {"Color Preview R", "255", 10, kWhite, 0, false},
    {"Color Preview G", "85", 10, kWhite, 0, false},
    {"Color Preview B", "0", 10, kWhite, 0, false},
    {"Brightness Caption", "Brightness", 12, kWhite, -1, false},
    {"Brightness Dark Caption", "dim", 10, kGrey, -1, false},
    {"Brightness Light Caption", "bright", 10, kGrey, 1, false},
    {"Speed Caption", "Speed", 12, kWhite, -1, false},
    {"Speed Slow Caption", "slow", 10, kGrey, -1, false},
    {"Speed Fast Caption", "fast", 10, kGrey, 1, false},
};

// For page index 2. As with the other tables, the rows are drawn in order, so a later caption lies
// over an earlier one where they meet.
const Caption kAssignmentCaptions[] = {
    {"Macro Button Caption", "Key Setting", 12, kWhite, -1, false},
    {"MacroLabel1", "G1", 10, kWhite, 0, false},   {"MacroLabel2", "G2", 10, kWhite, 0, false},
    {"MacroLabel3", "G3", 10, kWhite, 0, false},   {"MacroLabel4", "G4", 10, kWhite, 0, false},
    {"MacroLabel5", "G5", 10, kWhite, 0, false},   {"MacroLabel6", "G6", 10, kWhite, 0, false},
    {"MacroLabel7", "G7", 10, kWhite, 0, false},   {"MacroLabel8", "G8", 10, kWhite, 0, false},
    {"MacroLabel9", "G9", 10, kWhite, 0, false},   {"MacroLabel10", "G10", 10, kWhite, 0, false},
    {"Macro Button1", "Play / pause", 10, kGrey, 0, false},
    {"Macro Button2", "Ctrl+Alt+Delete", 10, kGrey, 0, false},
    {"Macro Button3", "Tilt wheel Right click", 10, kGrey, 0, false},
    {"Macro Button4", "Button off", 10, kGrey, 0, false},
    {"Macro Button5", "Launch Program", 10, kGrey, 0, false},
    {"Macro Button6", "Volume +", 10, kGrey, 0, false},
    {"Macro Button7", "Volume -", 10, kGrey, 0, false},
    {"Macro Button8", "Button off", 10, kGrey, 0, false},
    {"Macro Button9", "Select All", 10, kGrey, 0, false},
    {"Macro Button10", "Assign a string", 10, kGrey, 0, false},
    {"G Mode Function Caption", "G Mode function", 12, kWhite, -1, false},
    {"G Mode On Caption", "ON", 8, kGrey, 0, false},
    {"G Mode Off Caption", "OFF", 8, kGrey, 0, false},
    {"G Mode On", "ON", 12, kWhite, 0, false},
    {"G Mode Off", "OFF", 12, kGrey, 0, false},
    {"G Mode Option Dis Alt_Tab", "Disable Alt + Tab", 10, kGrey, -1, false},
    {"G Mode Option Dis Alt_F4", "Disable Alt + F4", 10, kGrey, -1, false},
    {"G Mode Option Dis Shift_Tab", "Disable Shift + Tab", 10, kGrey, -1, false},
    {"G Mode Option Dis win", "Disable Windows Key, Menu", 10, kWhite, -1, false},
    {"G Mode Option Swap WASD", "Exchange keys (WASD & arrow keys)", 10, kGrey, -1, false},
};

// look must be in lower case, as ReadIni stores the keys. A missing entry and an unreadable
// picture both come back as a null image. The common RGB32 format lets the pixel loops compare
// colours without regard to the file's own format.
QImage LoadLook(const QString& iniPath, const IniPage& page, const char* look)
{
    const auto it = page.screen.find(look);
    return it == page.screen.end() ? QImage()
                                   : QImage(QFileInfo(iniPath).absoluteDir().filePath(it->second))
                                         .convertToFormat(QImage::Format_RGB32);
}

// at is the corner of the page inside the painted picture: zero for a window's own captions, the
// Page Pos corner for a device page. end is one past the last caption.
void DrawCaptions(QPainter& p, const IniPage& page, QPoint at, const Caption* begin, const Caption* end)
{
    for (const Caption* c = begin; c != end; ++c) {
        const IniElement* e = page.find(c->element);
        if (!e)
            continue;
        QFont font("DejaVu Sans");
        // Whole-number conversion that rounds down: 10 points give 13 pixels, 12 give 16 and 14
        // give 18.
        font.setPixelSize(c->points * 96 / 72);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(c->colour));
        QRect r = e->caption.translated(at);
        int flags = Qt::AlignVCenter;
        if (c->align < 0) {
            r.adjust(4, 0, 0, 0);
            flags |= Qt::AlignLeft;
        } else if (c->align > 0) {
            r.adjust(0, 0, -4, 0);
            flags |= Qt::AlignRight;
        } else {
            flags |= Qt::AlignHCenter;
        }
        if (c->wrap)
            flags |= Qt::TextWordWrap;
        // Shortened to the width left after the side margin was taken off. Wrapped text is not
        // shortened, and whatever does not fit is cut by the clip rectangle.
        const QString text = c->wrap ? QString(c->text) : p.fontMetrics().elidedText(c->text, Qt::ElideRight, r.width());
        // Saving and restoring keeps the clip from staying on the caller's painter, where it would
        // cut everything drawn later.
        p.save();
        p.setClipRect(r);
        p.drawText(r, flags, text);
        p.restore();
    }
}

// What the program does with a lit key: tint where the colour mask is dark.
void TintKeys(QImage& keyboard, const QImage& mask, const IniPage& page)
{
    // Each rectangle must lie inside both the keyboard and the mask, because pixels are read from
    // the two at the same position.
    for (const IniElement& e : page.elements) {
        // The hue follows the key's horizontal centre, giving a rainbow from left to right. The
        // factor 0.85 stops it before it comes round to red again: a key at half the width gets
        // 0.425, a green.
        const double hue = double(e.rect.center().x()) / keyboard.width();
        const QColor light = e.name.startsWith("STATE_LED") ? QColor(0xA6, 0xCA, 0xF0) : QColor::fromHsvF(hue * 0.85, 1, 1);
        // QRect's bottom and right are the last row and column inside the rectangle, hence the <=
        // in both loops.
        for (int y = e.rect.top(); y <= e.rect.bottom(); ++y)
            for (int x = e.rect.left(); x <= e.rect.right(); ++x) {
                const QRgb m = mask.pixel(x, y);
                // One channel above 10 is enough to count the mask as light there and leave the
                // pixel untinted.
                if (qRed(m) > 10 || qGreen(m) > 10 || qBlue(m) > 10)
                    continue;
                const QRgb old = keyboard.pixel(x, y);
                const int a = 120;
                // Mixes 120 parts of light with 135 parts of the old colour, out of 256. A channel
                // of 100 under a light of 255 becomes (30600 + 13500) / 256 = 172.
                keyboard.setPixel(x, y, qRgb((a * light.red() + (255 - a) * qRed(old)) / 256,
                                             (a * light.green() + (255 - a) * qGreen(old)) / 256,
                                             (a * light.blue() + (255 - a) * qBlue(old)) / 256));
            }
    }
}

// A slider at value/range: the Down picture up to the thumb, then the thumb.
void DrawSlider(QImage& image, const QImage& down, const QImage& thumb, const IniElement& e, double value)
{
    // The middle pixel of the thumb's left edge gives the background colour, and pixels of that
    // colour are not copied. That pixel must therefore lie outside the thumb's shape.
    const QColor key = thumb.pixelColor(0, thumb.height() / 2);
    // The thumb stays within the slider, so only the remaining width is travel. A 200 wide slider
    // with a 20 wide thumb at 0.6 puts the thumb 108 pixels in.
    const int travel = e.rect.width() - thumb.width();
    const int left = e.rect.left() + int(travel * value + 0.5);
    QPainter p(&image);
    // The filled part ends under the middle of the thumb, so the thumb hides the seam.
    const QRect fill(e.rect.left(), e.rect.top(), left + thumb.width() / 2 - e.rect.left(), e.rect.height());
    p.drawImage(fill.topLeft(), down.copy(fill));
    // The painter has to finish before the thumb is written straight into the image's pixels.
    p.end();
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x)
            if (thumb.pixelColor(x, y) != key)
                image.setPixelColor(left + x, e.rect.top() + y, thumb.pixelColor(x, y));
}

// Takes null so that the result of find can be passed on unchecked. It fills the caption
// rectangle, so an element with a smaller inner one keeps its frame.
void FillSwatch(QImage& image, const IniElement* e, QColor colour)
{
    if (!e)
        return;
    QPainter p(&image);
    p.fillRect(e->caption, colour);
}

// pageIndex must be 0, 1 or 2, as it picks from pageFiles and tabs without a check. The page and
// the keyboard are finished in their own pictures first, then placed in the window, and the
// captions and the window's shape come last.
bool Preview(const QString& skinDir, int pageIndex, const QString& outFile)
{
    const QString mainIni = QDir(skinDir).filePath("skin_main.ini");
    const char* const pageFiles[] = {"VX70LUM/skin_performance.ini", "VX70LUM/skin_backlight.ini",
                                     "VX70LUM/skin_assignment.ini"};
    const QString deviceIni = QDir(skinDir).filePath(pageFiles[pageIndex]);
    const QString keyboardIni = QDir(skinDir).filePath("VX70LUM/skin_keyboard.ini");
    const IniPage main = ReadIni(mainIni), device = ReadIni(deviceIni), keyboard = ReadIni(keyboardIni);
    // The keyboard's place is read from the backlight page whichever page is shown, so it sits at
    // the same spot in all three previews.
    const IniPage backlight = ReadIni(QDir(skinDir).filePath(pageFiles[1]));
    const IniElement* pagePos = main.find("Page Pos");
    const IniElement* keyboardPos = backlight.find("Keyboard Pos");
    QImage window = LoadLook(mainIni, main, "normal");
    QImage page = LoadLook(deviceIni, device, "normal");
    QImage keys = LoadLook(keyboardIni, keyboard, "normal");
    const QImage mask = LoadLook(keyboardIni, keyboard, "colormask");
    // pagePos and keyboardPos are used without a further check below, so this has to come before
    // any drawing.
    if (window.isNull() || page.isNull() || keys.isNull() || mask.isNull() || !pagePos || !keyboardPos)
        return false;

    // the device page: sliders and swatches as the program shows them
    const QImage pageDown = LoadLook(deviceIni, device, "down");
    const QImage thumb = QImage(QDir(skinDir).filePath("scroll_arrow_up.bmp")).convertToFormat(QImage::Format_RGB32);
    // Values are fractions of the thumb's travel. One list serves all pages, because a slider the
    // current page does not have is skipped.
    for (const auto& [name, value] : {std::pair{"Repeat Delay", 1 / 3.0}, {"Repeat Speed", 1.0}, {"Brightness", 0.6},
                                      {"Speed", 0.4}})
        if (const IniElement* e = device.find(name))
            DrawSlider(page, pageDown, thumb, *e, value);
    const QColor basic[] = {QColor(255, 0, 0), QColor(255, 85, 0), QColor(255, 255, 0), QColor(0, 255, 0),
                            QColor(0, 255, 255), QColor(0, 0, 255), QColor(255, 0, 255), QColor(255, 255, 255)};
    // Elements count from 1 and the array from 0, so red goes to Basic Color1 and white to Basic
    // Color8.
    for (int i = 0; i < 8; ++i)
        FillSwatch(page, device.find(QString("Basic Color%1").arg(i + 1)), basic[i]);
    if (const IniElement* rainbow = device.find("Basic Color9")) {
        QLinearGradient g(rainbow->caption.topLeft(), rainbow->caption.topRight());
        g.setColorAt(0, Qt::red);
        g.setColorAt(0.33, Qt::blue);
        g.setColorAt(0.66, Qt::green);
        g.setColorAt(1, Qt::red);
        QPainter p(&page);
        p.fillRect(rainbow->caption, g);
    }
    FillSwatch(page, device.find("Color Preview"), QColor(255, 85, 0));
    if (pageIndex == 0) {
        // The chosen mode is shown by copying its area from the Down picture, in line with its
        // white caption in kPerformanceCaptions.
        if (const IniElement* e = device.find("Key Game Mode")) {
            QPainter p(&page);
            p.drawImage(e->rect.topLeft(), pageDown.copy(e->rect));
        }
    }
    if (pageIndex == 2) {
        QPainter p(&page);
        for (const char* name : {"G Mode On", "G Mode Option Dis win", "G Mode Option Dis Alt_Tab"})
            if (const IniElement* e = device.find(name))
                p.drawImage(e->rect.topLeft(), pageDown.copy(e->rect));
    }
    // Must run before the keyboard is drawn into the window, since it changes the keys picture in
    // place.
    TintKeys(keys, mask, keyboard);

    // the shown tab is on, the others plain
    const QImage windowDown = LoadLook(mainIni, main, "down");
    QPainter p(&window);
    const IniElement* tab = main.find(QString("Page%1").arg(pageIndex + 1));
    if (tab)
        p.drawImage(tab->rect.topLeft(), windowDown.copy(tab->rect));
    // The previews cover three pages, and the fourth tab takes its area from the hide picture
    // instead.
    if (const IniElement* page4 = main.find("Page4"))
        p.drawImage(page4->rect.topLeft(), LoadLook(mainIni, main, "hide").copy(page4->rect));
    // The page goes in before the keyboard, which lies on top of it and would be covered
    // otherwise.
    p.drawImage(pagePos->rect.topLeft(), page);
    // The keyboard's place is relative to the page, so both corners add up: a page at 200, 100 and
    // a keyboard at 20, 50 give 220, 150.
    p.drawImage(pagePos->rect.topLeft() + keyboardPos->rect.topLeft(), keys);
    p.drawImage(main.find("Device Image")->rect.topLeft(),
                QImage(QDir(skinDir).filePath("VX70LUM/Device_Image.bmp")));
    // Captions follow the pictures, or the pictures would cover them.
    DrawCaptions(p, main, {}, std::begin(kMainCaptions), std::end(kMainCaptions));
    const char* const tabs[] = {"Performance", "Backlight", "Assignment"};
    for (int i = 0; i < 3; ++i) {
        const Caption c{"", tabs[i], 14, i == pageIndex ? kWhite : kGrey, 0, false};
        if (const IniElement* e = main.find(QString("Page%1").arg(i + 1))) {
            // DrawCaptions finds its target by name, so the tab is copied into a page of its own
            // under the empty name that the caption c uses.
            IniPage one;
            one.elements.push_back(*e);
            one.elements.back().name = "";
            DrawCaptions(p, one, {}, &c, &c + 1);
        }
    }
    const Caption pageCaption{"Page Caption", tabs[pageIndex], 10, kGrey, -1, false};
    DrawCaptions(p, main, {}, &pageCaption, &pageCaption + 1);
    // The device page's rectangles start at its own corner, so its captions are moved by the
    // page's place in the window.
    const QPoint at = pagePos->rect.topLeft();
    if (pageIndex == 0)
        DrawCaptions(p, device, at, std::begin(kPerformanceCaptions), std::end(kPerformanceCaptions));
    else if (pageIndex == 1)
        DrawCaptions(p, device, at, std::begin(kBacklightCaptions), std::end(kBacklightCaptions));
    else
        DrawCaptions(p, device, at, std::begin(kAssignmentCaptions), std::end(kAssignmentCaptions));
    p.end();
    // the window's shape, as the desktop shows it
    const QImage shape = LoadLook(mainIni, main, "mask");
    // Pure white in the mask marks what lies outside the window. Those pixels get the same dark
    // grey as the sheets' background, and without a mask the window stays a full rectangle.
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            if (!shape.isNull() && shape.pixel(x, y) == qRgb(255, 255, 255))
                window.setPixel(x, y, qRgb(58, 58, 64));
    return window.save(outFile);
}

// For skin_message.ini. The two message texts wrap, as a single line would be shortened to the
// element's width.
const Caption kMessageCaptions[] = {
    {"Caption Title", "Default", 16, kWhite, 0, false},
    {"Caption Message", "Are you sure you want to reset the current profile to the factory settings?", 12, kWhite, -1,
     true},
    {"Caption Message1", "We recommend saving before resetting your profile!", 8, kWhite, 0, true},
    {"Ok", "OK", 10, kGrey, 0, false},
    {"Cancel", "CANCEL", 10, kGrey, 0, false},
};

// For skin_macro_manager.ini. The element names must keep their exact spelling, underscores and
// capitals included, or the caption is left out.
const Caption kMacroCaptions[] = {
    {"Caption Title", "Macro manager", 16, kWhite, 0, false},
    {"Caption Macro Select", "MACRO SELECT", 10, kWhite, -1, false},
    {"Caption Macro Name", "Assign Macro", 10, kWhite, -1, false},
    {"Caption Macro Data", "Key Combinnation", 10, kWhite, -1, false},
    {"Caption Key SeqEx NO", "NO.", 8, kGrey, 0, false},
    {"Caption Key SeqEx Device", "DEVICE", 8, kGrey, 0, false},
    {"Caption Key SeqEx Action", "ACT.", 8, kGrey, 0, false},
    {"Caption Key SeqEx Key", "KEY", 8, kGrey, -1, false},
    {"BUTTON_Start_Record", "START", 12, kGrey, 0, false},
    {"Caption Insert Option", "PLAYBACK-OPTION", 10, kWhite, -1, false},
    {"Caption Edit Times", "Repeat", 10, kGrey, -1, false},
    {"Caption BUTTON_LoopTimes_Until_Press", "Repeat until key press", 10, kGrey, -1, false},
    {"Caption BUTTON_LoopTimes_Until_Release", "Repeat until key release", 10, kGrey, -1, false},
    {"Caption Delay Time", "DELAY TIME", 10, kWhite, -1, false},
    {"Caption Delay On", "Record delay", 10, kGrey, -1, false},
    {"Caption Delay Off", "Without delay", 10, kGrey, -1, false},
    {"Caption Delay Fixed", "Delay", 10, kGrey, -1, false},
    {"Caption Edit Delay", "ms", 10, kGrey, 0, false},
    {"Caption Record Mode", "RECORD MODE", 10, kWhite, -1, false},
    {"Caption Record Before", "Start Record before", 10, kGrey, -1, false},
    {"Caption Record After", "Start Record after", 10, kGrey, -1, false},
    {"Ok", "SAVE", 10, kGrey, 0, false},
    {"Cancel", "CANCEL", 10, kGrey, 0, false},
};

// A dialog with sample captions, cut to its window shape.
bool DialogPreview(const QString& skinDir, const QString& file, const Caption* begin, const Caption* end,
                   const QString& outFile)
{
    const QString ini = QDir(skinDir).filePath(file);
    const IniPage page = ReadIni(ini);
    QImage window = LoadLook(ini, page, "normal");
    const QImage shape = LoadLook(ini, page, "mask");
    // Only the normal picture is required. Without a mask the dialog is saved uncut.
    if (window.isNull())
        return false;
    QPainter p(&window);
    DrawCaptions(p, page, {}, begin, end);
    // Painting ends before the loop below sets pixels directly. The cut comes after the captions,
    // so text outside the shape goes too.
    p.end();
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            if (!shape.isNull() && shape.pixel(x, y) == qRgb(255, 255, 255))
                window.setPixel(x, y, qRgb(58, 58, 64));
    return window.save(outFile);
}

} // namespace

// error is set only on failure. Pictures written before a failing step stay in outDir.
bool WriteContactSheets(const QString& skinDir, const QString& outDir, QString& error)
{
    if (!QDir().mkpath(outDir)) {
        error = outDir + ": cannot create";
        return false;
    }
    QDirIterator it(skinDir, {"*.ini"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString ini = it.next();
        QString name = QDir(skinDir).relativeFilePath(ini);
        // The folder becomes part of the name, so pages with equal file names in different folders
        // do not overwrite each other. "VX70LUM/skin_keyboard.ini" becomes
        // "VX70LUM_skin_keyboard", the last four characters being the extension.
        name.replace('/', '_').chop(4);
        if (!PageSheet(ini, skinDir, QDir(outDir).filePath(name + ".png"))) {
            error = ini + ": no Normal picture";
            return false;
        }
        ++count;
    }
    // Without this, a folder with no description files would be reported by the previews as
    // missing pages.
    if (count == 0) {
        error = skinDir + ": no skin pages";
        return false;
    }
    for (int page = 0; page < 3; ++page) {
        if (!Preview(skinDir, page, QDir(outDir).filePath(QString("preview_main_page%1.png").arg(page + 1)))) {
            error = "preview: the main page, the device pages or the keyboard picture is missing";
            return false;
        }
    }
    // The second dialog is tried only if the first was written, and both share one error text.
    if (!DialogPreview(skinDir, "skin_message.ini", std::begin(kMessageCaptions), std::end(kMessageCaptions),
                       QDir(outDir).filePath("preview_message.png"))
        || !DialogPreview(skinDir, "skin_macro_manager.ini", std::begin(kMacroCaptions), std::end(kMacroCaptions),
                          QDir(outDir).filePath("preview_macro_manager.png"))) {
        error = "preview: a dialog page is missing";
        return false;
    }
    if (!LooseSheet(skinDir, QDir(outDir).filePath("loose_pictures.png"))) {
        error = "loose pictures: cannot write";
        return false;
    }
    return true;
}

} // namespace skingen
