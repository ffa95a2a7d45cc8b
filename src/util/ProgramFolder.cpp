#include "util/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo("/proc/self/exe").canonicalFilePath().section('/', 0, -2);
    return dir.endsWith('/') ? dir : dir + '/';
}
