#pragma once
// Desktop launchers (".desktop" files): what their Exec line runs, as a
// program and its arguments, never through a shell. Field codes (%f, %U,
// %i ...) stand for what a file manager would pass; nothing is passed here, so
// they are dropped.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The command of a launcher's text: program first, then its arguments. Empty
// when the text has no [Desktop Entry] with an Exec line, when it is not an
// application, or when the Exec line is malformed (an open quote).
QStringList DesktopEntryCommand(const QByteArray& text);
// The same for a launcher file; empty when it cannot be read (or is over 1 MiB).
QStringList DesktopFileCommand(const QString& path);
// Whether a path names a launcher by its extension.
bool IsDesktopFilePath(const QString& path);
