#pragma once
// Processes by their executable: the path of a process's program (or of the
// script it runs), and the processes that appeared since the last look.
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <utility>
#include <vector>

// The full path of the program a process runs (symlinks resolved by the
// kernel), or empty when the process has ended or cannot be read.
QString ExecutablePathOf(pid_t pid);

// The script a process runs through its interpreter: the first of its first
// two arguments that names a file starting with "#!" (a relative name taken
// from the process's working folder); empty when there is none.
QString ScriptPathOf(pid_t pid);

// The id of the process created last in this pid namespace, or -1 when the
// system does not say.
pid_t LastCreatedPid();

// What the two readers above take from /proc, on their own: the names a
// command line (NUL-separated arguments) may run as a script, that is its
// first two arguments that are not options, relative ones taken from
// `folder` (none when the folder is unknown); and the newest process id of
// /proc/loadavg's text, or -1.
QStringList ScriptCandidates(const QByteArray& commandLine, const QString& folder);
pid_t LastCreatedPidIn(const QByteArray& loadavg);

// Finds processes that were not there at the previous look.
class TProcessScan {
public:
    // Takes every running process as known.
    void Rebaseline();
    // Processes that appeared since the previous look, oldest id first; ended
    // processes are forgotten so a reused id counts as new again. A process
    // first seen at the previous look comes again when it has started another
    // program since (it was seen between fork and exec). When no process has
    // been created since the previous look, /proc is not listed at all.
    std::vector<pid_t> NewProcesses();
    // A process already handled another way.
    void MarkSeen(pid_t pid);

private:
    // The young processes whose program changed since they were first seen.
    std::vector<pid_t> ProgramsChanged();

    std::vector<pid_t> known_; // sorted
    std::vector<std::pair<pid_t, QString>> young_; // first seen at the previous look, with the program then
    pid_t lastCreated_ = -1;
};

// Ids of the running processes, read from /proc, in ascending order.
std::vector<pid_t> RunningProcesses();
