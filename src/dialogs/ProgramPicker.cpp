#include "dialogs/ProgramPicker.h"

#include "util/DesktopEntry.h"
#include "util/ProcessState.h"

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
    if (IsDesktopFilePath(chosen) && QFileInfo(chosen).isFile()) {
        const QStringList command = DesktopFileCommand(chosen);
        program = command.isEmpty() ? QString() : command.constFirst();
    }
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
    setFileMode(QFileDialog::ExistingFile);
    filter_ = new TProgramFilter(this);
    setProxyModel(filter_);
    setNameFilters(FilterNames());
    connect(this, &QFileDialog::filterSelected, this,
            [this](const QString& name) { filter_->SetShowAll(name != FilterNames().constFirst()); });
    if (!start.isEmpty()) {
        const QFileInfo file(start);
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
    // A typed path or command is taken as it is; anything else (a folder to
    // open, a file picked in the list) goes the dialog's own way.
    if (const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        typedProgram_ = ProgramFromTyped(edit->text(), directory().absolutePath());
        if (!typedProgram_.isEmpty()) {
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
}

QString ChooseProgram(QWidget* parent, const QString& start)
{
    TProgramFileDialog dialog(parent, start);
    NoteDialogOpen(true);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    NoteDialogOpen(false);
    return chosen ? dialog.ChosenProgram() : QString();
}
