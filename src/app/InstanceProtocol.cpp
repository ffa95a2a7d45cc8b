#include "app/InstanceProtocol.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kMessageBytes = 10;
constexpr int kConnectTimeoutMs = 500;

// The per-user runtime folder, which Qt creates with mode 0700 and whose owner
// it checks, also when XDG_RUNTIME_DIR is unset. Never a folder every user can
// write: there another user could hold our lock or answer on our socket.
QString InstanceDir()
{
    const QString dir = qEnvironmentVariable("VX70LUM_INSTANCE_DIR");
    return dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : dir;
}

// Why path (if it exists) must not be used: another user owns it, or, for a
// folder, others may write it. Empty when it is ours alone.
QString OwnershipProblem(const QString& path, bool isFolder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return isFolder ? QStringLiteral("the instance folder %1 does not exist").arg(path) : QString();
    if (st.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(path).arg(st.st_uid);
    if (isFolder && (!S_ISDIR(st.st_mode) || (st.st_mode & 077) != 0))
        return QStringLiteral("%1 is not a folder of its owner alone (mode 0%2)").arg(path).arg(st.st_mode & 07777, 0, 8);
    return {};
}

QByteArray Encode(const InstanceMessage& message)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << message.message << message.wParam << message.lParam;
    return bytes;
}

InstanceMessage Decode(const QByteArray& bytes)
{
    InstanceMessage message;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in >> message.message >> message.wParam >> message.lParam;
    return message;
}
} // namespace

QString InstanceLockPath() { return InstanceDir() + QStringLiteral("/vx70lum-%1.lock").arg(::getuid()); }
QString InstanceSocketName() { return InstanceDir() + QStringLiteral("/vx70lum-%1.socket").arg(::getuid()); }

QString InstanceFilesProblem()
{
    const QString dir = InstanceDir();
    if (dir.isEmpty())
        return QStringLiteral("no private runtime folder for the instance lock");
    QString problem = OwnershipProblem(dir, true);
    if (problem.isEmpty())
        problem = OwnershipProblem(InstanceLockPath(), false);
    if (problem.isEmpty())
        problem = OwnershipProblem(InstanceSocketName(), false);
    return problem;
}

bool IsPeerOfThisUser(qintptr socketDescriptor)
{
    struct ucred peer {};
    socklen_t length = sizeof peer;
    return socketDescriptor >= 0 &&
        ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
        length == sizeof peer && peer.uid == ::getuid();
}

bool SendInstanceMessage(const InstanceMessage& message)
{
    if (!InstanceFilesProblem().isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketName());
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    if (!IsPeerOfThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(Encode(message));
    const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

InstanceGuard::InstanceGuard()
    : lock_(InstanceLockPath())
{
    lock_.setStaleLockTime(0); // a lock of a dead process is stale at once
}

InstanceGuard::~InstanceGuard()
{
    if (server_)
        server_->close();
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
    if (!InstanceFilesProblem().isEmpty())
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(InstanceSocketName()); // left by a crashed instance; we hold the lock
    if (!server_->listen(InstanceSocketName()))
        return false;
    connect(server_, &QLocalServer::newConnection, this, &InstanceGuard::OnNewConnection);
    return true;
}

void InstanceGuard::OnNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!IsPeerOfThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only whole messages count; anything else is dropped with the
            // connection. Each is handled from the event loop, not from inside
            // the socket's handler, because handling may pump events.
            while (socket->bytesAvailable() >= kMessageBytes) {
                const InstanceMessage message = Decode(socket->read(kMessageBytes));
                QMetaObject::invokeMethod(this, [this, message] { emit MessageReceived(message); }, Qt::QueuedConnection);
            }
        });
    }
}
