/*
 * Picks the window a new dialog must stay above, a visible modal dialog before the active window,
 * and makes it the transient parent once winId() has created the dialog's native window.
 */
#include "skin/WindowStacking.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

QWidget* DialogOwner(QWidget* fallback)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : fallback;
}

void StackOverActiveWindow(QWidget* dialog)
{
    QWidget* over = DialogOwner(QApplication::activeWindow());
    if (over == dialog)
        over = nullptr;
    dialog->winId(); // the native window exists from here on
    if (QWindow* window = dialog->windowHandle())
        window->setTransientParent(over ? over->window()->windowHandle() : nullptr);
}
