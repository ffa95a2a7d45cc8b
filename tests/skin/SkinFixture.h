#pragma once
// Small skins written by the tests themselves: BMP files of any depth, page
// pictures filled with known colours, and description files.
#include "skin/Skin.h"
#include "skin/SkinImage.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace skintest {

inline void PutLe(QByteArray& b, qsizetype at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

struct BmpLayout {
    int width = 4;
    int height = 3;
    int bpp = 24;
    bool topDown = false;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;   // bit fields for 16/32 bits
    std::vector<uint32_t> palette; // 0x00RRGGBB entries
    // Stored value of the pixel at (x, y), y = 0 the top row: a palette index,
    // a 16-bit word, or 0x00RRGGBB for 24 and 32 bits.
    std::function<uint32_t(int x, int y)> pixel;
};

// A BMP file with a 40-byte info header (masks after it when given).
inline QByteArray MakeBmp(const BmpLayout& s)
{
    const int stride = ((s.width * s.bpp + 31) / 32) * 4;
    const int paletteBytes = int(s.palette.size()) * 4;
    const int maskBytes = int(s.masks.size()) * 4;
    const int offset = 14 + 40 + maskBytes + paletteBytes;
    QByteArray b(offset + stride * s.height, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLe(b, 2, uint32_t(b.size()), 4);
    PutLe(b, 10, uint32_t(offset), 4);
    PutLe(b, 14, 40, 4);
    PutLe(b, 18, uint32_t(s.width), 4);
    PutLe(b, 22, uint32_t(s.topDown ? -s.height : s.height), 4);
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, uint32_t(s.bpp), 2);
    PutLe(b, 30, s.compression, 4);
    PutLe(b, 46, uint32_t(s.palette.size()), 4);
    for (size_t i = 0; i < s.masks.size(); ++i)
        PutLe(b, 54 + qsizetype(i) * 4, s.masks[i], 4);
    for (size_t i = 0; i < s.palette.size(); ++i)
        PutLe(b, 54 + maskBytes + qsizetype(i) * 4, s.palette[i], 4);
    for (int y = 0; y < s.height; ++y) {
        const int stored = s.topDown ? y : s.height - 1 - y;
        const qsizetype row = offset + qsizetype(stored) * stride;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = s.pixel(x, y);
            switch (s.bpp) {
            case 1: if (v & 1) b[row + x / 8] = char(uint8_t(b[row + x / 8]) | (0x80 >> (x % 8))); break;
            case 4: b[row + x / 2] = char(uint8_t(b[row + x / 2]) | ((v & 15) << ((x & 1) ? 0 : 4))); break;
            case 8: b[row + x] = char(v); break;
            case 16: PutLe(b, row + x * 2, v, 2); break;
            case 24: PutLe(b, row + x * 3, v, 3); break;
            case 32: PutLe(b, row + x * 4, v, 4); break;
            }
        }
    }
    return b;
}

// 0x00BBGGRR -> the 0x00RRGGBB a 24-bit BMP stores little-endian as B, G, R.
inline uint32_t Stored(uint32_t colour)
{
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A 24-bit picture whose pixel (x, y) has the colour given (0x00BBGGRR).
inline QByteArray MakeBmp24(int w, int h, std::function<uint32_t(int, int)> colour)
{
    BmpLayout s;
    s.width = w;
    s.height = h;
    s.bpp = 24;
    s.pixel = [colour](int x, int y) { return Stored(colour(x, y)); };
    return MakeBmp(s);
}

inline QByteArray Solid(int w, int h, uint32_t colour)
{
    return MakeBmp24(w, h, [colour](int, int) { return colour; });
}

// Distinct solid colours for the page looks, so a test can tell which look an
// element shows by one pixel.
constexpr uint32_t kNormal = 0x202020;
constexpr uint32_t kOver = 0x404040;
constexpr uint32_t kDown = 0x606060;
constexpr uint32_t kDisable = 0x808080;
constexpr uint32_t kHide = 0xA0A0A0;

// A temporary skin folder with one page file and its pictures.
class SkinFolder {
public:
    SkinFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString folder() const { return dir_.path() + u'/'; }
    QString path(const QString& name) const { return folder() + name; }

    void write(const QString& name, const QByteArray& data) { ASSERT_TRUE(WriteFile(path(name), data)); }

    // Writes "page.ini" (or another name) with a SCREEN section of the given
    // extra lines and the BUTTONPOS lines.
    void writePage(const QString& screenLines, const QStringList& buttons, const QString& name = "page.ini")
    {
        QByteArray text = "[SCREEN]\r\n" + screenLines.toUtf8() + "\r\n[BUTTONPOS]\r\n";
        int i = 0;
        for (const QString& b : buttons)
            text += "B" + QByteArray::number(i++) + "=" + b.toUtf8() + "\r\n";
        write(name, text);
    }

    // The five looks as solid pictures, w x h.
    void writeLooks(int w, int h)
    {
        write("normal.bmp", Solid(w, h, kNormal));
        write("over.bmp", Solid(w, h, kOver));
        write("down.bmp", Solid(w, h, kDown));
        write("disable.bmp", Solid(w, h, kDisable));
        write("hide.bmp", Solid(w, h, kHide));
    }

    static QString looksLines()
    {
        return "Normal=normal.bmp\r\nOver=over.bmp\r\nDown=down.bmp\r\nDisable=disable.bmp\r\nHide=hide.bmp";
    }

private:
    QTemporaryDir dir_;
};

// Sends a real mouse event to a page's image control.
inline void SendMouse(TSkinImage* image, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(image->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
}

inline void Move(TSkinImage* image, QPoint pos, bool down = false)
{
    SendMouse(image, QEvent::MouseMove, pos, down ? Qt::LeftButton : Qt::NoButton);
}
inline void Press(TSkinImage* image, QPoint pos) { SendMouse(image, QEvent::MouseButtonPress, pos, Qt::LeftButton); }
inline void Release(TSkinImage* image, QPoint pos) { SendMouse(image, QEvent::MouseButtonRelease, pos, Qt::NoButton); }
inline void Click(TSkinImage* image, QPoint pos)
{
    Move(image, pos);
    Press(image, pos);
    Release(image, pos);
}

// A shown, active frameless window to put pages on.
inline void ShowActive(QWidget* form)
{
    form->setWindowFlags(Qt::FramelessWindowHint);
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    QApplication::processEvents();
}

} // namespace skintest
