#pragma once
// The shell "open" verb: a program is started detached, anything else (a
// document, a folder, a web address) goes to the desktop's default handler.
#include <QString>

// False when the target is empty or nothing could be started for it.
bool ShellOpen(const QString& target);

enum class LaunchResult { Started, NotFound, NotExecutable };

// Starts a stored program directly (never through a shell or a file handler,
// so a stored path cannot run anything but itself), with its own folder as
// working folder. A bare name is looked up on PATH. A desktop launcher
// (".desktop") runs the program of its Exec line with that line's arguments.
LaunchResult LaunchProgram(const QString& path);
