#pragma once
// Another process of this user: open it, wait for it (logging the result as
// the wait routine always has), end it.
#include <QString>
#include <sys/types.h>

// An open process (a pidfd); closes itself.
class ProcessHandle {
public:
    ProcessHandle() = default;
    explicit ProcessHandle(int fd)
        : fd_(fd)
    {
    }
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept
        : fd_(other.fd_)
    {
        other.fd_ = -1;
    }
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool IsNull() const { return fd_ < 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Opens the process with this id; null when it does not exist or cannot be opened.
ProcessHandle OpenProcessById(pid_t pid);
// Waits (pumping events) up to the time given; true only when the wait timed
// out and the process still runs. A null handle gives false and logs nothing.
bool IsProcessRunning(const ProcessHandle& process, int milliseconds);
// Ends the process at once.
bool TerminateProcess(const ProcessHandle& process);
// The process runs the same program file as this one and belongs to this user.
bool IsSameProgramOfThisUser(pid_t pid);
