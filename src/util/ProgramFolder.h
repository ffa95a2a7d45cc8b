#pragma once
#include <QString>
#include <cstdio>

// Folder of the program file, with a trailing slash.
QString ProgramFolder();
// Size of an open stream in bytes, keeping its position; -1 for null.
long OpenFileSize(std::FILE* stream);
