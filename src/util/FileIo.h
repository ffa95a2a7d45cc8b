#pragma once
// Whole-file reads and crash-safe writes: data goes to a temporary file in the
// same folder that is renamed over the old one, so a crash or a full disk never
// leaves a half-written file. A file that already holds the bytes is left alone.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

bool WriteFileAtomic(const QString& path, const QByteArray& data);
bool WriteFileAtomic(const QString& path, const void* data, size_t length);
// Called with the path whenever WriteFileAtomic fails (a full disk, a
// read-only folder), so the program can tell the user; null for none.
void SetWriteFailureHandler(std::function<void(const QString& path)> handler);
// The file's bytes, or nothing when it cannot be read or is larger than maxSize.
std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxSize = 64 << 20);
// Reads a file that must be exactly `length` bytes long into data; false otherwise
// (data is then left untouched).
bool ReadFileExact(const QString& path, void* data, size_t length);
