// Reads that never block on what is not a file, temporaries of interrupted
// saves, damaged data files kept aside and the notices about them.
#include "util/FileIo.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Comparing with the full size makes a short write count as failure. The file is closed when
    // the function returns, so the bytes are there for the next reader.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // The marker text keeps an unreadable file from comparing equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs read on another thread; a read still blocked after two seconds is
// released by opening the pipe's other end, and counts as blocked.
bool FinishesWithoutBlocking(const QString& fifo, const std::function<void()>& read)
{
    // The async policy forces a real thread. A deferred call would run only inside done.wait(), on
    // this thread, where nobody could release it.
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready)
        return true;
    // O_NONBLOCK makes this open fail at once when no reader is at the pipe, instead of hanging
    // this thread as well.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    done.wait();
    if (writer >= 0)
        ::close(writer);
    return false;
}

} // namespace

// Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
// here, so a reader has to look at the file type or open without blocking. The write comes last
// because it replaces the pipe that the earlier steps need.
TEST(FileIo, ReadersRefuseANamedPipeWithoutBlocking)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("Default1.VX70LUM");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(FinishesWithoutBlocking(fifo, [&] { EXPECT_FALSE(ReadWholeFile(fifo)); }));
    EXPECT_TRUE(FinishesWithoutBlocking(fifo, [&] {
        char buffer[4];
        EXPECT_FALSE(ReadFileExact(fifo, buffer, sizeof buffer));
    }));
    EXPECT_TRUE(FinishesWithoutBlocking(fifo, [&] { EXPECT_FALSE(IniFile().load(fifo)); }));
    // Saving replaces the pipe by a file instead of writing into it.
    EXPECT_TRUE(FinishesWithoutBlocking(fifo, [&] { EXPECT_TRUE(WriteFileAtomic(fifo, QByteArray("data"))); }));
    EXPECT_FALSE(IsNonRegularFile(fifo));
    EXPECT_EQ(ReadBytes(fifo), "data");
}

TEST(FileIo, AtomicWriteLeavesNoTemporaryAndKeepsTheMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("macro.qam");
    ASSERT_TRUE(WriteBytes(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomic(path, QByteArray("new contents")));
    EXPECT_EQ(ReadBytes(path), "new contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"macro.qam"});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A folder that cannot take the temporary file fails the write.
    EXPECT_FALSE(WriteFileAtomic(dir.filePath("missing/x.ini"), QByteArray("x")));
}

TEST(FileIo, StaleTemporariesOfOurPatternAreRemovedOthersKept)
{
    QTemporaryDir dir;
    // The pattern is ".vxtmp-" followed by exactly six characters at the end of the name. "a1B2c3"
    // fits, while "abc" with three and "abcdefg" with seven are left alone.
    const QStringList stale = {"Default1.VX70LUM.vxtmp-a1B2c3", ".hidden.vxtmp-XXXXXX"};
    const QStringList kept = {"Default1.VX70LUM", "notes.vxtmp-abc", "other.tmp", "Default2.VX70LUM.vxtmp-abcdefg"};
    for (const QString& name : stale + kept)
        ASSERT_TRUE(WriteBytes(dir.filePath(name), "x"));
    EXPECT_EQ(RemoveStaleTemporaries(dir.path()), int(stale.size()));
    // Hidden files are included so that ".hidden.vxtmp-XXXXXX" would be noticed if it survived.
    // Both lists are sorted because only the set of names matters.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(FileIo, DamagedFilesAreKeptAsideOnceAndReportedOnce)
{
    QTemporaryDir dir;
    (void)TakeDataFileNotices();
    const QString path = dir.filePath("macro.qam");
    EXPECT_FALSE(KeepDamagedCopy(path)); // nothing there: nothing to keep or say
    EXPECT_TRUE(TakeDataFileNotices().empty());

    ASSERT_TRUE(WriteBytes(path, "first damage"));
    EXPECT_TRUE(KeepDamagedCopy(path));
    ASSERT_TRUE(WriteBytes(path, "second damage"));
    // The file is moved, not copied, and the second move replaces the earlier damaged copy.
    EXPECT_TRUE(KeepDamagedCopy(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadBytes(DamagedCopyPath(path)), "second damage"); // one copy, the newest
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"macro.qam.damaged"});

    const DataFileNotices notices = TakeDataFileNotices();
    // Two calls for the same path give one entry, so the user is told once for each file.
    EXPECT_EQ(notices.replacedFiles, QStringList{path});
    EXPECT_FALSE(notices.writeFailed);
    // Taking the notices also empties them. They are shared by the whole process, which is why
    // tests that look at them first discard what earlier ones left.
    EXPECT_TRUE(TakeDataFileNotices().empty());
}

TEST(FileIo, PreparingTheDataFolderSetsAsidePipesKeepsSocketsAndNotesAnUnwritableFolder)
{
    QTemporaryDir dir;
    (void)TakeDataFileNotices();
    const QString folder = dir.filePath("config");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = folder + "/config_VX70LUM.ini";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(WriteBytes(folder + "/Default1.VX70LUM", "kept"));
    ASSERT_TRUE(WriteBytes(folder + "/Default1.VX70LUM.vxtmp-Qw3rTy", "stale"));
    // The instance socket, when the instance folder is the data folder.
    const QString socketPath = folder + "/vx70lum.socket";
    // Binding is enough to create the socket file, so the test needs no listen call.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address has a fixed-size path field and strcpy does not check lengths, so a long
    // temporary path must end the test here.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::strcpy(address.sun_path, QFile::encodeName(socketPath).constData());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    PrepareDataFolder(folder);
    ::close(listener);
    // Closing a socket does not remove its file, so if it were gone, PrepareDataFolder would have
    // taken it.
    EXPECT_TRUE(QFileInfo::exists(socketPath));
    EXPECT_FALSE(QFileInfo::exists(fifo));
    // The pipe was renamed and is still a pipe under its new name; it was neither read nor
    // deleted.
    EXPECT_TRUE(IsNonRegularFile(DamagedCopyPath(fifo)));
    EXPECT_EQ(ReadBytes(folder + "/Default1.VX70LUM"), "kept");
    EXPECT_FALSE(QFile::exists(folder + "/Default1.VX70LUM.vxtmp-Qw3rTy"));
    DataFileNotices notices = TakeDataFileNotices();
    // Only the pipe is reported. Removing the stale temporary and leaving the socket in place are
    // silent.
    EXPECT_EQ(notices.replacedFiles, QStringList{fifo});
    EXPECT_FALSE(notices.writeFailed);

    // A data folder that cannot be made (a file stands in its path).
    ASSERT_TRUE(WriteBytes(dir.filePath("plain"), "x"));
    // "plain" is a file, so no folder can be made below it. That is noted as a failed write, with
    // no file named as replaced.
    PrepareDataFolder(dir.filePath("plain/config"));
    notices = TakeDataFileNotices();
    EXPECT_TRUE(notices.writeFailed);
    EXPECT_TRUE(notices.replacedFiles.isEmpty());
}

// The wanted size is 5 bytes, against files of 0, 3, 8 and 5. A missing file and a pipe share one
// refusal, and an empty file has its own, apart from other wrong sizes.
TEST(FileIo, AFixedSizeReadSaysWhyItRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteBytes(dir.filePath("empty"), ""));
    ASSERT_TRUE(WriteBytes(dir.filePath("short"), "abc"));
    ASSERT_TRUE(WriteBytes(dir.filePath("long"), "abcdefgh"));
    ASSERT_TRUE(WriteBytes(dir.filePath("right"), "abcde"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    const struct {
        const char* name;
        FileRefusal refusal;
    } cases[] = {
        {"missing", FileRefusal::Unreadable}, {"pipe", FileRefusal::Unreadable}, {"empty", FileRefusal::Empty},
        {"short", FileRefusal::WrongSize},    {"long", FileRefusal::WrongSize},  {"right", FileRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dashes reveal a partial read: filling the buffer from "short" before refusing it
        // would leave "abc--".
        char buffer[5] = {'-', '-', '-', '-', '-'};
        EXPECT_EQ(ReadFixedSizeFile(dir.filePath(c.name), buffer, sizeof buffer), c.refusal);
        EXPECT_EQ(QByteArray(buffer, 5), c.refusal == FileRefusal::None ? QByteArray("abcde") : QByteArray("-----"));
    }
}

TEST(FileIo, KeepingADamagedCopyCallsTheHandlerSoItIsToldAtOnce)
{
    QTemporaryDir dir;
    (void)TakeDataFileNotices();
    int calls = 0;
    SetDamagedFileHandler([&] { ++calls; });
    // With no file to keep there is nothing to tell, so the handler must stay silent.
    EXPECT_FALSE(KeepDamagedCopy(dir.filePath("missing")));
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(WriteBytes(dir.filePath("macro.qam"), "damage"));
    EXPECT_TRUE(KeepDamagedCopy(dir.filePath("macro.qam")));
    EXPECT_EQ(calls, 1);
    // The handler refers to the local counter, so it must not outlive this test.
    SetDamagedFileHandler(nullptr);
    (void)TakeDataFileNotices();
}
