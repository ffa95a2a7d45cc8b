#include "platform/ProcessWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

QString ExecutablePathOf(pid_t pid)
{
    if (pid <= 0)
        return {};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", int(pid));
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return {};
    return QString::fromLocal8Bit(target, length);
}

std::vector<pid_t> RunningProcesses()
{
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && end && *end == '\0')
            pids.push_back(pid_t(pid));
    }
    closedir(proc);
    std::sort(pids.begin(), pids.end());
    return pids;
}

void TProcessScan::Rebaseline()
{
    const std::vector<pid_t> pids = RunningProcesses();
    seen_ = std::unordered_set<pid_t>(pids.begin(), pids.end());
}

std::vector<pid_t> TProcessScan::NewProcesses()
{
    const std::vector<pid_t> pids = RunningProcesses();
    std::vector<pid_t> fresh;
    std::unordered_set<pid_t> now(pids.begin(), pids.end());
    for (pid_t pid : pids)
        if (!seen_.count(pid))
            fresh.push_back(pid);
    seen_ = std::move(now);
    return fresh;
}
