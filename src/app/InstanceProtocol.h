#pragma once
// Single-instance rule: a per-user lock marks the running instance; a
// per-user local socket carries the instance messages. Both live in the user's
// private runtime folder; files another user owns are refused and every
// connection's peer must be this user. The fixed key and token the receiver
// checks are the message format, not what protects the instance.
//
// A message is 10 bytes (number, wParam, lParam). A command of a second start
// (`vx70lum profile next`) is the message WM_INSTANCE_COMMAND followed by its
// words; the instance answers on the same connection with an exit code and
// the text to print.
#include "util/WindowMessages.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

constexpr uint32_t WM_INSTANCE_COMMAND = 0x0473;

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
    bool operator==(const InstanceMessage&) const = default;
};

struct InstanceReply {
    int exitCode = 0;
    QString text;
};

// Sends one message to the running instance without waiting for it to act.
// False when no instance listens.
bool SendInstanceMessage(const InstanceMessage& message);
// Sends a command and waits for its answer; false (reply untouched) when no
// instance listens or it did not answer in time.
bool SendInstanceCommand(const QStringList& words, InstanceReply& reply);

// The running instance's side: holds the lock and receives messages.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // A connection that has sent no whole message by then is closed.
    static constexpr int kIdleCloseMs = 2000;
    // Connections held at once; beyond that the oldest waiting one is closed.
    static constexpr int kMaxConnections = 8;

    // Answers a command; called from the event loop, may pump events.
    using CommandHandler = std::function<InstanceReply(const QStringList& words)>;

    InstanceGuard();
    ~InstanceGuard() override;

    // Takes the lock; false when another instance holds it ("already existed").
    bool TryBecomeInstance();
    // Process id of the instance holding the lock, or 0.
    qint64 RunningInstancePid() const;
    // Starts listening for instance messages.
    bool Listen();
    void SetCommandHandler(CommandHandler handler) { commandHandler_ = std::move(handler); }

signals:
    void MessageReceived(const InstanceMessage& message);

private:
    struct Connection;
    void AcceptPending();
    void PauseAccepting();
    void Adopt(int descriptor);
    void ReadFrom(Connection& connection);
    void Deliver(const InstanceMessage& message);
    void RunCommand(Connection* connection, const QStringList& words);
    void Drop(Connection* connection);
    void DropLater(uint64_t id);
    Connection* OldestWaiting();

    QLockFile lock_;
    int listenDescriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* resumeTimer_ = nullptr;
    std::list<std::unique_ptr<Connection>> connections_;
    uint64_t lastConnectionId_ = 0;
    std::vector<InstanceMessage> queued_; // delivered soon; a repeat of one is dropped
    CommandHandler commandHandler_;
};
