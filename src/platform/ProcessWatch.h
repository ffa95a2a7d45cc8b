#pragma once
// Processes by their executable: the path of a process's program, and the
// processes that appeared since the last look.
#include <QString>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

// The full path of the program a process runs (symlinks resolved by the
// kernel), or empty when the process has ended or cannot be read.
QString ExecutablePathOf(pid_t pid);

// Finds processes that were not there at the previous look.
class TProcessScan {
public:
    // Takes every running process as known.
    void Rebaseline();
    // Processes that appeared since the previous look, oldest id first; ended
    // processes are forgotten so a reused id counts as new again.
    std::vector<pid_t> NewProcesses();
    // A process already handled another way.
    void MarkSeen(pid_t pid) { seen_.insert(pid); }

private:
    std::unordered_set<pid_t> seen_;
};

// Ids of the running processes, read from /proc.
std::vector<pid_t> RunningProcesses();
