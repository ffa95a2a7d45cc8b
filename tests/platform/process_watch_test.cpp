// Processes by their program: a process seen between fork and exec comes
// again once it runs its program, a script is found behind its interpreter,
// and new processes are told from known ones.
#include "platform/ProcessWatch.h"
#include "util/EventWait.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// QProcess gives its id as a qint64 while the scans hold pid_t, so the id is cast before the
// search.
bool Contains(const std::vector<pid_t>& pids, qint64 pid)
{
    return std::find(pids.begin(), pids.end(), pid_t(pid)) != pids.end();
}

// A script that sleeps, with a shebang line.
QString WriteScript(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    // An empty path tells the caller that no script was written; the caller asserts on it before
    // starting anything.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The sleep keeps the process alive long enough for its entries under /proc to be read.
    file.write("#!/bin/sh\nsleep 2\n");
    file.close();
    // Running the script directly needs the execute bit. The file is closed first because Linux
    // refuses to execute a file that is still open for writing.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

TEST(ProcessWatch, AProcessSeenBeforeItsExecComesAgainWithItsProgram)
{
    TProcessScan scan;
    // Taken before the launch, so the launcher cannot be among the known processes.
    scan.Rebaseline();
    QProcess launcher; // the shell first, then (same process) the program
    // exec replaces the program but keeps the process id. The shell runs for about 0.5 s and sleep
    // for 2 s after it, so the looks at roughly 0.1 s and 1 s fall on either side of the exec.
    launcher.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.5; exec sleep 2")});
    ASSERT_TRUE(launcher.waitForStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const QString before = ExecutablePathOf(pid_t(launcher.processId()));
    EXPECT_TRUE(Contains(scan.NewProcesses(), launcher.processId()));
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    const QString after = ExecutablePathOf(pid_t(launcher.processId()));
    // Without a change of program the second report below would have no reason to come, so a slow
    // machine fails here with its own message.
    ASSERT_NE(before, after) << "the shell did not start its program in time";
    EXPECT_TRUE(Contains(scan.NewProcesses(), launcher.processId())) << after.toStdString();
    // Once seen with its program it is old.
    EXPECT_FALSE(Contains(scan.NewProcesses(), launcher.processId()));
    launcher.kill();
    launcher.waitForFinished();
}

TEST(ProcessWatch, NewProcessesAreFoundAndEndedOnesForgotten)
{
    TProcessScan scan;
    scan.Rebaseline();
    // Read before the child starts, so that the later value can be compared with it.
    const pid_t last = LastCreatedPid();
    EXPECT_GT(last, 0);
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("2")});
    ASSERT_TRUE(child.waitForStarted());
    // Only a difference is asked for, because process ids wrap around and a newer one can be
    // smaller.
    EXPECT_NE(LastCreatedPid(), last) << "a process was created";
    const std::vector<pid_t> fresh = scan.NewProcesses();
    EXPECT_TRUE(Contains(fresh, child.processId()));
    EXPECT_TRUE(std::is_sorted(fresh.begin(), fresh.end()));
    EXPECT_FALSE(Contains(scan.NewProcesses(), child.processId())) << "seen once";
    child.kill();
    // Waiting also reaps the child; an ended process that nobody has waited for would still have
    // its entry under /proc.
    child.waitForFinished();
    scan.NewProcesses();
    EXPECT_FALSE(Contains(RunningProcesses(), child.processId()));
}

TEST(ProcessWatch, AScriptIsFoundBehindItsInterpreter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = WriteScript(dir, "game.sh");
    ASSERT_FALSE(script.isEmpty());
    struct Case {
        const char* what;
        QString program;
        QStringList arguments;
        // Empty where the process runs a plain program and no script is to be found.
        QString script;
    };
    const std::vector<Case> cases = {
        {"run directly", script, {}, script},
        {"through sh, by a relative name", QStringLiteral("/bin/sh"), {QStringLiteral("game.sh")}, script},
        {"a program, not a script", QStringLiteral("/bin/sleep"), {QStringLiteral("2")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess process;
        // The relative name game.sh can only be resolved through the folder of the started
        // process, so that folder has to be the one holding the script.
        process.setWorkingDirectory(dir.path());
        process.start(c.program, c.arguments);
        ASSERT_TRUE(process.waitForStarted());
        const pid_t pid = pid_t(process.processId());
        // Until the exec the process shows this test's own command line; the
        // kernel names the new program a moment before it fills in its
        // command line.
        PumpUntil(
            [pid] {
                const QString program = ExecutablePathOf(pid);
                QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
                // Three things must hold: the program can be read, it is no longer this test's
                // own, and the command line has been filled in. If that takes longer than two
                // seconds the wait just ends, and the comparison below decides.
                return !program.isEmpty() && program != ExecutablePathOf(getpid())
                       && commandLine.open(QIODevice::ReadOnly) && !commandLine.readAll().isEmpty();
            },
            std::chrono::seconds(2));
        EXPECT_EQ(ScriptPathOf(pid), c.script);
        process.kill();
        process.waitForFinished();
    }
    // No process to look at gives an empty path.
    EXPECT_EQ(ScriptPathOf(0), QString());
}

TEST(ProcessWatch, CommandLinesAndTheNewestIdAreReadAsTheKernelWritesThem)
{
    struct Case {
        QByteArray commandLine;
        QString folder;
        QStringList names;
    };
    // A NUL inside a string literal would end the QByteArray built from it, so the separator is
    // added as an array of one byte.
    const QByteArray nul(1, '\0');
    // Relative names are joined to the folder and tidied: ../bin/./game.sh seen from /home/u/x
    // becomes /home/u/bin/game.sh. The option -S is no candidate, and of three script names after
    // python3 only the first two are taken. A command line with no arguments gives none.
    const std::vector<Case> cases = {
        {"/bin/sh" + nul + "/opt/game.sh" + nul, "/home/u", {"/opt/game.sh"}},
        {"/bin/sh" + nul + "game.sh" + nul, "/home/u", {"/home/u/game.sh"}},
        {"/bin/sh" + nul + "../bin/./game.sh" + nul, "/home/u/x", {"/home/u/bin/game.sh"}},
        {"/bin/sh" + nul + "game.sh" + nul, "", {}}, // the folder could not be read
        {"/usr/bin/env" + nul + "-S" + nul + "/opt/tool.py" + nul, "/", {"/opt/tool.py"}},
        {"/usr/bin/python3" + nul + "a.py" + nul + "b.py" + nul + "c.py" + nul, "/w", {"/w/a.py", "/w/b.py"}},
        {"/usr/bin/sleep", "/w", {}},
        {"", "/w", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptCandidates(c.commandLine, c.folder), c.names) << c.commandLine.toStdString();

    struct IdCase {
        QByteArray loadavg;
        pid_t pid;
    };
    // The newest id is the last field, with or without a line end after it. A missing field, a
    // word, zero, and 99999999999, which does not fit the 32-bit pid_t, give -1.
    for (const IdCase& c : {IdCase{"0.08 0.03 0.01 1/123 4567\n", 4567}, IdCase{"0.00 0.00 0.00 1/1 1", 1},
                            IdCase{"", -1}, IdCase{"0.1 0.2 0.3 1/2 x", -1}, IdCase{"1 2 3 4/5 0", -1},
                            IdCase{"1 2 3 4/5 99999999999", -1}})
        EXPECT_EQ(LastCreatedPidIn(c.loadavg), c.pid) << c.loadavg.toStdString();
}
