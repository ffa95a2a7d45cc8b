#pragma once
// Typing a string into the window that has the keyboard focus: one character
// per UTF-16 unit, in order. A focused widget of this program gets key events
// with the text; otherwise the focused window of the X display gets the text
// through libxdo.
#include <QString>

// False when there is no focus window to type into (no X display, no libxdo).
bool TypeTextIntoFocusedWindow(const QString& text);
