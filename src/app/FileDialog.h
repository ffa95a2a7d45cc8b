#pragma once
// The save and open dialogs of the main window.
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// A modal dialog over `window`, counted as an open dialog; waits until the
// button that closed it is released, so that the release does not reach the
// skin. The chosen file or empty.
QString RunFileDialog(QWidget* window, bool save, const QString& start, const QString& filter,
                      const QString& defaultSuffix);

// Tests only: called with the dialog, set up and not shown, instead of
// running it; the hook picks the answer (selectFile) and returns whether the
// dialog was accepted. Null for the real dialog.
void SetFileDialogTestHook(std::function<bool(QFileDialog&)> hook);
