/*
 * Turns the start of a program into profile switches. New windows and a timed scan both lead to
 * ProcessStarted, which finds the process's path, compares it with the paths stored on the
 * available devices and posts each match to onSwitch. SetActive governs this through three flags:
 * wanted_ is the remembered wish, watching_ means switching is on, and looking_ means the window
 * watch and the timer really run, which also takes a stored path.
 */
#include "app/ForegroundWatcher.h"

#include "device/DeviceTable.h"
#include "platform/ProcessWatch.h"
#include "platform/WindowCreationWatch.h"

#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <unistd.h>

namespace {
QString StoredPath(const TClassDevice& device, int profile)
{
    const auto& units = device.executablePaths[size_t(profile)];
    // A path that fills the whole array has no terminator; find then returns the end and all units
    // are used.
    const auto length = std::find(units.begin(), units.end(), u'\0') - units.begin();
    return QString::fromUtf16(units.data(), length);
}

bool Matches(TClassDevice& device, int profile, const QString& executablePath)
{
    if (device.MatchProfileExecutable(profile, executablePath) >= 0)
        return true;
    // The stored path may name a link to the program; the process shows its target.
    const QString stored = StoredPath(device, profile);
    if (stored.isEmpty())
        return false;
    // The canonical path is empty when the file does not exist, which counts as no match. If
    // /usr/bin/foo links to /opt/foo/foo, a process shown as /opt/foo/foo matches here.
    const QString target = QFileInfo(stored).canonicalFilePath();
    return !target.isEmpty() && target.compare(executablePath, Qt::CaseInsensitive) == 0;
}
} // namespace

bool AnyProgramNamed()
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (const TClassDevice* device = DeviceAt(i); device && DeviceAvailable(false, i))
            for (const auto& path : device->executablePaths)
                if (path[0] != u'\0')
                    return true;
    return false;
}

std::vector<ProfileSwitch> ProfileSwitchesFor(const QString& executablePath)
{
    std::vector<ProfileSwitch> switches;
    // An empty path or a lone "/" names no program.
    if (executablePath.size() < 2)
        return switches;
    for (int i = 0; i < deviceMaxCount; ++i) {
        TClassDevice* device = DeviceAt(i);
        if (!device || !DeviceAvailable(false, i))
            continue;
        // The search goes on after a match, so two profiles naming the same program give two
        // switches.
        for (int j = 0; j < kProfileCount; ++j)
            if (Matches(*device, j, executablePath))
                switches.push_back({i, j});
    }
    return switches;
}

TForegroundWatcher::TForegroundWatcher(int scanIntervalMs, QObject* parent)
    : QObject(parent), scan_(std::make_unique<TProcessScan>())
{
    windows_ = new TWindowCreationWatch(this);
    windows_->onWindowProcess = [this](pid_t pid) {
        // Marked first, so the next scan does not report the same process again.
        scan_->MarkSeen(pid);
        ProcessStarted(pid);
    };
    scanTimer_ = new QTimer(this);
    scanTimer_->setInterval(scanIntervalMs);
    connect(scanTimer_, &QTimer::timeout, this, &TForegroundWatcher::ScanProcesses);
}

TForegroundWatcher::~TForegroundWatcher() = default;

bool TForegroundWatcher::HasWindowEvents() const
{
    return windows_->IsWatching();
}

void TForegroundWatcher::SetActive(bool active, bool remember)
{
    if (remember)
        wanted_ = active;
    // SetActive(false, false) is a pause that leaves wanted_ alone; SetActive(true, false) then
    // resumes only if watching was wanted before.
    if (active && wanted_)
        StartWatching();
    else
        StopWatching();
}

void TForegroundWatcher::StartWatching()
{
    watching_ = true;
    // With no program named there is nothing to look for, and no cost.
    const bool named = AnyProgramNamed();
    // Starting again while already looking keeps the running watch and its baseline; if the last
    // stored path has gone, looking ends.
    if (named && !looking_)
        StartLooking();
    else if (!named)
        StopLooking();
}

void TForegroundWatcher::StopWatching()
{
    if (!watching_)
        return;
    watching_ = false;
    StopLooking();
}

void TForegroundWatcher::StartLooking()
{
    looking_ = true;
    // Programs that started while switching was paused do not count as new.
    scan_->Rebaseline();
    windows_->Start();
    scanTimer_->start();
}

void TForegroundWatcher::StopLooking()
{
    if (!looking_)
        return;
    looking_ = false;
    windows_->Stop();
    scanTimer_->stop();
}

void TForegroundWatcher::ProcessStarted(pid_t pid)
{
    // This program's own windows and process must not switch profiles.
    if (!watching_ || pid == getpid())
        return;
    std::vector<ProfileSwitch> switches = ProfileSwitchesFor(ExecutablePathOf(pid));
    // A script shows its interpreter as the program; the profile may name the script.
    if (switches.empty())
        switches = ProfileSwitchesFor(ScriptPathOf(pid));
    for (const ProfileSwitch& match : switches) {
        if (!onSwitch)
            continue;
        // Queued, so the handler runs later from the event loop. It tests onSwitch again because
        // the callback may have been cleared by then.
        QMetaObject::invokeMethod(
            this, [this, match] { if (onSwitch) onSwitch(match.device, match.profile); }, Qt::QueuedConnection);
    }
}

void TForegroundWatcher::ScanProcesses()
{
    if (!looking_)
        return;
    for (pid_t pid : scan_->NewProcesses())
        ProcessStarted(pid);
}
