/*
 * Puts the keyboard operations on the session bus and feeds screen lock and suspend signals back
 * into them. Publish() registers the object and the service name, then subscribes to the lock and
 * sleep signals. Incoming calls go to operations_, and Answer() turns a failed result into a D-Bus
 * error. In the other direction, StatusChanged from operations_ becomes a PropertiesChanged signal
 * carrying just the values that differ. published_ is set once both registrations succeed, and
 * gates both the outgoing signals and the cleanup in the destructor.
 */
#include "app/BusService.h"
#include "device/ClassDevice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QVariantMap>
#include <climits>
#include <cstdio>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {
const QString kErrorPrefix = QStringLiteral("com.talvenor.vx70lum.Error.");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Both desktops' lockers announce the lock with the same signal.
const char* const kScreenSaverInterfaces[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};

void SayUnavailable(const QString& why)
{
    std::fprintf(stderr, "vx70lum: the session bus interface %s is unavailable (%s); the program runs without it\n",
                 TBusService::kServiceName, qUtf8Printable(why));
}
} // namespace

TBusService::TBusService(TKeyboardOperations& operations, QObject* parent)
    : QObject(parent), operations_(operations)
{
    // Connected from construction on, so status changes can arrive before Publish();
    // EmitPropertiesChanged() drops them until published_ is set.
    connect(&operations_, &TKeyboardOperations::StatusChanged, this, &TBusService::EmitPropertiesChanged);
}

TBusService::~TBusService()
{
    if (!published_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    bus.unregisterService(QString::fromLatin1(kServiceName));
}

bool TBusService::Publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        SayUnavailable(bus.lastError().message().isEmpty() ? QStringLiteral("no session bus") : bus.lastError().message());
        return false;
    }
    // The object is registered before the name, so a client that sees the name appear already
    // finds the object behind it.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        SayUnavailable(QStringLiteral("the object path is taken"));
        return false;
    }
    if (!bus.registerService(QString::fromLatin1(kServiceName))) {
        // Takes back the first step, so a failed Publish() leaves no object on the shared
        // connection; the destructor would not do it, as published_ is still false.
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        SayUnavailable(bus.lastError().message());
        return false;
    }
    published_ = true;
    WatchLockAndSleep();
    return true;
}

void TBusService::WatchLockAndSleep()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    // The empty service and path match any sender, so whichever locker is running is heard. The
    // slots are looked up by their text signature at run time, so renaming one without changing
    // its SLOT() text still compiles but ends the delivery.
    for (const char* interface : kScreenSaverInterfaces)
        session.connect(QString(), QString(), QString::fromLatin1(interface), QStringLiteral("ActiveChanged"), this,
                        SLOT(OnScreenSaverActiveChanged(bool)));
    // Without a system bus (a container, a test) there is no suspend to see.
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected())
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                       SLOT(OnPrepareForSleep(bool)));
}

void TBusService::Answer(const OperationResult& result)
{
    // The slots can also be called directly from C++, where there is no bus message to answer. On
    // success nothing is sent here, since Qt itself replies once the slot returns.
    if (!result.ok() && calledFromDBus())
        sendErrorReply(kErrorPrefix + OperationErrorName(result.error), result.message);
}

void TBusService::ActivateProfile(uint profile)
{
    // Values above INT_MAX are clamped before the conversion: 4294967295 becomes 2147483647, where
    // a plain cast would give -1.
    Answer(operations_.ActivateProfile(profile > uint(INT_MAX) ? INT_MAX : int(profile)));
}

void TBusService::NextProfile() { Answer(operations_.StepProfile(1)); }
void TBusService::PreviousProfile() { Answer(operations_.StepProfile(-1)); }
void TBusService::SetLights(bool on) { Answer(operations_.SetLights(on)); }
void TBusService::ShowWindow() { Answer(operations_.ShowWindow()); }

void TBusService::OnScreenSaverActiveChanged(bool active)
{
    qCDebug(lcApp) << "screen lock" << (active ? "on" : "off");
    operations_.SetScreenLocked(active);
}

void TBusService::OnPrepareForSleep(bool sleeping)
{
    qCDebug(lcApp) << (sleeping ? "going to sleep" : "woke up");
    operations_.SetSleeping(sleeping);
}

void TBusService::EmitPropertiesChanged(const KeyboardStatus& now, const KeyboardStatus& before)
{
    if (!published_)
        return;
    QVariantMap changed;
    if (now.connected != before.connected)
        changed.insert(QStringLiteral("Connected"), now.connected);
    // Sent as uint, the type ActivateProfile() takes from the bus.
    if (now.activeProfile != before.activeProfile)
        changed.insert(QStringLiteral("ActiveProfile"), uint(now.activeProfile));
    if (now.profileNames != before.profileNames)
        changed.insert(QStringLiteral("ProfileNames"), now.profileNames);
    if (now.firmwareVersion != before.firmwareVersion)
        changed.insert(QStringLiteral("FirmwareVersion"), now.firmwareVersion);
    if (now.lightsOn != before.lightsOn)
        changed.insert(QStringLiteral("LightsOn"), now.lightsOn);
    // A status change that touches none of these five values sends no signal.
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), kPropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    // The arguments follow the standard signal's order: interface, changed values, names of
    // invalidated properties. The last list is empty because each changed property is sent with
    // its new value.
    signal << QString::fromLatin1(kInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}
