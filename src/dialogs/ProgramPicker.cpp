/*
 * Lets the user choose a program in a file dialog and turns the choice into text to store or a
 * file to watch. ChooseProgram runs the dialog, whose accept resolves typed text through
 * ProgramFromTyped; ChosenProgram then hands back that result or, when there is none, the first
 * selected file. The proxy filter limits the rows listed and follows the name filter picked.
 * ProgramFileToWatch works from the chosen text alone, without the dialog.
 */
#include "dialogs/ProgramPicker.h"

#include "util/DesktopEntry.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QStandardPaths>

bool IsProgramFile(const QFileInfo& file)
{
    return file.isFile() && (file.isExecutable() || IsDesktopFilePath(file.fileName()));
}

QString ProgramFromTyped(const QString& typed, const QString& folder)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // An absolute text overrides folder, so full paths and names relative to it share this test. A
    // file here wins over a command of the same name on PATH.
    const QFileInfo file(QDir(folder), text);
    if (file.isFile())
        return file.absoluteFilePath();
    if (text.contains(u'/'))
        return {};
    return QStandardPaths::findExecutable(text).isEmpty() ? QString() : text;
}

QString ProgramFileToWatch(const QString& chosen)
{
    QString program = chosen;
    // A launcher name that is no existing file is handled like any other program text.
    if (IsDesktopFilePath(chosen) && QFileInfo(chosen).isFile()) {
        const QStringList command = DesktopFileCommand(chosen);
        program = command.isEmpty() ? QString() : command.constFirst();
    }
    // Also resolves a launcher whose command starts with a bare name.
    if (!program.isEmpty() && !program.contains(u'/'))
        program = QStandardPaths::findExecutable(program);
    return program;
}

void TProgramFilter::SetShowAll(bool all)
{
    if (all == showAll_)
        return;
    showAll_ = all;
    invalidateFilter();
}

bool TProgramFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (showAll_)
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const QString path = index.data(QFileSystemModel::FilePathRole).toString();
    if (path.isEmpty())
        return true;
    const QFileInfo file(path);
    // Folders stay listed so that the user can still move through them.
    return file.isDir() || IsProgramFile(file);
}

QStringList TProgramFileDialog::FilterNames()
{
    return {tr("Programs (*)"), tr("All files (*)")};
}

TProgramFileDialog::TProgramFileDialog(QWidget* parent, const QString& start) : QFileDialog(parent)
{
    // The programs filter cannot be a pattern: executables have no extension of their own.
    setOption(QFileDialog::DontUseNativeDialog);
    // Any text may be typed: a command name lies on PATH, not in the folder shown.
    setFileMode(QFileDialog::AnyFile);
    filter_ = new TProgramFilter(this);
    setProxyModel(filter_);
    setNameFilters(FilterNames());
    // Both filters use the pattern *, so only the selected name tells them apart.
    connect(this, &QFileDialog::filterSelected, this,
            [this](const QString& name) { filter_->SetShowAll(name != FilterNames().constFirst()); });
    if (!start.isEmpty()) {
        const QFileInfo file(start);
        // A bare command name has no folder to open.
        if (file.isAbsolute() && file.dir().exists())
            setDirectory(file.dir());
        selectFile(start);
    }
}

QString TProgramFileDialog::ChosenProgram() const
{
    if (!typedProgram_.isEmpty())
        return typedProgram_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

void TProgramFileDialog::accept()
{
    // A program (picked, or typed as a path or a command name) is taken as it
    // is; a folder opens; anything else names nothing and is not taken.
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text().trimmed() : QString();
    // Set anew on each attempt, so a result from an earlier one cannot linger.
    typedProgram_ = ProgramFromTyped(typed, directory().absolutePath());
    if (!typedProgram_.isEmpty()) {
        // Goes straight to QDialog, so QFileDialog does not interpret the name again.
        QDialog::accept();
        return;
    }
    if (typed.isEmpty() || QFileInfo(QDir(directory()), typed).isDir())
        QFileDialog::accept();
    else
        QApplication::beep();
}

QString ChooseProgram(QWidget* parent, const QString& start)
{
    TProgramFileDialog dialog(parent, start);
    NoteDialogOpen(true);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    NoteDialogOpen(false);
    return chosen ? dialog.ChosenProgram() : QString();
}
