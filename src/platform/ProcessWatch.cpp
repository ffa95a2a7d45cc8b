#include "platform/ProcessWatch.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <unistd.h>

namespace {

QString ReadLink(const char* link)
{
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return {};
    return QString::fromLocal8Bit(target, length);
}

// Up to `limit` bytes of a small /proc file; empty when it cannot be read.
QByteArray ReadProcFile(const char* path, size_t limit)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes(qsizetype(limit), '\0');
    const ssize_t length = read(fd, bytes.data(), limit);
    close(fd);
    bytes.truncate(length > 0 ? qsizetype(length) : 0);
    return bytes;
}

bool StartsWithShebang(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

} // namespace

QString ExecutablePathOf(pid_t pid)
{
    if (pid <= 0)
        return {};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", int(pid));
    return ReadLink(link);
}

QStringList ScriptCandidates(const QByteArray& commandLine, const QString& folder)
{
    const QList<QByteArray> args = commandLine.split('\0');
    QStringList names;
    for (qsizetype i = 1; i <= 2 && i < args.size(); ++i) {
        if (args[i].isEmpty() || args[i].startsWith('-'))
            continue;
        const QString name = QString::fromLocal8Bit(args[i]);
        if (name.startsWith(u'/'))
            names << QDir::cleanPath(name);
        else if (!folder.isEmpty())
            names << QDir::cleanPath(folder + u'/' + name);
    }
    return names;
}

QString ScriptPathOf(pid_t pid)
{
    if (pid <= 0)
        return {};
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/cmdline", int(pid));
    const QByteArray commandLine = ReadProcFile(path, 8192);
    std::snprintf(path, sizeof path, "/proc/%d/cwd", int(pid));
    for (const QString& name : ScriptCandidates(commandLine, ReadLink(path)))
        if (StartsWithShebang(name))
            return name;
    return {};
}

pid_t LastCreatedPidIn(const QByteArray& loadavg)
{
    // "0.08 0.03 0.01 1/123 4567": the last field is the newest process id.
    const QByteArray text = loadavg.trimmed();
    bool ok = false;
    const long pid = text.mid(text.lastIndexOf(' ') + 1).toLong(&ok);
    return ok && pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? pid_t(pid) : -1;
}

pid_t LastCreatedPid() { return LastCreatedPidIn(ReadProcFile("/proc/loadavg", 128)); }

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
    lastCreated_ = LastCreatedPid();
    known_ = RunningProcesses();
    young_.clear();
}

void TProcessScan::MarkSeen(pid_t pid)
{
    const auto at = std::lower_bound(known_.begin(), known_.end(), pid);
    if (at == known_.end() || *at != pid)
        known_.insert(at, pid);
}

std::vector<pid_t> TProcessScan::ProgramsChanged()
{
    std::vector<pid_t> changed;
    for (const auto& [pid, program] : young_) {
        const QString now = ExecutablePathOf(pid);
        if (!now.isEmpty() && now != program)
            changed.push_back(pid);
    }
    young_.clear();
    return changed;
}

std::vector<pid_t> TProcessScan::NewProcesses()
{
    std::vector<pid_t> fresh = ProgramsChanged();
    const pid_t last = LastCreatedPid();
    if (last >= 0 && last == lastCreated_)
        return fresh;
    lastCreated_ = last;
    std::vector<pid_t> pids = RunningProcesses();
    std::vector<pid_t> appeared;
    std::set_difference(pids.begin(), pids.end(), known_.begin(), known_.end(), std::back_inserter(appeared));
    for (pid_t pid : appeared)
        young_.emplace_back(pid, ExecutablePathOf(pid));
    known_ = std::move(pids);
    fresh.insert(fresh.end(), appeared.begin(), appeared.end());
    std::sort(fresh.begin(), fresh.end());
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    return fresh;
}
