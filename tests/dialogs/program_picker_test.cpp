// Picking a program on this system: executables and launchers are listed, a
// typed path or command name is taken as it is (nothing is appended), and a
// profile watches the file that actually runs.
#include "dialogs/ProgramPicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Gives each test a fresh folder with one entry of each sort: an executable script, a plain text
// file, a launcher and a subfolder. The folder is deleted with the fixture.
class ProgramPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Write("tool", "#!/bin/sh\n", true);
        Write("readme.txt", "text", false);
        // The launcher has no execute permission and must be accepted all the same. Its Exec line
        // starts sh, which is the file the watching test expects.
        Write("game.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c true %U\n", false);
        ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    }
    void Write(const QString& name, const QByteArray& bytes, bool executable)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // A newly written file is not executable, so the permission is added to those it already
        // has.
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(ProgramPicker, TypedTextIsTakenAsItIs)
{
    const QString sh = QStandardPaths::findExecutable("sh");
    ASSERT_FALSE(sh.isEmpty());
    // An empty stored text means the entry is refused, as for an unknown command, a missing file
    // or a folder. A name found in the folder becomes a full path, surrounding spaces are dropped,
    // and a command such as sh keeps its short form.
    struct Case {
        QString typed, stored;
    } cases[] = {
        {dir.filePath("tool"), dir.filePath("tool")},
        {"tool", dir.filePath("tool")},
        {" " + sh + " ", sh},
        {"sh", "sh"},
        {"game.desktop", dir.filePath("game.desktop")},
        {"no-such-command-here", ""},
        {dir.filePath("missing"), ""},
        {"sub", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(ProgramFromTyped(c.typed, dir.path()), c.stored);
    }
}

TEST_F(ProgramPicker, TheDialogTakesWhatIsTypedAndAppendsNothing)
{
    const QString sh = QStandardPaths::findExecutable("sh");
    struct Case {
        QString typed;
        bool taken;
    } cases[] = {{dir.filePath("tool"), true}, {sh, true}, {"sh", true}, {"no-such-command-here", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case needs a new dialog because an accepted one is closed. It starts on tool, so
        // the typed text has to win over that first choice.
        TProgramFileDialog dialog(nullptr, dir.filePath("tool"));
        dialog.show();
        // This is the object name of the name field in Qt's own file dialog, so the lookup works
        // only while the dialog is drawn by Qt and not by the platform.
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        QApplication::setActiveWindow(&dialog);
        edit->setFocus(); // typing happens in the field
        edit->setText(c.typed); // as typed (the completer's list stays closed)
        // The user presses Open.
        QPushButton* open = nullptr;
        // The button is found by its standard role, since its label can differ with language and
        // style.
        for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
            if (QPushButton* b = box->button(QDialogButtonBox::Open))
                open = b;
        ASSERT_TRUE(open);
        EXPECT_TRUE(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
        // A refused text must leave the dialog open and not accepted, so the user can correct it.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.taken);
        if (c.taken) {
            EXPECT_EQ(dialog.ChosenProgram(), c.typed);
        }
        EXPECT_EQ(dialog.isVisible(), !c.taken);
    }
}

TEST_F(ProgramPicker, ProgramsAreListedFirstAndAllFilesOnRequest)
{
    TProgramFileDialog dialog(nullptr, dir.path() + "/");
    EXPECT_EQ(dialog.selectedNameFilter(), TProgramFileDialog::FilterNames().constFirst());
    // This only proves that the dialog has the filter installed. QFileSystemModel fills its rows
    // in the background, so the rows are checked below on a model that is complete at once.
    auto* filter = qobject_cast<TProgramFilter*>(dialog.proxyModel());
    ASSERT_TRUE(filter);
    // The same filter over a model of this folder's entries.
    QStandardItemModel entries;
    for (const char* name : {"tool", "readme.txt", "game.desktop", "sub"}) {
        auto* item = new QStandardItem(QString::fromLatin1(name));
        // The full path is stored under the role QFileSystemModel uses, as the rows in the real
        // dialog have it.
        item->setData(dir.filePath(name), QFileSystemModel::FilePathRole);
        entries.appendRow(item);
    }
    TProgramFilter programs;
    programs.setSourceModel(&entries);
    QStringList shown;
    for (int row = 0; row < programs.rowCount(); ++row)
        shown << programs.index(row, 0).data().toString();
    // Only readme.txt is hidden; the folder stays so that the user can still walk into it.
    EXPECT_EQ(shown, (QStringList{"tool", "game.desktop", "sub"}));
    programs.SetShowAll(true);
    EXPECT_EQ(programs.rowCount(), 4);
}

TEST_F(ProgramPicker, AProfileWatchesTheFileThatRuns)
{
    const QString sh = QStandardPaths::findExecutable("sh");
    // The launcher resolves to the program in its Exec line, without the arguments, and as a full
    // path.
    EXPECT_EQ(ProgramFileToWatch(dir.filePath("game.desktop")), sh);
    EXPECT_EQ(ProgramFileToWatch("sh"), sh);
    EXPECT_EQ(ProgramFileToWatch(dir.filePath("tool")), dir.filePath("tool"));
    EXPECT_EQ(ProgramFileToWatch("no-such-command-here"), "");
}
