/*
 * Finds the folders the program works with, as strings ending in a slash so that names can be
 * appended directly. The data folder is derived from the program folder, and both go into
 * ConfigFolderFactsOf, which gathers the facts from disk and environment. ChooseConfigFolder
 * decides from those facts alone, without touching the disk.
 */
#include "util/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo("/proc/self/exe").canonicalFilePath().section('/', 0, -2);
    return dir.endsWith('/') ? dir : dir + '/';
}

QString DataFolderOf(const QString& exeDir)
{
    // cleanPath drops a trailing slash, so it is put back: /usr/bin/ gives /usr/share/vx70lum/.
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral("../share/vx70lum")) + '/';
    for (const QString& folder : {exeDir, installed}) {
        if (QFileInfo(folder + QStringLiteral("skins")).isDir())
            return folder;
    }
    return exeDir;
}

QString ChooseConfigFolder(const ConfigFolderFacts& facts)
{
    if (!facts.installedCopy && (facts.configBesideWritable || facts.exeDirWritable))
        return facts.exeDir + "config/";
    // Relative values are to be ignored, as the base directory rules say.
    QString base = facts.xdgConfigHome;
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = facts.homeDir + "/.config";
    // A base of /cfg// becomes /cfg, giving /cfg/vx70lum/.
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    return base + "/vx70lum/";
}

namespace {
bool IsWritableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}
} // namespace

ConfigFolderFacts ConfigFolderFactsOf(const QString& exeDir, const QString& dataDir)
{
    ConfigFolderFacts facts;
    facts.exeDir = exeDir;
    facts.installedCopy = QFileInfo::exists(dataDir + kInstalledCopyMarker);
    facts.exeDirWritable = IsWritableFolder(exeDir);
    facts.configBesideWritable = IsWritableFolder(exeDir + "config/");
    facts.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    facts.homeDir = QDir::homePath();
    return facts;
}
