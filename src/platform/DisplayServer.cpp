/*
 * Takes a snapshot of three environment variables, decides from it alone which Qt platform to
 * request, and writes a non-empty answer back to the environment, where Qt reads it when the
 * application object is created.
 */
#include "platform/DisplayServer.h"

#include <QtGlobal>

QByteArray PreferredQtPlatform(const DisplayEnvironment& environment, bool showsWindows)
{
    if (!environment.qpaPlatform.isEmpty())
        return {};
    if (!showsWindows && environment.display.isEmpty() && environment.waylandDisplay.isEmpty())
        return QByteArrayLiteral("offscreen");
    // With at most one display set there is no choice to make, so Qt decides.
    if (environment.waylandDisplay.isEmpty() || environment.display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

bool LacksXServer(const DisplayEnvironment& environment)
{
    return !environment.waylandDisplay.isEmpty() && environment.display.isEmpty();
}

DisplayEnvironment CurrentDisplayEnvironment()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
}

void ChooseQtPlatform(bool showsWindows)
{
    const QByteArray platform = PreferredQtPlatform(CurrentDisplayEnvironment(), showsWindows);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
