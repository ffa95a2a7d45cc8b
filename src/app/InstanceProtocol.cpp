#include "app/InstanceProtocol.h"

#include "app/InstanceWire.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kConnectTimeoutMs = 500;
// An apply over a slow or stalled keyboard waits for several replies.
constexpr int kCommandReplyTimeoutMs = 60000;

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

namespace {
// A connected socket to the running instance of this user, or null.
std::unique_ptr<QLocalSocket> ConnectToInstance()
{
    if (!InstanceFilesProblem().isEmpty())
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(InstanceSocketName());
    if (!socket->waitForConnected(kConnectTimeoutMs))
        return nullptr;
    if (!IsPeerOfThisUser(socket->socketDescriptor())) {
        socket->abort();
        return nullptr;
    }
    return socket;
}
} // namespace

bool SendInstanceMessage(const InstanceMessage& message)
{
    const auto socket = ConnectToInstance();
    if (!socket)
        return false;
    socket->write(instance_wire::EncodeMessage(message));
    const bool sent = socket->waitForBytesWritten(kConnectTimeoutMs);
    socket->disconnectFromServer();
    return sent;
}

bool SendInstanceCommand(const QStringList& words, InstanceReply& reply)
{
    const auto socket = ConnectToInstance();
    if (!socket)
        return false;
    socket->write(instance_wire::EncodeCommand(words));
    if (!socket->waitForBytesWritten(kConnectTimeoutMs))
        return false;
    QByteArray received;
    QElapsedTimer waited;
    waited.start();
    while (!instance_wire::DecodeReply(received, reply)) {
        const qint64 left = kCommandReplyTimeoutMs - waited.elapsed();
        if (left <= 0 || (!socket->waitForReadyRead(int(left)) && socket->bytesAvailable() == 0))
            return false;
        received += socket->readAll();
    }
    socket->disconnectFromServer();
    return true;
}
