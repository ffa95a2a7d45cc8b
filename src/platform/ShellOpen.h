#pragma once
// The shell "open" verb: a program is started detached, anything else (a
// document, a folder, a web address) goes to the desktop's default handler.
#include <QString>

// False when the target is empty or nothing could be started for it.
bool ShellOpen(const QString& target);
