#pragma once
#include <QString>

// Folder of the program file, with a trailing slash.
QString ProgramFolder();
