#pragma once
// Icon files (every picture an .ico holds), read through ReadWholeFile so a
// pipe or device in place of the file never blocks the start.
#include <QIcon>
#include <QString>

// Null when the file is missing, not a regular file or not a picture.
QIcon LoadIconFile(const QString& path);
