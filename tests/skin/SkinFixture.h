#pragma once
// Small skins written by the tests themselves: BMP files of any depth, page
// pictures filled with known colours, and description files.
#include "skin/Skin.h"
#include "skin/SkinImage.h"
#include "support/BmpWriter.h"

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
