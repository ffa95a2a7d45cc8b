#include "platform/DisplayServer.h"

#include <QtGlobal>

QByteArray PreferredQtPlatform(const DisplayEnvironment& environment)
{
    if (!environment.qpaPlatform.isEmpty() || environment.waylandDisplay.isEmpty() || environment.display.isEmpty())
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

void PreferXWayland()
{
    const QByteArray platform = PreferredQtPlatform(CurrentDisplayEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
