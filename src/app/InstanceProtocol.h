#pragma once
// Single-instance rule: a per-user lock marks the running instance; a
// per-user local socket carries the instance messages. Both live in the user's
// private runtime folder; files another user owns are refused and every
// connection's peer must be this user. The fixed key and token the receiver
// checks are the message format, not what protects the instance.
#include "util/WindowMessages.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

class QLocalServer;


// Lock and socket names, per user. Tests may move them with VX70LUM_INSTANCE_DIR.
QString InstanceLockPath();
QString InstanceSocketName();
// Why the lock and socket must not be used (folder or files not ours alone),
// or empty when they may.
QString InstanceFilesProblem();
// The process at the other end of a connected local socket runs as this user.
bool IsPeerOfThisUser(qintptr socketDescriptor);

struct InstanceMessage {
    uint32_t message = 0;
    uint16_t wParam = 0;
    uint32_t lParam = 0;
};

// Sends one message to the running instance without waiting for it to act.
// False when no instance listens.
bool SendInstanceMessage(const InstanceMessage& message);

// The running instance's side: holds the lock and receives messages.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    InstanceGuard();
    ~InstanceGuard() override;

    // Takes the lock; false when another instance holds it ("already existed").
    bool TryBecomeInstance();
    // Process id of the instance holding the lock, or 0.
    qint64 RunningInstancePid() const;
    // Starts listening for instance messages.
    bool Listen();

signals:
    void MessageReceived(const InstanceMessage& message);

private:
    void OnNewConnection();

    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};
