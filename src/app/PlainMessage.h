#pragma once
#include <QString>

// The plain (unskinned) message box of the start-up failures. Without a display
// (the offscreen platform) the text goes to standard error and the call returns
// at once, as if confirmed, so an unattended run never blocks.
void ShowPlainMessage(const QString& text);
bool HasDisplay();
