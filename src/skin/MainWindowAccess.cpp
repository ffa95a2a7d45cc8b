/*
 * Tries the main window's non-empty rectangle, then the whole primary screen, and returns an empty
 * rectangle without either.
 */
#include "skin/MainWindowAccess.h"

#include <QGuiApplication>
#include <QScreen>

QRect CentringArea(const IMainWindow* main)
{
    if (main) {
        const QRect area = main->WindowRect();
        if (!area.isEmpty())
            return area;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}
