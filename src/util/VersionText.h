#pragma once
// Version numbers as the windows show them.
#include <QString>
#include <cstdint>

// A 16-bit firmware version: 0x0104 -> "1.04", 0x1234 -> "12.34" (the leading
// digit only when it is not 0).
QString FormatVersion(uint16_t version);
// The program's own file version, set by the build.
QString ProgramFileVersion();
