/*
 * Runs an Xvfb child process on a display from :90 to :99, and reads a process's CPU time from
 * /proc. start() passes over numbers that look taken, spawns the server and polls it until a
 * client can connect; one that doesn't answer goes through stop() and the next number is tried.
 * pid_ ties these together: above zero while a server is held, -1 otherwise.
 */
#include "PrivateXServer.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

bool Exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

bool DisplayTaken(int n)
{
    return Exists("/tmp/.X11-unix/X" + std::to_string(n)) || Exists("/tmp/.X" + std::to_string(n) + "-lock");
}

bool Exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Waits until a client can connect; false when the server ended or 5 s passed.
bool Answers(const std::string& display, pid_t pid)
{
    for (int wait = 0; wait < 50; ++wait) {
        if (Display* x = XOpenDisplay(display.c_str())) {
            XCloseDisplay(x);
            return true;
        }
        if (Exited(pid))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

bool PrivateXServer::start()
{
    // A failed attempt leaves pid_ at -1 through stop(), which keeps the loop going; with a server
    // already held the loop is skipped and the result is true.
    for (int n = 90; n < 100 && pid_ < 0; ++n) {
        if (DisplayTaken(n))
            continue;
        display_ = ":" + std::to_string(n);
        std::string arguments[] = {"Xvfb", display_, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
        char* argv[std::size(arguments) + 1] = {};
        for (size_t i = 0; i < std::size(arguments); ++i)
            argv[i] = arguments[i].data();
        pid_t pid = -1;
        if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv, environ) != 0)
            return false;
        pid_ = pid;
        if (!Answers(display_, pid_))
            stop();
    }
    return pid_ > 0;
}

void PrivateXServer::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Blocks until the server has ended and is reaped, so no zombie stays behind.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

double ProcessCpuMsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which ends with the last ')'.
    const size_t end = line.rfind(')');
    if (end == std::string::npos)
        return -1;
    // Skips the ')' and the blank after it: "42 (a b) S 1" leaves "S 1", so the count starts at
    // field 3 even when the name holds blanks.
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15)
            stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    // Both counts are in clock ticks; at 100 ticks per second, 250 ticks give 2500 ms.
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}
