#pragma once
// Shared by the fuzz targets: the entry point's signature and a scratch
// folder for readers that take a path instead of bytes.
#include "util/ProcessState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The program's folders (and its config folder) in the scratch folder, set up
// once per process for readers that go through them.
inline void UseScratchProgramFolders()
{
    static const bool done = [] {
        SetProgramFolders(ScratchFolder(), ScratchFolder(), ScratchFolder() + "config/");
        QDir().mkpath(ScratchFolder() + "config/");
        return true;
    }();
    (void)done;
}

// An input of a record's size gets the sum its reader expects (set by
// mendSum on the record), so the code behind the sum check is fuzzed too.
template <typename Record, typename MendSum>
QByteArray WithMendedSum(QByteArray bytes, MendSum mendSum)
{
    if (size_t(bytes.size()) != sizeof(Record))
        return bytes;
    Record mended;
    std::memcpy(&mended, bytes.constData(), sizeof mended);
    mendSum(mended);
    return QByteArray(reinterpret_cast<const char*>(&mended), sizeof mended);
}

} // namespace fuzz
