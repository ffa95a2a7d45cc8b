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

long OpenFileSize(std::FILE* stream)
{
    if (!stream)
        return -1;
    long position = std::ftell(stream);
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long size = std::ftell(stream);
    std::fseek(stream, position, SEEK_SET);
    return size;
}
