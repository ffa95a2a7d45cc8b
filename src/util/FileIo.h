#pragma once
// Whole-file reads and crash-safe writes. Data goes to a temporary file of our
// own pattern in the same folder, is synced, renamed over the old one and the
// folder synced, so a crash, a power loss or a full disk never leaves a
// half-written file. A file that already holds the bytes is left alone.
// Reads open regular files only: a named pipe or device in place of a data
// file would otherwise block for ever.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

bool WriteFileAtomic(const QString& path, const QByteArray& data);
bool WriteFileAtomic(const QString& path, const void* data, size_t length);
// Called with the path whenever WriteFileAtomic fails (a full disk, a
// read-only folder), so the program can tell the user; null for none.
void SetWriteFailureHandler(std::function<void(const QString& path)> handler);
// The file's bytes, or nothing when it cannot be read, is not a regular file
// or is larger than maxSize.
std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxSize = 64 << 20);
// A descriptor closed on scope exit.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1);

private:
    int fd_;
};

// A regular file open for reading in pieces; closed with the object.
class FileReader {
public:
    explicit FileReader(const QString& path);
    bool isOpen() const { return fd_.valid(); }
    qint64 size() const { return size_; }
    // Exactly length bytes from offset into data; false when the file ends first.
    bool readAt(qint64 offset, void* data, size_t length) const;

private:
    qint64 size_ = 0; // set while fd_ is opened, so declared first
    Fd fd_;
};
// Reads a regular file that must be exactly `length` bytes long into data;
// false otherwise (data is then left untouched).
bool ReadFileExact(const QString& path, void* data, size_t length);

// Why a file offered for import was refused.
enum class FileRefusal {
    None,
    Unreadable, // missing, not a regular file, no permission
    Empty,
    WrongSize,  // cut short or too long for its kind
    Damaged,    // its sum does not match
    BadValue,   // a field holds a value the program never writes
};
// ReadFileExact that says why it refused the file.
FileRefusal ReadFixedSizeFile(const QString& path, void* data, size_t length);

// True when something other than a regular file (a pipe, a device, a folder)
// stands at path. A missing path is not one.
bool IsNonRegularFile(const QString& path);
// Suffix of the temporary files WriteFileAtomic leaves only when killed mid-save.
extern const char kTemporaryFileMarker[]; // ".vxtmp-"
// Removes temporary files of our own pattern left in folder by an earlier run.
// Returns how many were removed.
int RemoveStaleTemporaries(const QString& folder);

// Moves pipes and devices that stand in a data folder in place of files aside
// as damaged copies (sockets and folders stay). Returns how many were moved.
int SetAsideNonRegularFiles(const QString& folder);
// At start: creates the data folder, notes when it cannot be written, removes
// stale temporaries and sets aside what is not a file.
void PrepareDataFolder(const QString& folder);

// Where the damaged original of a data file is kept: "<file>.damaged".
QString DamagedCopyPath(const QString& path);
// Moves a damaged data file (of any type) aside to DamagedCopyPath, replacing
// an older copy, so the defaults written next do not destroy it. Notes the
// file for DataFileNotices. False when nothing stood at path.
bool KeepDamagedCopy(const QString& path);

// What happened to the data files since the last call: files replaced by
// defaults (their paths) and whether a data file could not be written. The
// program says so once.
struct DataFileNotices {
    QStringList replacedFiles;
    bool writeFailed = false;
    bool empty() const { return replacedFiles.isEmpty() && !writeFailed; }
};
DataFileNotices TakeDataFileNotices();
// Called after KeepDamagedCopy noted a file, so the program can tell the user
// when it happens (a window opening) rather than at the next start; null for none.
void SetDamagedFileHandler(std::function<void()> handler);
// Called by the writers of data files when a save fails.
void NoteDataFileWriteFailed();
