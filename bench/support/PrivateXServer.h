#pragma once
// A private Xvfb on a free display for the benchmarks that watch the real
// window system: started without Qt (it may be needed before the application
// object exists), ended with this object.
#include <sys/types.h>

#include <string>

class PrivateXServer {
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer() { stop(); }

    // False when no Xvfb is installed or none answered within 5 s.
    bool start();
    void stop();

    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// CPU time (user + system) a process has used so far, in milliseconds; -1
// when it cannot be read.
double ProcessCpuMsOf(pid_t pid);
