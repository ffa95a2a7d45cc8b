#include "app/FileDialog.h"
#include "skin/WindowStacking.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"

#include <QFileDialog>
#include <QGuiApplication>

namespace {
constexpr int kMouseReleaseStepMs = 10;
std::function<bool(QFileDialog&)> testHook;

// The left button as the user sees it (the physical right one when swapped):
// Qt already reports the logical button.
bool LogicalLeftButtonDown() { return QGuiApplication::mouseButtons() & Qt::LeftButton; }

// The release of the double-click that closed a file dialog must not reach the skin.
void WaitMouseReleaseAfterDialog(const QWidget* window)
{
    while (!IsTerminating() && window->isVisible() && LogicalLeftButtonDown())
        WaitPumping(kMouseReleaseStepMs);
}
} // namespace

QString RunFileDialog(QWidget* window, bool save, const QString& start, const QString& filter,
                      const QString& defaultSuffix)
{
    // Over the update window when it asks for the file, not behind it.
    QFileDialog dialog(DialogOwner(window), QString(), start, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    NoteDialogOpen(true);
    // A copy: the hook may replace itself.
    const auto hook = testHook;
    const bool accepted = hook ? hook(dialog) : dialog.exec() == QDialog::Accepted;
    const bool chosen = accepted && !dialog.selectedFiles().isEmpty();
    NoteDialogOpen(false);
    WaitMouseReleaseAfterDialog(window);
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

void SetFileDialogTestHook(std::function<bool(QFileDialog&)> hook) { testHook = std::move(hook); }
