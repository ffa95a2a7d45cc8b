// The running instance's side of the instance socket. It listens on a socket
// of its own making, so that a failed accept (no file descriptors left) only
// pauses accepting instead of closing the listener; connections that stay
// silent are closed, only a few are held at once, and a message repeated
// before it was handled is handled once.
#include "app/InstanceProtocol.h"
#include "app/InstanceWire.h"

#include <QFile>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {
constexpr int kBacklog = 16;
constexpr int kResumeAcceptMs = 100;
constexpr int kReplyWriteMs = 2000;

int OpenListeningSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::unlink(name.constData()); // left by a crashed instance; we hold the lock
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(name.constData(), 0600) != 0
        || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

struct InstanceGuard::Connection {
    QLocalSocket* socket = nullptr;
    QTimer* idle = nullptr;
    QByteArray buffer;
    uint64_t id = 0;
    bool answering = false; // a command from it is being handled
};

InstanceGuard::InstanceGuard()
    : lock_(InstanceLockPath())
{
    lock_.setStaleLockTime(0); // a lock of a dead process is stale at once
}

InstanceGuard::~InstanceGuard()
{
    while (!connections_.empty())
        Drop(connections_.front().get());
    if (listenDescriptor_ >= 0) {
        delete notifier_;
        ::close(listenDescriptor_);
        ::unlink(QFile::encodeName(InstanceSocketName()).constData());
    }
    lock_.unlock();
}

bool InstanceGuard::TryBecomeInstance() { return InstanceFilesProblem().isEmpty() && lock_.tryLock(0); }

qint64 InstanceGuard::RunningInstancePid() const
{
    qint64 pid = 0;
    QString host, app;
    return lock_.getLockInfo(&pid, &host, &app) ? pid : 0;
}

bool InstanceGuard::Listen()
{
    if (!InstanceFilesProblem().isEmpty() || listenDescriptor_ >= 0)
        return false;
    listenDescriptor_ = OpenListeningSocket(InstanceSocketName());
    if (listenDescriptor_ < 0)
        return false;
    notifier_ = new QSocketNotifier(listenDescriptor_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InstanceGuard::AcceptPending);
    resumeTimer_ = new QTimer(this);
    resumeTimer_->setSingleShot(true);
    resumeTimer_->setInterval(kResumeAcceptMs);
    connect(resumeTimer_, &QTimer::timeout, this, [this] { notifier_->setEnabled(true); });
    return true;
}

void InstanceGuard::AcceptPending()
{
    for (;;) {
        const int fd = ::accept4(listenDescriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            Adopt(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            PauseAccepting();
        return; // EAGAIN: nothing more waits
    }
}

// Out of descriptors: free one of ours and try again a little later, instead
// of being woken at once for the connection still waiting.
void InstanceGuard::PauseAccepting()
{
    qCWarning(lcApp) << "instance socket: no descriptor for a connection, accepting again shortly";
    if (Connection* oldest = OldestWaiting())
        Drop(oldest);
    notifier_->setEnabled(false);
    resumeTimer_->start();
}

void InstanceGuard::Adopt(int descriptor)
{
    if (!IsPeerOfThisUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    if (int(connections_.size()) >= kMaxConnections) {
        if (Connection* oldest = OldestWaiting()) {
            Drop(oldest);
        } else {
            ::close(descriptor); // every held one is being answered
            return;
        }
    }
    auto connection = std::make_unique<Connection>();
    Connection* raw = connection.get();
    raw->socket = new QLocalSocket(this);
    if (!raw->socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete raw->socket;
        return;
    }
    raw->idle = new QTimer(this);
    raw->idle->setSingleShot(true);
    connect(raw->idle, &QTimer::timeout, this, [this, raw] {
        if (!raw->answering)
            Drop(raw);
    });
    raw->idle->start(kIdleCloseMs);
    connect(raw->socket, &QLocalSocket::readyRead, this, [this, raw] { ReadFrom(*raw); });
    raw->id = ++lastConnectionId_;
    connect(raw->socket, &QLocalSocket::disconnected, this, [this, raw] {
        if (!raw->answering)
            DropLater(raw->id);
    });
    connections_.push_back(std::move(connection));
    ReadFrom(*raw);
}

void InstanceGuard::ReadFrom(Connection& connection)
{
    if (connection.answering)
        return;
    connection.buffer += connection.socket->readAll();
    // Only whole messages count; each is handled from the event loop, not
    // from inside the socket's handler, because handling may pump events.
    while (connection.buffer.size() >= instance_wire::kMessageBytes) {
        const InstanceMessage message = instance_wire::DecodeMessage(connection.buffer);
        if (instance_wire::IsCommandMessage(message)) {
            QStringList words;
            int used = 0;
            if (!instance_wire::DecodeCommand(connection.buffer, words, used)) {
                DropLater(connection.id);
                return;
            }
            if (used == 0)
                return; // the rest of the command is on its way
            connection.answering = true;
            connection.idle->stop();
            connection.buffer.clear();
            QTimer::singleShot(0, this, [this, raw = &connection, words] { RunCommand(raw, words); });
            return;
        }
        connection.buffer.remove(0, instance_wire::kMessageBytes);
        connection.idle->start(kIdleCloseMs);
        Deliver(message);
    }
}

void InstanceGuard::Deliver(const InstanceMessage& message)
{
    if (std::find(queued_.begin(), queued_.end(), message) != queued_.end())
        return; // the same request is already waiting
    queued_.push_back(message);
    QMetaObject::invokeMethod(this, [this, message] {
        std::erase(queued_, message);
        emit MessageReceived(message);
    }, Qt::QueuedConnection);
}

void InstanceGuard::RunCommand(Connection* connection, const QStringList& words)
{
    InstanceReply reply{2, QStringLiteral("the running vx70lum does not take commands")};
    if (commandHandler_)
        reply = commandHandler_(words);
    // The handler may have pumped events: the connection is still ours, as an
    // answering one is never dropped by anyone else.
    connection->socket->write(instance_wire::EncodeReply(reply));
    connection->socket->waitForBytesWritten(kReplyWriteMs);
    connection->answering = false;
    Drop(connection);
}

// Dropped from the event loop, where no handler of the connection runs.
void InstanceGuard::DropLater(uint64_t id)
{
    QTimer::singleShot(0, this, [this, id] {
        for (const auto& connection : connections_)
            if (connection->id == id) {
                Drop(connection.get());
                return;
            }
    });
}

InstanceGuard::Connection* InstanceGuard::OldestWaiting()
{
    for (const auto& connection : connections_)
        if (!connection->answering)
            return connection.get();
    return nullptr;
}

void InstanceGuard::Drop(Connection* connection)
{
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [connection](const auto& held) { return held.get() == connection; });
    if (it == connections_.end())
        return;
    std::unique_ptr<Connection> owned = std::move(*it);
    connections_.erase(it);
    owned->idle->stop();
    owned->idle->deleteLater();
    owned->socket->disconnect(this);
    owned->socket->abort();
    owned->socket->deleteLater();
}
