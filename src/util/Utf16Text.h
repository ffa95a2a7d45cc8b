#pragma once
// Reading zero-terminated UTF-16 texts that live inside packed records: the
// pointer may be unaligned, and the text may lack its terminator.
#include <QString>

// The text before the first zero unit, at most maxUnits units; empty for null.
QString Utf16Text(const void* units, int maxUnits);
