// Runs copies of the built program: the single-instance rule, "Destroy",
// "DestroyDelete" and the checks on instance messages.
#include "app/InstanceProtocol.h"
#include "sim/EmulatorMemoryFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

namespace {

// A copy of the program with the skin set beside it, its own config folder
// and its own instance lock and socket.
class ProgramCopy {
public:
    explicit ProgramCopy(bool withSkins = true)
    {
        const QString bin = QStringLiteral(VX_BIN_DIR);
        QFile::copy(bin + "/vx70lum", Exe());
        if (withSkins)
            QFile::link(bin + "/skins", dir_.filePath("skins"));
        qputenv("VX70LUM_INSTANCE_DIR", dir_.path().toLocal8Bit());
    }
    QString Exe() const { return dir_.filePath("vx70lum"); }
    QString ConfigDir() const { return dir_.filePath("config"); }
    QString KeyboardMemoryFile() const { return ConfigDir() + '/' + kEmulatorMemoryFileName; }

    // Starts the program; the caller owns the process.
    std::unique_ptr<QProcess> Start(const QStringList& words) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "vx70lum.app.debug=true");
        env.insert("VX70LUM_INSTANCE_DIR", dir_.path());
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(Exe(), words);
        process->waitForStarted();
        return process;
    }

private:
    QTemporaryDir dir_;
};

// Reads the process's standard error until it holds text or the time is up.
bool WaitForOutput(QProcess& process, QByteArray& seen, const QByteArray& text, int ms = 8000)
{
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text) && timer.elapsed() < ms) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardError();
        if (process.state() == QProcess::NotRunning) {
            seen += process.readAllStandardError();
            break;
        }
    }
    return seen.contains(text);
}

struct RunningInstance {
    std::unique_ptr<QProcess> process;
    QByteArray log;
};

RunningInstance StartInstance(const ProgramCopy& copy)
{
    RunningInstance instance{copy.Start({"Simulate", "Hide"}), {}};
    EXPECT_TRUE(WaitForOutput(*instance.process, instance.log, "started")) << instance.log.constData();
    return instance;
}

} // namespace

TEST(SingleInstance, SecondStartShowsTheFirstAndEndsWithinASecond)
{
    ProgramCopy copy;
    RunningInstance first = StartInstance(copy);
    EXPECT_FALSE(first.log.contains("main window shown")); // "Hide"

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
    const std::vector<InstanceMessage> wrong = {
        {WM_INSTANCE_CLOSE, MESSAGE_TOKEN, MESSAGE_KEY + 1},
        {WM_INSTANCE_CLOSE, 0x1234, MESSAGE_KEY},
        {WM_INSTANCE_SHOW, DELETE_TOKEN, MESSAGE_KEY},
        {WM_INSTANCE_SHOW, MESSAGE_TOKEN, 0},
        {0x0470, MESSAGE_TOKEN, MESSAGE_KEY},
    };
    for (const InstanceMessage& message : wrong)
        EXPECT_TRUE(SendInstanceMessage(message));
    EXPECT_FALSE(first.process->waitForFinished(700));
    first.log += first.process->readAllStandardError();
    EXPECT_FALSE(first.log.contains("show requested")) << first.log.constData();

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
    ASSERT_TRUE(QFile::exists(copy.ConfigDir() + "/Default1.VX70LUM"));
    ASSERT_TRUE(QFile::exists(copy.KeyboardMemoryFile()));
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
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    auto destroyer = copy.Start({"Destroy"});
    EXPECT_TRUE(destroyer->waitForFinished(9000));
    EXPECT_GE(timer.elapsed(), 5000);
    EXPECT_TRUE(first.process->waitForFinished(2000));
    EXPECT_EQ(first.process->exitStatus(), QProcess::CrashExit); // killed, not exited
}
