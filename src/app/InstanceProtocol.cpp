#include "app/InstanceProtocol.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {
constexpr int kMessageBytes = 10;
constexpr int kConnectTimeoutMs = 500;

QString InstanceDir()
{
    QString dir = qEnvironmentVariable("VX70LUM_INSTANCE_DIR");
    if (dir.isEmpty() && qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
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

bool SendInstanceMessage(const InstanceMessage& message)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketName());
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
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

bool InstanceGuard::TryBecomeInstance() { return lock_.tryLock(0); }

qint64 InstanceGuard::RunningInstancePid() const
{
    qint64 pid = 0;
    QString host, app;
    return lock_.getLockInfo(&pid, &host, &app) ? pid : 0;
}

bool InstanceGuard::Listen()
{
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
