/*
 * Picks between a modal message box and standard error by the name of the running Qt platform
 * plugin; offscreen and minimal count as no display.
 */
#include "app/PlainMessage.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

bool HasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}

void ShowPlainMessage(const QString& text)
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
        return;
    }
    QMessageBox::information(nullptr, QString(), text);
}
