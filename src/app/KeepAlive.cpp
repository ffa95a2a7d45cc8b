/*
 * Sends tick reports every ten seconds and on request, putting a timed tick off while a firmware
 * update, a locked UI or the skin handler is in the way.
 */
#include "app/KeepAlive.h"
#include "app/DesktopReach.h"
#include "app/MainWindow.h"
#include "device/ClassDevice.h"
#include "util/ProcessState.h"

#include <QTimer>

TKeepAlive::TKeepAlive(TForm1& form) : form_(form), timer_(new QTimer(&form))
{
    timer_->setInterval(kIntervalMs);
    QObject::connect(timer_, &QTimer::timeout, &form, [this] { OnTimer(); });
}

void TKeepAlive::Start() { timer_->start(kIntervalMs); }

void TKeepAlive::Tick(int index)
{
    if (TClassDevice* device = DeviceAt(index)) {
        device->SendTickReport();
    } else {
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->SendTickReport();
    }
    // Undoes the one-second retry interval OnTimer may have set. Restarting only an active timer
    // keeps a Tick before Start from starting it.
    timer_->setInterval(kIntervalMs);
    if (timer_->isActive())
        timer_->start();
    form_.Reach().NoteKeyboardStateChange();
}

void TKeepAlive::OnTimer()
{
    if (IsTerminating() || !timer_->isActive())
        return;
    if (IsFirmwareUpdateRunning() || !form_.UiLock().IsEnabled() || IsSkinHandlerRunning()) {
        timer_->start(1000);
        return;
    }
    Tick(-1);
}
