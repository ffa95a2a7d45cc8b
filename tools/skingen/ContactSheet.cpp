#include "ContactSheet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>
#include <map>
#include <vector>

namespace skingen {
namespace {

struct IniPage {
    std::map<QString, QString> screen;
    std::vector<std::pair<QString, QRect>> elements;
};

IniPage ReadIni(const QString& path)
{
    IniPage page;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return page;
    QString section;
    static const QRegularExpression element(R"(^([^,]+),[^0-9]*(\d+),(\d+),(\d+),(\d+))");
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            section = line.mid(1, line.size() - 2).toUpper();
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (section == "SCREEN") {
            page.screen[key.toLower()] = value;
        } else if (section == "BUTTONPOS") {
            const auto m = element.match(value);
            if (m.hasMatch())
                page.elements.push_back({m.captured(1), QRect(m.captured(2).toInt(), m.captured(3).toInt(),
                                                              m.captured(4).toInt(), m.captured(5).toInt())});
        }
    }
    return page;
}

QFont LabelFont(int px, bool bold = true)
{
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QImage Layout(const QImage& normal, const IniPage& page)
{
    QImage image = normal.convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(LabelFont(9, false));
    for (const auto& [name, rect] : page.elements) {
        p.setPen(QPen(QColor(0, 220, 255, 170), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        p.setPen(QColor(255, 240, 120));
        p.drawText(rect.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, name);
    }
    return image;
}

bool PageSheet(const QString& iniPath, const QString& skinDir, const QString& outFile)
{
    const IniPage page = ReadIni(iniPath);
    const QDir folder = QFileInfo(iniPath).absoluteDir();
    const QImage normal(folder.filePath(page.screen.count("normal") ? page.screen.at("normal") : QString()));
    if (normal.isNull())
        return false;
    std::vector<std::pair<QString, QImage>> looks;
    for (const char* name : {"Normal", "Over", "Down"}) {
        const auto it = page.screen.find(QString(name).toLower());
        looks.push_back({name, it == page.screen.end() ? QImage() : QImage(folder.filePath(it->second))});
    }
    const int gap = 16, title = 34, label = 20;
    const QSize s = normal.size();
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
    const int y = title + label + s.height() + gap;
    p.drawText(QRect(gap, y, s.width(), label), Qt::AlignVCenter, "Elements");
    p.drawImage(gap, y + label, Layout(normal, page));
    p.end();
    return sheet.save(outFile);
}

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
    files.sort();
    const int scale = 3, gap = 14, label = 16, width = 1400;
    int x = gap, y = gap, rowHeight = 0;
    std::vector<std::tuple<QString, QImage, QPoint>> placed;
    for (const QString& path : files) {
        const QImage image(path);
        if (image.isNull())
            continue;
        const int k = image.width() > 200 ? 1 : scale;
        const QSize size = image.size() * k;
        const int w = std::max(size.width(), 170);
        if (x + w > width) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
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

} // namespace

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
        name.replace('/', '_').chop(4);
        if (!PageSheet(ini, skinDir, QDir(outDir).filePath(name + ".png"))) {
            error = ini + ": no Normal picture";
            return false;
        }
        ++count;
    }
    if (count == 0) {
        error = skinDir + ": no skin pages";
        return false;
    }
    if (!LooseSheet(skinDir, QDir(outDir).filePath("loose_pictures.png"))) {
        error = "loose pictures: cannot write";
        return false;
    }
    return true;
}

} // namespace skingen
