#pragma once
// The main window over an emulated keyboard, on a private session bus of its
// own (a dbus-daemon started for the test process), and a second connection
// to that bus that plays the desktop: it calls the interface, reads its
// properties, hears its signals and can own other names.
#include "app/BusService.h"
#include "app/KeyboardOperations.h"
#include "app/MainWindowFixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

namespace bustest {

// The private bus of this test process; empty when no bus daemon is installed.
inline QString PrivateBusAddress()
{
    static QString address;
    static std::unique_ptr<QProcess> daemon;
    if (daemon)
        return address;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty())
        return {};
    daemon = std::make_unique<QProcess>();
    daemon->start(program, {"--session", "--nofork", "--print-address=1"});
    if (!daemon->waitForStarted(5000) || !daemon->waitForReadyRead(5000))
        return {};
    address = QString::fromUtf8(daemon->readLine()).trimmed();
    // Ended with the test process: its bus goes with it.
    std::atexit([] {
        if (daemon) {
            daemon->kill();
            daemon->waitForFinished(2000);
        }
    });
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    return address;
}

class BusTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        if (PrivateBusAddress().isEmpty())
            GTEST_SKIP() << "no dbus-daemon installed (package dbus-daemon): the bus cannot be tried";
        MainWindowTest::SetUp();
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(PrivateBusAddress(), QStringLiteral("desktop")));
        ASSERT_TRUE(client->isConnected());
    }

    void TearDown() override
    {
        if (client) {
            QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
            client.reset();
        }
        MainWindowTest::TearDown();
    }

    // A call of the interface from the desktop's connection, waited for with
    // the event loop running (the service lives in this thread).
    QDBusMessage Call(const QString& method, const QVariantList& args = {},
                      const QString& interface = QString::fromLatin1(TBusService::kInterface))
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(TBusService::kServiceName),
                                                              QString::fromLatin1(TBusService::kObjectPath),
                                                              interface, method);
        message.setArguments(args);
        QDBusPendingCall pending = client->asyncCall(message, 20000);
        PumpUntil([&pending] { return pending.isFinished(); }, std::chrono::seconds(20));
        return pending.reply();
    }

    QVariantMap Properties()
    {
        const QDBusMessage reply = Call(QStringLiteral("GetAll"), {QString::fromLatin1(TBusService::kInterface)},
                                        QStringLiteral("org.freedesktop.DBus.Properties"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments().first());
    }

    // Lets queued work (the status compare, signals on the bus) happen.
    static void Settle(int ms = 150) { WaitPumping(ms); }

    std::unique_ptr<QDBusConnection> client;
};

} // namespace bustest
