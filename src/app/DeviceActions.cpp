/*
 * Carries key actions from a device to the window as posted messages and runs them when they
 * arrive. Report packs the device's table index and the action into one number; Run unpacks it,
 * checks it and either starts a program or types a text.
 */
#include "app/DeviceActions.h"
#include "device/ClassDevice.h"
#include "device/DeviceTable.h"
#include "platform/ShellOpen.h"
#include "platform/TypeText.h"
#include "skin/UnitHint.h"
#include "texts/TextTables.h"
#include "util/Utf16Text.h"
#include "util/WindowMessages.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {
// These codes have the bits of a send-text action, so Run must drop them before decoding; 0xF0
// would otherwise be read as key 0x30.
constexpr int kReservedActions[] = {0xF0, 0xF1, 0xF2, 0xF3};
constexpr int kPathUnits = 520;
} // namespace

intptr_t TDeviceActions::WindowHandle()
{
    // Drawn once per run. Setting the lowest bit keeps it from being 0, so a message with an
    // lParam of 0 cannot match in Run.
    static const intptr_t handle = intptr_t(QRandomGenerator::system()->generate64() | 1);
    return handle;
}

void TDeviceActions::Post(int wParam)
{
    QCoreApplication::postEvent(window_, new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(wParam), WindowHandle()));
}

void TDeviceActions::Report(int action, TClassDevice* device)
{
    const int index = IndexOfDevice(device);
    if (index < 0)
        return;
    // Index 2 with action 0x85 becomes 0x285; the mask keeps the action out of the index bits.
    Post(index << 8 | (action & 0xFF));
}

namespace {
// A launch key whose program is gone or cannot run says so once per press;
// presses while the box is up are not stacked.
void LaunchStoredProgram(const QString& path)
{
    static bool saying = false;
    const LaunchResult result = LaunchProgram(path);
    if (result == LaunchResult::Started || saying)
        return;
    qCDebug(lcApp) << "launch failed:" << path;
    // Raised around the box because further key actions may arrive while it is open; those still
    // try to launch, but fail silently.
    saying = true;
    ShowMessageBox(kMessageHintSkin,
                   GetText(result == LaunchResult::NotFound ? TextId::LaunchNotFound : TextId::LaunchNotExecutable),
                   QString(), path);
    saying = false;
}
} // namespace

void TDeviceActions::Run(uintptr_t wParam, intptr_t lParam)
{
    const int index = int((wParam >> 8) & 0xFF);
    const int action = int(wParam & 0xFF);
    if (index >= deviceMaxCount || !(action & 0x80) || lParam != WindowHandle())
        return;
    for (int reserved : kReservedActions)
        if (action == reserved)
            return;
    TClassDevice* device = DeviceAt(index);
    if (!device)
        return;
    // The low six bits are the key and bit 0x40 picks the kind: 0x85 launches the program of key
    // 5, 0xC5 types the text of key 5.
    const int key = action & 0x3F;
    int outKey = key;
    if (!(action & 0x40)) {
        const QString path = Utf16Text(device->GetLaunchPath(key, outKey, device->activeProfile), kPathUnits);
        if (!path.isEmpty())
            LaunchStoredProgram(path);
    } else {
        const char16_t* text = device->GetSendString(key, outKey, device->activeProfile);
        if (text && !TypeTextIntoFocusedWindow(Utf16Text(text, kPathUnits)))
            qCDebug(lcApp) << "no focus window to type into";
    }
}
