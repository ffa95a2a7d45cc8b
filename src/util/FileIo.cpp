/*
 * Reads data files whole or in pieces and replaces them in one step. Reads go through
 * OpenRegularForReading and ReadAll; a write first compares the bytes on disk and only then goes
 * through WriteThroughTemporary. The marker in the temporary name lets RemoveStaleTemporaries find
 * leftovers at the next start. KeepDamagedCopy renames bad entries aside and records them in
 * pendingNotices until TakeDataFileNotices empties it. The notices and both handlers are shared
 * globals with no lock, so they are to be used from one thread.
 */
#include "util/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

const char kTemporaryFileMarker[] = ".vxtmp-";

namespace {

DataFileNotices pendingNotices;
std::function<void()> damagedFileHandler;

// Opens path for reading only if it is a regular file; never blocks on a pipe.
// size receives the file's size.
Fd OpenRegularForReading(const QString& path, qint64& size)
{
    // O_NONBLOCK keeps open() from waiting for the other end of a named pipe, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The type is then checked on the descriptor, so
    // the answer is about the file that will be read, not about what path names later.
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fd();
    // Non-blocking mode was needed for the open only; the callers get an ordinary descriptor.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    size = st.st_size;
    return fd;
}

// From the file position, or from offset when it is given.
bool ReadAll(int fd, char* out, size_t length, std::optional<off_t> offset = std::nullopt)
{
    size_t done = 0;
    while (done < length) {
        // pread leaves the file position alone, so FileReader::readAt can take pieces in any order
        // and stay const.
        const ssize_t n = offset ? ::pread(fd, out + done, length - done, *offset + off_t(done)) : ::read(fd, out + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the file ended early, for instance because it shrank after its size was taken; a
        // short read is a failure here.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        // write() may take less than asked: if 4096 of 10000 bytes go out, the next round offers
        // the remaining 5904.
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The file already holds exactly these bytes: rewriting (and syncing) it would
// change nothing.
bool HoldsExactly(const QString& path, const void* data, size_t length)
{
    qint64 size = 0;
    Fd fd = OpenRegularForReading(path, size);
    // Comparing the sizes first saves reading a file that cannot match.
    if (!fd.valid() || size != qint64(length))
        return false;
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    return ReadAll(fd.get(), bytes.data(), length) && std::memcmp(bytes.constData(), data, length) == 0;
}

// The new name must survive a power loss, not only the new contents.
void SyncFolder(const QString& folder)
{
    Fd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

// Keeps the permissions of the file being replaced; new files get 0644 less umask.
void CopyModeOf(const QByteArray& target, int fd)
{
    struct stat st {};
    // mkostemp creates its file with mode 0600, so without this step a save would take away the
    // access of group and others.
    if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::fchmod(fd, st.st_mode & 07777);
        return;
    }
    // The umask can only be read by setting it, so it is put back at once. With a umask of 022 a
    // new file gets 0644, with 077 it gets 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
}

} // namespace

bool WriteFileAtomic(const QString& path, const QByteArray& data)
{
    return WriteFileAtomic(path, data.constData(), static_cast<size_t>(data.size()));
}

namespace {
std::function<void(const QString&)> writeFailureHandler;

bool WriteThroughTemporary(const QString& path, const void* data, size_t length)
{
    const QByteArray target = QFile::encodeName(path);
    // The temporary stands beside the target because rename() works only within one file system.
    // mkostemp replaces the six X in place, so pattern then holds the real name for the rename and
    // unlink below.
    QByteArray pattern = target + kTemporaryFileMarker + "XXXXXX";
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    CopyModeOf(target, fd.get());
    // Synced before the rename; otherwise a power loss could leave the new name on contents that
    // never reached the disk.
    const bool written = WriteAll(fd.get(), static_cast<const char*>(data), length) && ::fsync(fd.get()) == 0;
    fd.reset();
    // On failure the old file is still in place, and only the temporary is removed.
    if (!written || ::rename(pattern.constData(), target.constData()) != 0) {
        ::unlink(pattern.constData());
        return false;
    }
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}
} // namespace

void SetWriteFailureHandler(std::function<void(const QString& path)> handler)
{
    writeFailureHandler = std::move(handler);
}

bool WriteFileAtomic(const QString& path, const void* data, size_t length)
{
    // An unchanged file counts as saved, even where the folder cannot be written, and the failure
    // handler is not called.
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
    qint64 size = 0;
    Fd fd = OpenRegularForReading(path, size);
    // A file of exactly maxSize bytes is accepted. The test comes before the buffer is allocated,
    // so an oversized file costs no memory.
    if (!fd.valid() || size > maxSize)
        return std::nullopt;
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!ReadAll(fd.get(), bytes.data(), size_t(size)))
        return std::nullopt;
    return bytes;
}

// Closes what is held and takes over fd. With the default of -1 the object is left empty, and the
// destructor has nothing more to close.
void Fd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

FileReader::FileReader(const QString& path) : fd_(OpenRegularForReading(path, size_)) {}

bool FileReader::readAt(qint64 offset, void* data, size_t length) const
{
    // When the file could not be opened the descriptor is -1, so pread fails and any length above
    // 0 returns false.
    return offset >= 0 && ReadAll(fd_.get(), static_cast<char*>(data), length, off_t(offset));
}

bool ReadFileExact(const QString& path, void* data, size_t length)
{
    return ReadFixedSizeFile(path, data, length) == FileRefusal::None;
}

FileRefusal ReadFixedSizeFile(const QString& path, void* data, size_t length)
{
    qint64 size = 0;
    Fd fd = OpenRegularForReading(path, size);
    if (!fd.valid())
        return FileRefusal::Unreadable;
    // Tested before the length, so that a file of 0 bytes is reported as Empty and not as
    // WrongSize.
    if (size == 0)
        return FileRefusal::Empty;
    if (size != static_cast<qint64>(length))
        return FileRefusal::WrongSize;
    // Read into a buffer of its own first, so that a read failing halfway leaves the caller's data
    // as it was.
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (!ReadAll(fd.get(), bytes.data(), length))
        return FileRefusal::Unreadable;
    std::memcpy(data, bytes.constData(), length);
    return FileRefusal::None;
}

bool IsNonRegularFile(const QString& path)
{
    struct stat st {};
    // stat() follows links: a link to a regular file counts as regular, and a link to nothing
    // counts as missing.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

int RemoveStaleTemporaries(const QString& folder)
{
    int removed = 0;
    const QDir dir(folder);
    // The six question marks match the six characters that mkostemp fills in. The Hidden filter
    // below is needed for data files whose names begin with a dot.
    const QString pattern = QStringLiteral("*") + QLatin1String(kTemporaryFileMarker) + QStringLiteral("??????");
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        removed += QFile::remove(dir.filePath(name)) ? 1 : 0;
    return removed;
}

namespace {
// Sockets cannot be opened as files, so they never stall a read; one may be
// the program's own instance socket when it shares the folder.
bool IsDirectoryOrSocket(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode));
}
} // namespace

int SetAsideNonRegularFiles(const QString& folder)
{
    int moved = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        // Without the suffix test, a pipe already set aside would be moved again at each start, to
        // x.damaged.damaged and so on.
        if (!name.endsWith(QStringLiteral(".damaged")) && IsNonRegularFile(path) && !IsDirectoryOrSocket(path))
            moved += KeepDamagedCopy(path) ? 1 : 0;
    }
    return moved;
}

void PrepareDataFolder(const QString& folder)
{
    // Creating and renaming entries needs both write and search permission on the folder. Without
    // them the cleanup below could do nothing, so it is skipped.
    if (!QDir().mkpath(folder) || ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        NoteDataFileWriteFailed();
        return;
    }
    RemoveStaleTemporaries(folder);
    SetAsideNonRegularFiles(folder);
}

QString DamagedCopyPath(const QString& path) { return path + QStringLiteral(".damaged"); }

bool KeepDamagedCopy(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // lstat() looks at the link itself, so even a link that points nowhere can be moved aside.
    if (::lstat(name.constData(), &st) != 0)
        return false;
    const QByteArray copy = QFile::encodeName(DamagedCopyPath(path));
    // A folder in the way of the copy cannot be renamed over; remove what can be.
    ::unlink(copy.constData());
    ::rmdir(copy.constData());
    if (::rename(name.constData(), copy.constData()) == 0)
        SyncFolder(QFileInfo(path).absolutePath());
    // A path damaged twice before the notices are taken is listed once, but the handler is still
    // called each time.
    if (!pendingNotices.replacedFiles.contains(path))
        pendingNotices.replacedFiles << path;
    if (damagedFileHandler)
        damagedFileHandler();
    return true;
}

void SetDamagedFileHandler(std::function<void()> handler) { damagedFileHandler = std::move(handler); }

// Hands over the notices and clears them in one step, so that each is reported once.
DataFileNotices TakeDataFileNotices() { return std::exchange(pendingNotices, {}); }

void NoteDataFileWriteFailed() { pendingNotices.writeFailed = true; }
