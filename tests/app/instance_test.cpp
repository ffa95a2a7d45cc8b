// Runs copies of the built program: the single-instance rule, "Destroy",
// "DestroyDelete" and the checks on instance messages.
#include "app/InstanceProtocol.h"
#include "sim/EmulatorMemoryFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QDataStream>
#include <QRegularExpression>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A copy of the program with the skin set beside it, its own config folder
// and its own instance lock and socket.
class ProgramCopy {
public:
    // Sets VX70LUM_INSTANCE_DIR in the test process itself, not only in the programs it starts, so
    // helpers called directly from a test, such as InstanceLockPath() or SendInstanceMessage(),
    // see the same folder as the copy. The variable is process-wide and is not put back: with two
    // copies alive, it names the folder of the one constructed last.
    explicit ProgramCopy(bool withSkins = true)
    {
        const QString bin = QStringLiteral(VX_BIN_DIR);
        QFile::copy(bin + "/vx70lum", Exe());
        // The skins are linked, not copied. Removing the temporary folder deletes the link and
        // leaves the skins of the build folder in place.
        if (withSkins)
            QFile::link(bin + "/skins", dir_.filePath("skins"));
        qputenv("VX70LUM_INSTANCE_DIR", dir_.path().toLocal8Bit());
    }
    QString Exe() const { return dir_.filePath("vx70lum"); }
    QString ConfigDir() const { return dir_.filePath("config"); }
    QString KeyboardMemoryFile() const { return ConfigDir() + '/' + kEmulatorMemoryFileName; }

    QString Folder() const { return dir_.path(); }
    // Marks the copy as installed: its data files go to $XDG_CONFIG_HOME/vx70lum/.
    bool MarkInstalled() const
    {
        // An empty file is enough: opening it for writing creates it, and the destructor closes it
        // again. This has to happen before Start(), or the running copy has already chosen its
        // folder.
        QFile marker(dir_.filePath("config-in-home"));
        return marker.open(QIODevice::WriteOnly);
    }

    // Starts the program; the caller owns the process. `adjust` may change
    // the environment it starts with.
    std::unique_ptr<QProcess> Start(const QStringList& words,
                                    const std::function<void(QProcessEnvironment&)>& adjust = {},
                                    const std::function<void()>& inChild = {}) const
    {
        auto process = std::make_unique<QProcess>();
        // The modifier runs in the child between fork and exec, so what it sets, such as a file
        // limit, holds for the program and not for the test process. It must be handed over before
        // start() and may only make calls that are allowed after a fork.
        if (inChild)
            process->setChildProcessModifier(inChild);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Turns on the debug lines of the program's own log category. The tests follow the
        // program's progress by looking for texts on its standard error.
        env.insert("QT_LOGGING_RULES", "vx70lum.app.debug=true");
        env.insert("VX70LUM_INSTANCE_DIR", dir_.path());
        // Runs after the defaults above so that it can replace or remove them. The help test takes
        // QT_QPA_PLATFORM out again, and the shared-instance test removes VX70LUM_INSTANCE_DIR.
        if (adjust)
            adjust(env);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(Exe(), words);
        // Waits only until the process exists, not until the program is ready. A test that needs a
        // working instance must also wait for "started" in its output.
        process->waitForStarted();
        return process;
    }

private:
    // Deleted with all its contents when the copy goes out of scope, so the copy must outlive the
    // processes started from it. The tests declare it before them; they are then destroyed first,
    // and QProcess kills a program that is still running.
    QTemporaryDir dir_;
};

// Reads the process's standard error until it holds text or the time is up.
bool WaitForOutput(QProcess& process, QByteArray& seen, const QByteArray& text, int ms = 8000)
{
    // `seen` grows over several calls, and text that arrived in an earlier call is found at once,
    // without waiting. Reading takes the bytes out of the process, so a test must keep one buffer
    // per process. Waiting for a text that never comes, as the tests do with "never printed",
    // collects output for the whole of `ms` while the program runs.
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text) && timer.elapsed() < ms) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardError();
        if (process.state() == QProcess::NotRunning) {
            // The program may have written its last lines between the read above and its end;
            // without this second read they would be missing from `seen`.
            seen += process.readAllStandardError();
            break;
        }
    }
    return seen.contains(text);
}

// `log` holds the standard error read so far. Later reads must be appended to it, because the
// process does not hand out the same bytes twice.
struct RunningInstance {
    std::unique_ptr<QProcess> process;
    QByteArray log;
};

RunningInstance StartInstance(const ProgramCopy& copy)
{
    RunningInstance instance{copy.Start({"Simulate", "Hide"}), {}};
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns one. After a failure here the caller still gets the instance and
    // carries on.
    EXPECT_TRUE(WaitForOutput(*instance.process, instance.log, "started")) << instance.log.constData();
    return instance;
}

} // namespace

TEST(SingleInstance, SecondStartShowsTheFirstAndEndsWithinASecond)
{
    ProgramCopy copy;
    RunningInstance first = StartInstance(copy);
    EXPECT_FALSE(first.log.contains("main window shown")); // "Hide"

    // The clock starts before the process does, so the limit of one second covers launching it
    // too. The wait below allows 3000 ms, which lets a start of, say, 1500 ms fail with its
    // measured time instead of as a bare timeout.
    QElapsedTimer timer;
    timer.start();
    auto second = copy.Start({"Simulate"});
    ASSERT_TRUE(second->waitForFinished(3000));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(second->readAllStandardError().contains("started"));

    EXPECT_TRUE(WaitForOutput(*first.process, first.log, "main window shown")) << first.log.constData();
    EXPECT_EQ(first.process->state(), QProcess::Running);
    first.process->kill();
    first.process->waitForFinished();
}

TEST(SingleInstance, MessagesWithAWrongKeyOrTokenDoNothing)
{
    ProgramCopy copy;
    RunningInstance first = StartInstance(copy);
    // Each row spoils one part of a valid message: the key off by one, an unknown token, the
    // delete token on a show request, a zero key, and an unknown message number. The other parts
    // stay right, so a check that is dropped shows up in its own row.
    const std::vector<InstanceMessage> wrong = {
        {WM_INSTANCE_CLOSE, MESSAGE_TOKEN, MESSAGE_KEY + 1},
        {WM_INSTANCE_CLOSE, 0x1234, MESSAGE_KEY},
        {WM_INSTANCE_SHOW, DELETE_TOKEN, MESSAGE_KEY},
        {WM_INSTANCE_SHOW, MESSAGE_TOKEN, 0},
        {0x0470, MESSAGE_TOKEN, MESSAGE_KEY},
    };
    for (const InstanceMessage& message : wrong)
        EXPECT_TRUE(SendInstanceMessage(message));
    // False means the instance is still running after 700 ms. The wait also gives it time to act
    // on the messages before its log is read.
    EXPECT_FALSE(first.process->waitForFinished(700));
    first.log += first.process->readAllStandardError();
    EXPECT_FALSE(first.log.contains("show requested")) << first.log.constData();

    // The same request with the right token and key does end the instance. This shows that the
    // rows above failed on their values and not because nothing arrived.
    ASSERT_TRUE(SendInstanceMessage({WM_INSTANCE_CLOSE, MESSAGE_TOKEN, MESSAGE_KEY}));
    EXPECT_TRUE(first.process->waitForFinished(5000));
    EXPECT_TRUE(QFile::exists(copy.ConfigDir() + "/Default1.VX70LUM")); // a plain exit keeps the data
    EXPECT_TRUE(QFile::exists(copy.KeyboardMemoryFile()));
}

TEST(SingleInstance, DestroyEndsTheRunningInstance)
{
    ProgramCopy copy;
    RunningInstance first = StartInstance(copy);
    auto destroyer = copy.Start({"Destroy"});
    EXPECT_TRUE(destroyer->waitForFinished(7000));
    EXPECT_TRUE(first.process->waitForFinished(2000));
    EXPECT_TRUE(QFile::exists(copy.ConfigDir() + "/Default1.VX70LUM"));

    // With no instance running, "Destroy" ends at once without initialising.
    auto alone = copy.Start({"Destroy"});
    EXPECT_TRUE(alone->waitForFinished(3000));
    EXPECT_FALSE(alone->readAllStandardError().contains("started"));
}

TEST(SingleInstance, DestroyWithDestroyDeleteRemovesTheDataFiles)
{
    ProgramCopy copy;
    RunningInstance first = StartInstance(copy);
    // Checked before the deletion, since the checks for missing files at the end would also pass
    // if the files had never been written.
    ASSERT_TRUE(QFile::exists(copy.ConfigDir() + "/Default1.VX70LUM"));
    ASSERT_TRUE(QFile::exists(copy.KeyboardMemoryFile()));
    // The words are given in the opposite order to the installed-copy test, which passes "Destroy"
    // first. Between them the two tests cover both orders.
    auto destroyer = copy.Start({"DestroyDelete", "Destroy"});
    EXPECT_TRUE(destroyer->waitForFinished(7000));
    EXPECT_TRUE(first.process->waitForFinished(2000));
    EXPECT_FALSE(QFile::exists(copy.ConfigDir() + "/Default1.VX70LUM"));
    EXPECT_FALSE(QFile::exists(copy.ConfigDir() + "/config_VX70LUM.ini"));
    EXPECT_FALSE(QFile::exists(copy.KeyboardMemoryFile()));
    EXPECT_FALSE(QDir(copy.ConfigDir()).exists());
}

TEST(StartUp, WithoutTheSkinSetInitFailsWithThePlainMessage)
{
    ProgramCopy copy(false);
    auto process = copy.Start({"Simulate"});
    ASSERT_TRUE(process->waitForFinished(5000));
    EXPECT_TRUE(process->readAllStandardError().contains("Application Init Fail!!"));
}

// An instance that cannot answer (stopped) is ended after the 5000 ms wait.
TEST(SingleInstance, DestroyTerminatesAnInstanceThatDoesNotExit)
{
    ProgramCopy copy;
    RunningInstance first = StartInstance(copy);
    const qint64 pid = first.process->processId();
    // SIGSTOP cannot be caught or ignored. The process stays alive, with its files and socket
    // still open, but runs no code, so it can neither answer nor exit by itself.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    auto destroyer = copy.Start({"Destroy"});
    EXPECT_TRUE(destroyer->waitForFinished(9000));
    // The lower bound proves that the full wait was given before force was used. The 9000 ms above
    // leave 4000 ms for starting the program and ending the other one.
    EXPECT_GE(timer.elapsed(), 5000);
    EXPECT_TRUE(first.process->waitForFinished(2000));
    // QProcess reports CrashExit for a process ended by a signal. SIGKILL works on a stopped
    // process, whereas SIGTERM would stay pending until the process is continued.
    EXPECT_EQ(first.process->exitStatus(), QProcess::CrashExit); // killed, not exited
}

namespace {

QByteArray RunToEnd(const ProgramCopy& copy, const QStringList& words, int ms = 5000)
{
    auto process = copy.Start(words);
    EXPECT_TRUE(process->waitForFinished(ms));
    return process->readAllStandardError();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Empty `bytes` also succeed, as 0 written equals a size of 0, and leave an empty file. The
    // socket case below uses this.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Serves as both user and group id. The tests that use it run as root, whose id is 0, so files and
// processes given this id belong to someone else.
constexpr uid_t kOtherUser = 65534;

} // namespace

// Another user must not be able to stop our start or receive our messages:
// their lock or socket, or a folder they could write, is refused aloud.
TEST(SingleInstance, LockSocketOrFolderNotOursAloneIsRefusedAloud)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to create files of another user";
    struct Case {
        const char* what;
        std::function<void(const ProgramCopy&)> prepare;
    } cases[] = {
        {"lock of another user",
         [](const ProgramCopy&) {
             // The lock names the test's own process id, which belongs to a live process, so the
             // lock does not look like one left behind by a program that has ended.
             ASSERT_TRUE(WriteFile(InstanceLockPath(), QByteArray::number(::getpid()) + "\nhost\nvx70lum\n"));
             ASSERT_EQ(::chown(QFile::encodeName(InstanceLockPath()).constData(), kOtherUser, kOtherUser), 0);
         }},
        {"socket of another user",
         [](const ProgramCopy&) {
             // A plain empty file at the socket's path will do, because the case is about who owns
             // what lies there.
             ASSERT_TRUE(WriteFile(InstanceSocketName(), QByteArray()));
             ASSERT_EQ(::chown(QFile::encodeName(InstanceSocketName()).constData(), kOtherUser, kOtherUser), 0);
         }},
        {"folder others may write",
         [](const ProgramCopy&) {
             // Mode 01777 lets everyone write but, through the sticky bit, keeps users from
             // removing each other's files. The folder must be refused all the same, since others
             // could still create files in it.
             ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(InstanceLockPath()).path()).constData(), 01777), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramCopy copy;
        // Runs after the copy is constructed, because the constructor sets the folder that the
        // lock and socket paths are taken from. A failed ASSERT inside it leaves only the lambda;
        // the checks below still run.
        c.prepare(copy);
        // The same condition is checked from three sides: the function that describes the problem,
        // the sender that must not deliver, and a real start that must say why it stops.
        EXPECT_FALSE(InstanceFilesProblem().isEmpty());
        EXPECT_FALSE(SendInstanceMessage({WM_INSTANCE_SHOW, MESSAGE_TOKEN, MESSAGE_KEY}));
        const QByteArray log = RunToEnd(copy, {"Simulate"});
        EXPECT_TRUE(log.contains("Not starting:")) << log.constData();
        EXPECT_FALSE(log.contains("started")) << log.constData();
    }
}

TEST(SingleInstance, ConnectionsFromAnotherUserAreNotPeersOfThisUser)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    QTemporaryDir dir;
    // QTemporaryDir makes its folder accessible to the owner alone. The other user needs access to
    // the folder here, and write permission on the socket below, or the connection would fail
    // before the peer check is reached.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(dir.filePath("s"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and one byte is held back, so the path stays terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    ASSERT_EQ(::listen(server, 2), 0);

    // The fork comes after listen(), so the child finds a listening socket whichever process runs
    // first.
    const pid_t child = ::fork();
    if (child == 0) {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The group is changed first: once setuid() has given up root, setgid() to a foreign group
        // would be refused.
        const bool ok = ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0 &&
            ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        char byte;
        if (ok)
            [[maybe_unused]] const ssize_t got = ::read(s, &byte, 1); // stay connected until the parent closes
        ::_exit(ok ? 0 : 1);
    }
    const int foreign = ::accept(server, nullptr, nullptr);
    ASSERT_GE(foreign, 0);
    EXPECT_FALSE(IsPeerOfThisUser(foreign));
    ::close(foreign);
    // Closing the accepted connection has to come before this wait. The child sits in read() until
    // its peer is gone, so waiting for it first would block both processes for good.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const int own = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // On a listening Unix socket, connect() completes as soon as the connection is queued. That is
    // why one thread can connect here and accept afterwards.
    ASSERT_EQ(::connect(own, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int accepted = ::accept(server, nullptr, nullptr);
    EXPECT_TRUE(IsPeerOfThisUser(accepted));
    EXPECT_FALSE(IsPeerOfThisUser(-1));
    for (int fd : {own, accepted, server})
        ::close(fd);
}

// A damaged data file is kept beside its replacement and said once; a named
// pipe in place of a data file neither blocks the start nor survives it.
TEST(StartUp, DamagedAndNonRegularDataFilesAreKeptAsideAndSaidOnce)
{
    ProgramCopy copy;
    ASSERT_TRUE(QDir().mkpath(copy.ConfigDir()));
    ASSERT_TRUE(WriteFile(copy.ConfigDir() + "/Default2.VX70LUM", "not a profile"));
    // A leftover temporary file, which the start is expected to remove: the last check of this
    // test looks for its absence.
    ASSERT_TRUE(WriteFile(copy.ConfigDir() + "/Default3.VX70LUM.vxtmp-Ab12Cd", "left by a kill"));
    // Opening a named pipe for reading normally blocks until someone opens it for writing. Nobody
    // does here, so a program that simply opened its settings would hang before "started".
    ASSERT_EQ(::mkfifo(QFile::encodeName(copy.ConfigDir() + "/config_VX70LUM.ini").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(copy.ConfigDir() + "/Default4.VX70LUM").constData(), 0600), 0);

    RunningInstance first = StartInstance(copy);
    WaitForOutput(*first.process, first.log, "Default4.VX70LUM.damaged", 3000);
    // Besides showing that the program survives, the extra 500 ms give a repeated notice time to
    // appear, so that the counts of exactly one below mean something.
    EXPECT_FALSE(first.process->waitForFinished(500));
    first.log += first.process->readAllStandardError();
    EXPECT_EQ(first.log.count("Default2.VX70LUM.damaged"), 1) << first.log.constData();
    EXPECT_EQ(first.log.count("Default4.VX70LUM.damaged"), 1) << first.log.constData();
    EXPECT_TRUE(first.log.contains("config_VX70LUM.ini.damaged")) << first.log.constData();
    first.process->kill();
    first.process->waitForFinished();

    QFile kept(copy.ConfigDir() + "/Default2.VX70LUM.damaged");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "not a profile");
    for (const char* name : {"/Default2.VX70LUM", "/Default4.VX70LUM"})
        EXPECT_TRUE(QFileInfo(copy.ConfigDir() + name).isFile()) << name;
    // The settings file is written again on its next save; the pipe is gone.
    const QFileInfo settings(copy.ConfigDir() + "/config_VX70LUM.ini");
    EXPECT_TRUE(!settings.exists() || settings.isFile());
    // Default1 was missing and so was written fresh. The same size for Default2 shows that a whole
    // profile replaced the 13 bytes of "not a profile".
    EXPECT_EQ(QFileInfo(copy.ConfigDir() + "/Default2.VX70LUM").size(), QFileInfo(copy.ConfigDir() + "/Default1.VX70LUM").size());
    EXPECT_FALSE(QFile::exists(copy.ConfigDir() + "/Default3.VX70LUM.vxtmp-Ab12Cd"));
}

TEST(StartWords, HelpAndVersionPrintAndEndWithoutDisplayOrInstance)
{
    ProgramCopy copy;
    // No display of any kind: creating the application object would fail.
    const auto bare = [](QProcessEnvironment& env) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        // Fixes the locale, so the English texts compared below do not depend on the language of
        // the machine.
        env.insert("LC_ALL", "C");
    };
    const struct {
        const char* word;
        const char* printed;
    } cases[] = {{"--help", "Usage: vx70lum"}, {"-h", "Simulate"}, {"--version", "vx70lum " VX_VERSION}};
    for (const auto& c : cases) {
        // The option comes second, after a word that would normally start the program, and must
        // still win.
        auto process = copy.Start({"Simulate", c.word}, bare);
        ASSERT_TRUE(process->waitForFinished(5000)) << c.word;
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << c.word;
        EXPECT_EQ(process->exitCode(), 0) << c.word;
        EXPECT_TRUE(process->readAllStandardOutput().contains(c.printed)) << c.word;
    }
    EXPECT_FALSE(QFile::exists(InstanceLockPath()));
    EXPECT_FALSE(QDir(copy.ConfigDir()).exists());
}

TEST(StartWords, UnknownWordIsReportedAndIgnored)
{
    ProgramCopy copy;
    auto process = copy.Start({"Simulate", "Hide", "Bogus", "simulate"});
    QByteArray log;
    // Reading stops once "started" is seen and the checks below use only this log, so the program
    // must report unknown words before it says it has started.
    EXPECT_TRUE(WaitForOutput(*process, log, "started")) << log.constData();
    EXPECT_TRUE(log.contains("unknown start word \"Bogus\"")) << log.constData();
    EXPECT_TRUE(log.contains("unknown start word \"simulate\"")) << log.constData(); // case counts
    EXPECT_FALSE(log.contains("unknown start word \"Hide\""));
    process->kill();
    process->waitForFinished();
}

// Autostart and a restored session start with "Hide": finding a running
// copy, they end without opening its window.
TEST(SingleInstance, SecondStartWithHideLeavesTheFirstInTheTray)
{
    ProgramCopy copy;
    RunningInstance first = StartInstance(copy);
    auto second = copy.Start({"Hide"});
    ASSERT_TRUE(second->waitForFinished(3000));
    // Shows that the first instance still runs, and leaves 500 ms for a wrongly sent show request
    // to reach its log.
    EXPECT_FALSE(first.process->waitForFinished(500));
    first.log += first.process->readAllStandardError();
    EXPECT_FALSE(first.log.contains("show requested")) << first.log.constData();
    first.process->kill();
    first.process->waitForFinished();
}

TEST(DataFolder, InstalledCopyKeepsItsFilesUnderXdgConfigHomeAndDestroyDeleteEmptiesIt)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.MarkInstalled());
    const QString xdg = copy.Folder() + "/home-config";
    const QString data = xdg + "/vx70lum";
    // Both starts below get the same XDG_CONFIG_HOME. The second would otherwise work out a
    // different data folder from the first.
    const auto withXdg = [&xdg](QProcessEnvironment& env) { env.insert("XDG_CONFIG_HOME", xdg); };
    auto first = copy.Start({"Simulate", "Hide"}, withXdg);
    QByteArray log;
    ASSERT_TRUE(WaitForOutput(*first, log, "started")) << log.constData();
    EXPECT_TRUE(QFile::exists(data + "/Default1.VX70LUM"));
    EXPECT_FALSE(QDir(copy.ConfigDir()).exists());

    QFile stranger(data + "/notes.txt"); // not one of the program's files
    ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
    stranger.close();
    auto destroyer = copy.Start({"Destroy", "DestroyDelete"}, withXdg);
    EXPECT_TRUE(destroyer->waitForFinished(7000));
    EXPECT_TRUE(first->waitForFinished(3000));
    EXPECT_FALSE(QFile::exists(data + "/Default1.VX70LUM"));
    EXPECT_FALSE(QFile::exists(data + "/config_VX70LUM.ini"));
    // Comparing the whole list also catches data files not named above. The stranger's file must
    // survive, and with it the folder, unlike the portable copy's folder, which disappears once it
    // is empty.
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{"notes.txt"});
}

TEST(DataFolder, UnusableFolderIsToldOnceAndTheProgramKeepsRunning)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.MarkInstalled());
    // A plain file as part of the path makes creating the folder fail for root as well, whom
    // missing permissions would not stop.
    QFile blocker(copy.Folder() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
    blocker.close();
    auto process = copy.Start({"Simulate", "Hide"}, [&copy](QProcessEnvironment& env) {
        env.insert("XDG_CONFIG_HOME", copy.Folder() + "/not-a-folder/conf");
        env.insert("LC_ALL", "C");
    });
    QByteArray log;
    ASSERT_TRUE(WaitForOutput(*process, log, "started")) << log.constData();
    WaitForOutput(*process, log, "never printed", 1500); // the notices are shown from the event loop
    // One notice covers the unusable folder; separate complaints about files that could not be
    // saved must not follow it.
    EXPECT_EQ(log.count("cannot be created or written"), 1) << log.constData();
    EXPECT_EQ(log.count("could not be saved"), 0) << log.constData();
    EXPECT_EQ(process->state(), QProcess::Running);
    process->kill();
    process->waitForFinished();
}

// An installed copy and a build-folder copy of the same user share one
// instance: the lock and socket follow the user's runtime folder, not the
// program's folder.
TEST(SingleInstance, InstalledAndPortableCopiesShareTheInstance)
{
    ProgramCopy installed;
    ProgramCopy portable;
    ASSERT_TRUE(installed.MarkInstalled());
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const auto sameUser = [&](QProcessEnvironment& env) {
        // Start() has just set this to each copy's own folder. Left in place, it would give the
        // two copies separate locks, and the second would start as an instance of its own.
        env.remove("VX70LUM_INSTANCE_DIR");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", installed.Folder() + "/home-config");
    };
    auto first = installed.Start({"Simulate", "Hide"}, sameUser);
    QByteArray log;
    ASSERT_TRUE(WaitForOutput(*first, log, "started")) << log.constData();
    auto second = portable.Start({"Simulate"}, sameUser);
    ASSERT_TRUE(second->waitForFinished(3000));
    EXPECT_FALSE(second->readAllStandardError().contains("started"));
    EXPECT_TRUE(WaitForOutput(*first, log, "show requested")) << log.constData();
    // The portable copy is not marked as installed, so its data would go beside its program. The
    // missing folder shows that it ended before writing any.
    EXPECT_FALSE(QDir(portable.ConfigDir()).exists());
    first->kill();
    first->waitForFinished();
}

namespace {

// A raw connection to the instance socket that sends nothing.
int ConnectSilently()
{
    // Returns a descriptor that the caller must close, or -1 when the socket cannot be created or
    // the connection is refused.
    const QByteArray path = QFile::encodeName(InstanceSocketName());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The server closed the connection within `ms` (end of file or reset).
bool ClosedByServer(int fd, int ms)
{
    // poll() reports a closed connection as readable too. With `ms` at 0 it only looks at the
    // present state; a timeout counts as still open.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return false;
    char byte;
    // Zero is the end of the stream and a negative result a reset. A received byte means that the
    // server is still there.
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

} // namespace

// Idle connections beyond the instance's file limit: the listener keeps
// listening, closes silent connections after a while and holds only a few.
TEST(InstanceSocket, SurvivesAFloodOfSilentConnections)
{
    ProgramCopy copy;
    constexpr rlim_t kFileLimit = 96;
    auto process = copy.Start({"Simulate", "Hide"}, {}, [] {
        // Lowers the soft and the hard limit together, so that an ordinary user's process cannot
        // raise its own limit again.
        const rlimit limit{kFileLimit, kFileLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QByteArray log;
    ASSERT_TRUE(WaitForOutput(*process, log, "started")) << log.constData();

    std::vector<int> silent;
    // Makes 96 + 40 = 136 attempts, more than the program may have files open. Attempts that fail
    // are left out, and the check below goes by the number that connected.
    for (rlim_t i = 0; i < kFileLimit + 40; ++i)
        if (const int fd = ConnectSilently(); fd >= 0)
            silent.push_back(fd);
    WaitForOutput(*process, log, "never printed", 500);
    int closedAtOnce = 0;
    for (int fd : silent)
        closedAtOnce += ClosedByServer(fd, 0);
    // The instance may keep kMaxConnections open, and 16 more are tolerated. If all 136 connect,
    // at least 120 minus kMaxConnections must be closed by now. The size is cast to int so that
    // the result may drop below zero without wrapping round.
    EXPECT_GE(closedAtOnce, int(silent.size()) - InstanceGuard::kMaxConnections - 16) << "held too many";
    for (int fd : silent)
        ::close(fd);

    // A connection that says nothing is closed by the instance after a while.
    const int idle = ConnectSilently();
    ASSERT_GE(idle, 0);
    // Waits 2000 ms longer than the idle limit, so a close that comes a little late still counts.
    EXPECT_TRUE(ClosedByServer(idle, InstanceGuard::kIdleCloseMs + 2000));
    ::close(idle);

    // Still listening: a second start's request arrives.
    EXPECT_TRUE(SendInstanceMessage({WM_INSTANCE_SHOW, MESSAGE_TOKEN, MESSAGE_KEY}));
    EXPECT_TRUE(WaitForOutput(*process, log, "show requested", 5000)) << log.constData();
    process->kill();
    process->waitForFinished();
}

// A flood of the same request is handled once, not once per copy.
TEST(InstanceSocket, RepeatedRequestsAreCoalesced)
{
    ProgramCopy copy;
    RunningInstance first = StartInstance(copy);
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketName());
    ASSERT_TRUE(socket.waitForConnected(1000));
    QByteArray flood;
    QDataStream out(&flood, QIODevice::WriteOnly);
    // The fields are written by hand as they go over the socket: message, token, key, least
    // significant byte first. QDataStream defaults to big-endian, which would turn each value into
    // a wrong one.
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 500; ++i)
        out << WM_INSTANCE_SHOW << MESSAGE_TOKEN << MESSAGE_KEY;
    socket.write(flood);
    ASSERT_TRUE(socket.waitForBytesWritten(2000));
    WaitForOutput(*first.process, first.log, "never printed", 2500);
    // A few handlings are accepted, because a stream may reach the reader in several pieces.
    // Handling each copy would give 500.
    const int handled = int(first.log.count("show requested"));
    EXPECT_GE(handled, 1);
    EXPECT_LE(handled, 5) << "each copy of the request was handled";
    first.process->kill();
    first.process->waitForFinished();
}

// `vx70lum profile|lights|status|emulator ...` in a second start: each prints
// what was done and exits 0, or says why not and exits non-zero.
TEST(CommandLine, DrivesTheRunningInstance)
{
    ProgramCopy copy;
    const QString trace = copy.Folder() + "/traffic.log";
    RunningInstance first{copy.Start({"Simulate", "Hide", "Trace=" + trace}), {}};
    ASSERT_TRUE(WaitForOutput(*first.process, first.log, "started")) << first.log.constData();
    // The rows share one running instance and depend on their order: "next" gives 4 only because
    // the row before chose 3, and the refusals with code 1 hold only between "unplug" and "plug".
    // Code 1 stands for a request the present state does not allow, 2 for wrong words. A new row
    // must leave the state that the following rows expect.
    struct Case {
        QStringList words;
        int exitCode;
        const char* printed; // on standard output for 0, standard error otherwise
    } cases[] = {
        {{"profile", "3"}, 0, "profile 3 (PROFILE3) is active"},
        {{"profile", "next"}, 0, "profile 4 (PROFILE4) is active"},
        {{"profile", "prev"}, 0, "profile 3 (PROFILE3) is active"},
        {{"status"}, 0, "active profile: 3 (PROFILE3)"},
        {{"lights", "off"}, 0, "lights off"},
        {{"status"}, 0, "lights: off"},
        {{"lights", "toggle"}, 0, "lights on"},
        {{"emulator", "brightness", "2"}, 0, "brightness set to 2"},
        {{"emulator", "press", "G1"}, 0, "G1 pressed"},
        {{"emulator", "stall", "50"}, 0, "answers nothing for 50 ms"},
        {{"emulator", "unplug"}, 0, "unplugged"},
        {{"emulator", "unplug"}, 1, "already unplugged"},
        {{"profile", "2"}, 1, "no keyboard is connected"},
        {{"lights", "off"}, 1, "no keyboard is connected"},
        {{"status"}, 0, "connected: no"},
        {{"emulator", "press", "G2"}, 1, "unplugged; plug it in first"},
        {{"emulator", "plug"}, 0, "plugged in"},
        {{"profile", "6"}, 2, "profile takes one of"},
        {{"profile"}, 2, "profile takes one of"},
        {{"lights", "dim"}, 2, "lights takes one of"},
        {{"emulator", "press", "G11"}, 2, "emulator takes"},
        {{"emulator", "brightness", "6"}, 2, "emulator takes"},
        {{"emulator", "stall", "soon"}, 2, "emulator takes"},
        {{"status", "now"}, 2, "status takes no further words"},
    };
    for (const Case& c : cases) {
        const QString what = c.words.join(' ');
        SCOPED_TRACE(what.toStdString());
        if (c.words == QStringList{"profile", "2"})
            WaitForOutput(*first.process, first.log, "never printed", 300); // the unplug reaches the window
        auto second = copy.Start(c.words);
        ASSERT_TRUE(second->waitForFinished(20000));
        const QByteArray out = second->readAllStandardOutput();
        const QByteArray err = second->readAllStandardError();
        EXPECT_EQ(second->exitCode(), c.exitCode) << out.constData() << err.constData();
        EXPECT_TRUE((c.exitCode == 0 ? out : err).contains(c.printed)) << out.constData() << err.constData();
        if (c.words == QStringList{"emulator", "plug"}) // the keyboard attaches again before the next words
            WaitForOutput(*first.process, first.log, "never printed", 500);
    }
    // What reached the keyboard: a preview at brightness 0 for "lights off".
    QFile log(trace);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray traffic = log.readAll();
    // Command 05 at address 0, count 0x18: the settings block, brightness third.
    EXPECT_TRUE(QRegularExpression(" 05 00 00 18 [0-9a-f]{2} [0-9a-f]{2} 00 ").match(QString::fromLatin1(traffic)).hasMatch())
        << "no settings at brightness 0 were sent";
    EXPECT_EQ(first.process->state(), QProcess::Running);
    first.process->kill();
    first.process->waitForFinished();
}

TEST(CommandLine, SaysWhyNotWithoutAnInstanceOrAnEmulator)
{
    ProgramCopy copy;
    auto alone = copy.Start({"status"});
    ASSERT_TRUE(alone->waitForFinished(5000));
    // A third code, apart from 1 for a refused request and 2 for wrong words, lets a script tell
    // that no instance is running.
    EXPECT_EQ(alone->exitCode(), 3);
    EXPECT_TRUE(alone->readAllStandardError().contains("vx70lum is not running"));

    // A start without Simulate has no emulated keyboard to drive.
    auto first = copy.Start({"Hide"});
    QByteArray log;
    ASSERT_TRUE(WaitForOutput(*first, log, "started")) << log.constData();
    auto second = copy.Start({"emulator", "unplug"});
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(second->readAllStandardError().contains("not started with Simulate"));
    first->kill();
    first->waitForFinished();
}

// Without a session bus the program runs as before and says so once.
TEST(SessionBus, MissingBusIsSaidOnceAndTheProgramRuns)
{
    ProgramCopy copy;
    const QString nowhere = copy.Folder() + "/no-bus";
    auto first = copy.Start({"Simulate", "Hide"}, [&nowhere](QProcessEnvironment& env) {
        // Points at a socket path inside the copy's folder where nothing exists, so connecting to
        // the bus fails whatever bus the test machine has.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + nowhere);
    });
    QByteArray log;
    ASSERT_TRUE(WaitForOutput(*first, log, "started")) << log.constData();
    // Commands from a second start must still work, which shows that they do not need the session
    // bus on the instance's side.
    auto second = copy.Start({"profile", "2"});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().constData();
    WaitForOutput(*first, log, "never printed", 300);
    EXPECT_EQ(log.count("session bus interface com.talvenor.vx70lum is unavailable"), 1) << log.constData();
    EXPECT_EQ(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished();
}
