#pragma once
// Typing text, the key repeat setting and the window watcher speak X11. On a
// Wayland desktop the program therefore runs through XWayland when there is one.
#include <QByteArray>

struct DisplayEnvironment {
    QByteArray qpaPlatform;    // $QT_QPA_PLATFORM
    QByteArray display;        // $DISPLAY
    QByteArray waylandDisplay; // $WAYLAND_DISPLAY
};

// The Qt platform to ask for, or empty to leave Qt's own choice: "xcb" on a
// Wayland desktop that also offers an X server, unless the user chose one;
// "offscreen" for a start that shows no window when there is no display.
QByteArray PreferredQtPlatform(const DisplayEnvironment& environment, bool showsWindows = true);
// A Wayland desktop without any X server: the X11 features are unavailable.
bool LacksXServer(const DisplayEnvironment& environment);

DisplayEnvironment CurrentDisplayEnvironment();
// Before the application object: applies PreferredQtPlatform to this process.
void ChooseQtPlatform(bool showsWindows);
