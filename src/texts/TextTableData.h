#pragma once
// The raw tables, one source file each (UTF-8).
#include "texts/TextTables.h"

extern const char* const kEnglishTexts[kTextCount];
extern const char* const kSimplifiedChineseTexts[kTextCount];
extern const char* const kTraditionalChineseTexts[kTextCount];
