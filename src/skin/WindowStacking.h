#pragma once
// Dialogs opened from inside another dialog stay above it: some window
// managers raise a parentless dialog's whole window group, which would put
// the main window over the dialog that opened the new one.
class QWidget;

// The visible modal dialog that is open now, else `fallback`.
QWidget* DialogOwner(QWidget* fallback);

// Makes the top-level `dialog` transient for the modal dialog open now, or
// else for the active window (none when that is the dialog itself).
void StackOverActiveWindow(QWidget* dialog);
