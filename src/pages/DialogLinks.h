#pragma once
// The keyboard pages' roads into the other windows: the text dialog of the
// editor window and the key-function modes of the macro window. Each is one
// call here, so the pages never depend on how those windows are reached.
#include "macro/MacroRecord.h"

#include <QString>

// Key-function modes of the macro window.
enum class KeyFunctionMode : int { ComboKey = 0, FireButton = 1, FireKey = 2, MacroManager = 3, MacroSelect = 4 };

// Runs the text dialog; true with the text entered when the user confirmed.
bool RunTextDialogFor(const QString& skinFile, const QString& initialText, const QString& title, const QString& hint,
                      const QString& secondHint, QString& text);
// Runs the macro window in a key-function mode on a working record; true on OK.
bool ShowKeyFunctionFor(KeyFunctionMode mode, MacroRecord& record);
// The caption the macro window gives an assignment made in that mode.
QString KeyFunctionTextFor(KeyFunctionMode mode, const MacroRecord& record);
