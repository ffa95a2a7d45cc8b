#pragma once
// Shared by the fuzz targets: the entry point's signature and a scratch
// folder for readers that take a path instead of bytes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A private folder of this process, in memory where the system offers one.
inline QString ScratchFolder()
{
    static const QString folder = [] {
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QString path = base + QStringLiteral("/vx70lum-fuzz-%1/").arg(::getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

inline QString WriteScratchFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = ScratchFolder() + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

} // namespace fuzz
