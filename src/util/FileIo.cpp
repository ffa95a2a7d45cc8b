#include "util/FileIo.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>

bool WriteFileAtomic(const QString& path, const QByteArray& data)
{
    return WriteFileAtomic(path, data.constData(), static_cast<size_t>(data.size()));
}

namespace {
// The file already holds exactly these bytes: rewriting (and syncing) it would
// change nothing.
bool HoldsExactly(const QString& path, const void* data, size_t length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != static_cast<qint64>(length))
        return false;
    const QByteArray bytes = file.readAll();
    return bytes.size() == static_cast<qsizetype>(length) && std::memcmp(bytes.constData(), data, length) == 0;
}

std::function<void(const QString&)> writeFailureHandler;

bool WriteThroughTemporary(const QString& path, const void* data, size_t length)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(static_cast<const char*>(data), static_cast<qint64>(length)) != static_cast<qint64>(length)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
} // namespace

void SetWriteFailureHandler(std::function<void(const QString& path)> handler)
{
    writeFailureHandler = std::move(handler);
}

bool WriteFileAtomic(const QString& path, const void* data, size_t length)
{
    if (HoldsExactly(path, data, length))
        return true;
    if (WriteThroughTemporary(path, data, length))
        return true;
    if (writeFailureHandler)
        writeFailureHandler(path);
    return false;
}

std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSize)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

bool ReadFileExact(const QString& path, void* data, size_t length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != static_cast<qint64>(length))
        return false;
    QByteArray bytes = file.read(static_cast<qint64>(length));
    if (bytes.size() != static_cast<qsizetype>(length))
        return false;
    std::memcpy(data, bytes.constData(), length);
    return true;
}
