#pragma once
// The program on the session bus: name com.talvenor.vx70lum, object
// /com/talvenor/vx70lum, interface com.talvenor.vx70lum.Keyboard1. Its
// properties and methods are the keyboard operations; a refusal is a D-Bus
// error com.talvenor.vx70lum.Error.<reason> with the operation's message.
// It also listens for the screen lock (session bus) and suspend (system bus).
#include "app/KeyboardOperations.h"

#include <QDBusContext>
#include <QObject>
#include <QStringList>

class TBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.talvenor.vx70lum.Keyboard1")
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(uint ActiveProfile READ ActiveProfile)
    Q_PROPERTY(QStringList ProfileNames READ ProfileNames)
    Q_PROPERTY(QString FirmwareVersion READ FirmwareVersion)
    Q_PROPERTY(bool LightsOn READ LightsOn)

public:
    static constexpr const char* kServiceName = "com.talvenor.vx70lum";
    static constexpr const char* kObjectPath = "/com/talvenor/vx70lum";
    static constexpr const char* kInterface = "com.talvenor.vx70lum.Keyboard1";

    explicit TBusService(TKeyboardOperations& operations, QObject* parent = nullptr);
    ~TBusService() override;

    // Registers the object and the name on the session bus and starts
    // listening for lock and suspend; says once on standard error when the
    // session bus cannot be used. True when the interface is up.
    bool Publish();

    bool Connected() const { return operations_.Status().connected; }
    uint ActiveProfile() const { return uint(operations_.Status().activeProfile); }
    QStringList ProfileNames() const { return operations_.Status().profileNames; }
    QString FirmwareVersion() const { return operations_.Status().firmwareVersion; }
    bool LightsOn() const { return operations_.Status().lightsOn; }

public slots:
    void ActivateProfile(uint profile);
    void NextProfile();
    void PreviousProfile();
    void SetLights(bool on);
    void ShowWindow();

private slots:
    void OnScreenSaverActiveChanged(bool active);
    void OnPrepareForSleep(bool sleeping);

private:
    void Answer(const OperationResult& result);
    void EmitPropertiesChanged(const KeyboardStatus& now, const KeyboardStatus& before);
    void WatchLockAndSleep();

    TKeyboardOperations& operations_;
    bool published_ = false;
};
