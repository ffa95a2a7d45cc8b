#include "platform/ShellOpen.h"
#include "util/DesktopEntry.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool ShellOpen(const QString& target)
{
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QFileInfo file(trimmed);
    if (file.isFile() && file.isExecutable())
        return QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath());
    if (file.exists())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    const QUrl url = QUrl::fromUserInput(trimmed);
    return url.isValid() && QDesktopServices::openUrl(url);
}

namespace {
QString ResolveProgram(const QString& path)
{
    if (!path.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(path);
        if (!found.isEmpty())
            return found;
    }
    return path;
}
} // namespace

LaunchResult LaunchProgram(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return LaunchResult::NotFound;
    QStringList arguments;
    QFileInfo file(ResolveProgram(trimmed));
    // A launcher runs its Exec line: its program, with its arguments.
    if (file.isFile() && IsDesktopFilePath(trimmed)) {
        arguments = DesktopFileCommand(file.absoluteFilePath());
        if (arguments.isEmpty())
            return LaunchResult::NotExecutable;
        file = QFileInfo(ResolveProgram(arguments.takeFirst()));
    }
    if (!file.exists())
        return LaunchResult::NotFound;
    if (!file.isFile() || !file.isExecutable())
        return LaunchResult::NotExecutable;
    return QProcess::startDetached(file.absoluteFilePath(), arguments, file.absolutePath())
               ? LaunchResult::Started
               : LaunchResult::NotExecutable;
}
