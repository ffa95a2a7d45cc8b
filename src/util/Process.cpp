/*
 * Controls another process through a pidfd, a descriptor that keeps naming the same process even
 * if its id is reused. OpenProcessById makes the handle, and IsProcessRunning and TerminateProcess
 * act on it. IsSameProgramOfThisUser works from the id alone, through /proc.
 */
#include "util/Process.h"
#include "util/EventWait.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Debug lines only when asked for (QT_LOGGING_RULES="vx70lum.*.debug=true").
Q_LOGGING_CATEGORY(lcProcess, "vx70lum.process", QtInfoMsg)

ProcessHandle::~ProcessHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    // Without this test a handle moved onto itself would close its own descriptor. Clearing
    // other.fd_ leaves just one owner to close it.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

ProcessHandle OpenProcessById(pid_t pid)
{
    if (pid <= 0)
        return ProcessHandle();
    // A failed call returns -1, which the handle holds as null.
    return ProcessHandle(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
}

namespace {
// 1 = ended, 0 = still running, -1 = the wait itself failed.
int PollEnded(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    // Timeout 0 only samples the state; the waiting is left to PumpUntil.
    const int n = ::poll(&entry, 1, 0);
    if (n < 0)
        return -1;
    return n > 0 ? 1 : 0;
}
} // namespace

bool IsProcessRunning(const ProcessHandle& process, int milliseconds)
{
    if (process.IsNull())
        return false;
    // The pidfd becomes readable when the process ends; the notifier wakes the wait.
    QSocketNotifier notifier(process.fd(), QSocketNotifier::Read);
    int state = 0;
    // The last poll result stays in state, so 0 after the wait means the time ran out.
    PumpUntil([&] { return (state = PollEnded(process.fd())) != 0; }, std::chrono::milliseconds(milliseconds));
    if (state < 0) {
        qCDebug(lcProcess) << "QamWindow_IsProcessExist---return WAIT_FAIL";
        qCDebug(lcProcess) << std::strerror(errno);
        return false;
    }
    if (state > 0) {
        qCDebug(lcProcess) << "QamWindow_IsProcessExist---return WAIT_OBJECT_0";
        return false;
    }
    qCDebug(lcProcess) << "QamWindow_IsProcessExist---return WAIT_TIMEOUT";
    return true;
}

bool TerminateProcess(const ProcessHandle& process)
{
    // True means that the signal was sent; the process may still be ending.
    return !process.IsNull() && syscall(SYS_pidfd_send_signal, process.fd(), SIGKILL, nullptr, 0) == 0;
}

bool IsSameProgramOfThisUser(pid_t pid)
{
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    struct stat info{};
    if (::stat(proc.toLocal8Bit().constData(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    const QString theirs = QFileInfo(proc + "/exe").canonicalFilePath();
    const QString ours = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // If neither link resolves, both paths are empty and would compare equal without the first
    // test.
    return !theirs.isEmpty() && theirs == ours;
}
