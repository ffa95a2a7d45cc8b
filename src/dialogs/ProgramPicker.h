#pragma once
// Choosing a program: an executable file, a command found on PATH, or a
// desktop launcher. The dialog lists programs by default (all files on
// request) and takes a typed path or command name as it is.
#include <QFileDialog>
#include <QSortFilterProxyModel>

class QFileInfo;

// An executable regular file or a desktop launcher.
bool IsProgramFile(const QFileInfo& file);
// What a typed text names, as the text to store: an existing file given by
// path (made absolute against folder), a file of that name in folder, or a
// bare command name found on PATH (kept bare). Empty when it names nothing.
QString ProgramFromTyped(const QString& typed, const QString& folder);
// What a profile watches for a chosen program: the file that runs. A
// launcher gives the program of its Exec line, a bare command its file on
// PATH; empty when there is none.
QString ProgramFileToWatch(const QString& chosen);

// Keeps folders and programs of a file-system model, or everything while
// showAll is set.
class TProgramFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetShowAll(bool all);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool showAll_ = false;
};

class TProgramFileDialog : public QFileDialog {
    Q_OBJECT
public:
    TProgramFileDialog(QWidget* parent, const QString& start);
    // The program chosen or typed (after Accepted); only what names a program is accepted.
    QString ChosenProgram() const;
    // The filter names: programs first, then all files.
    static QStringList FilterNames();

public slots:
    void accept() override;

private:
    TProgramFilter* filter_ = nullptr;
    QString typedProgram_;
};

// Runs the dialog; the program or empty when cancelled.
QString ChooseProgram(QWidget* parent, const QString& start);
