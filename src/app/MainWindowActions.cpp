// What the main skin's elements do and the private window messages the main
// window receives.
#include "app/MainWindow.h"
#include "update/FormUpdate.h"
#include "texts/Language.h"
#include "texts/TextTables.h"
#include "platform/ShellOpen.h"
#include "platform/TypeText.h"
#include "skin/SkinMenu.h"
#include "skin/UnitHint.h"
#include "util/ProcessState.h"
#include "util/Utf16Text.h"

#include <QLoggingCategory>
#include <QCoreApplication>
#include <QMenu>
#include <QRandomGenerator>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

QString MakerWebSite();

namespace {
// Positions are the action numbers MainSkinButton receives, counted from 0; reordering them would
// send elements to the wrong case.
enum MainAction {
    kMin, kExit, kOk, kApply, kCancel, kHelp, kWeb, kPagePos, kLanguage, kPrevDevice, kNextDevice,
    kProfileSelect, kProfileManagement, kUpdateTool, kDeviceSelectPopup, kResetDefault, kReset, kImport,
    kExport, kLightSync, kUpdateButton,
};
// Codes OnDeviceAction drops although they carry both the 0x80 and 0x40 bits and would otherwise
// be taken as send-string keys 0x30 to 0x33.
constexpr int kReservedActions[] = {0xF0, 0xF1, 0xF2, 0xF3};

// The length limit handed to Utf16Text, for launch paths and send strings alike.
constexpr int kPathUnits = 520;
} // namespace

intptr_t TForm1::GetMainWindowHandle()
{
    // Drawn once on the first call and then constant, so the posting and receiving sides compare
    // the same value. The "| 1" makes it odd and therefore never 0.
    static const intptr_t handle = intptr_t(QRandomGenerator::system()->generate64() | 1);
    return handle;
}

void TForm1::ApplyChanges()
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->CommitProfileSelection(true);
    KeepAliveTick(-1);
}

void TForm1::DiscardChanges()
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->DiscardChanges(false);
    SelectDevice(currentDevice, true);
}

bool TForm1::HasUnappliedChanges() const
{
    // Stops at the first device with pending edits; an empty table counts as nothing to apply.
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && deviceTable[i]->HasUnappliedChanges())
            return true;
    return false;
}

void TForm1::MainSkinButton(int action, int tab)
{
    // A negative action means a tab was pressed; if tab is negative as well, nothing happens.
    if (action < 0) {
        if (tab >= 0)
            ShowDevicePage(tab);
        return;
    }
    TSkin* page = MainSkin();
    switch (action) {
    case kMin: showMinimized(); break;
    case kExit:
    case kCancel: close(); break;
    case kOk:
        // The apply has to come before the close, so that the edits are committed while the window
        // is still in use.
        MainSkinButton(kApply, -1);
        close();
        break;
    case kApply:
        ApplyChanges();
        break;
    case kHelp:
    case kWeb: ShellOpen(MakerWebSite()); break;
    case kPagePos: break;
    case kLanguage:
        // The check mark is set before the menu opens, so it shows the language in use at that
        // moment. Without a current text table the marks stay as they were.
        if (const TextTable* table = CurrentTextTable())
            MarkCurrentItem(tray_->LanguageMenu(), table->tag);
        PopupMenuWithCallback(tray_->LanguageMenu(), page, QStringLiteral("Language"), false,
                              [](intptr_t chosen) { ChangeLanguage(int(chosen)); });
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->RepaintPages();
        break;
    case kPrevDevice: SelectPreviousDevice(); break;
    case kNextDevice: SelectNextDevice(); break;
    case kProfileSelect:
        PopupMenuWithCallback(tray_->ProfileMenu(), page, QStringLiteral("Profile Select"), false,
                              [this](intptr_t chosen) { SelectProfileOn(int(chosen), -1); });
        break;
    case kProfileManagement: RunProfileManager(0, 0); break;
    case kUpdateTool:
    case kUpdateButton: {
        // "Update Tool" is enabled for a connected keyboard with nothing
        // pending too; it then offers a firmware file of the user's choice.
        const bool builtIn = action == kUpdateButton;
        const TClassDevice* device = GetCurrentDevice();
        // The count covers updates already known; the second half lets only kUpdateTool through
        // without one, and then only for a connected device.
        if (PendingUpdateCount() > 0 || (!builtIn && device && device->IsConnected()))
            FormUpdate()->ShowUpdateWindow(0, builtIn);
        break;
    }
    case kDeviceSelectPopup: PopupDeviceSelect(); break;
    case kResetDefault: ResetDefaultClicked(); break;
    case kReset: DiscardChanges(); break;
    case kImport: exchange_.ImportClicked(); break;
    case kExport: exchange_.ExportClicked(); break;
    case kLightSync: RunLightSync(); break;
    default: break;
    }
}

void TForm1::PopupDeviceSelect()
{
    QMenu* menu = tray_->DeviceMenu();
    if (!menu)
        return;
    // Rebuilt at each opening, so the menu lists the devices available now. The tag is the table
    // index, not the menu position: with devices in slots 0 and 2, the second item carries 2.
    menu->clear();
    for (int i = 0; i < deviceMaxCount; ++i)
        if (DeviceAvailable(true, i))
            AddMenuItem(menu, deviceTable[i]->GetDisplayName(), i);
    PopupMenuWithCallback(menu, MainSkin(), QStringLiteral("Device Select Popup"), false,
                          [this](intptr_t chosen) {
                              // The device may have become unavailable while the menu was open;
                              // then the next one is tried instead.
                              if (!SelectDevice(int(chosen), false))
                                  SelectNextDevice();
                          });
}

void TForm1::ResetDefaultClicked()
{
    if (ShowMessageBox(kMessageSkin, GetText(TextId::ResetProfileQuestion), GetText(TextId::Default), GetText(TextId::SaveBeforeResetAdvice)) != MESSAGE_CONFIRM)
        return;
    if (TClassDevice* device = GetCurrentDevice())
        device->ResetCurrentProfile();
    RefreshProfileMenu();
}

// --- private window messages ---

bool TForm1::event(QEvent* e)
{
    if (e->type() != TWindowMessageEvent::eventType())
        return QWidget::event(e);
    const auto* message = static_cast<TWindowMessageEvent*>(e);
    switch (message->message()) {
    case WM_DEVICE_ACTION: OnDeviceAction(message->wParam(), message->lParam()); break;
    case WM_SKIN_MOVED:
        // Both values must match before the devices are told of the move; otherwise the message is
        // dropped, yet still counts as handled.
        if (message->wParam() == MESSAGE_TOKEN && message->lParam() == intptr_t(MESSAGE_KEY))
            for (int i = 0; i < deviceMaxCount; ++i)
                if (deviceTable[i])
                    deviceTable[i]->OnMainWindowMoved();
        break;
    default: break;
    }
    return true;
}

void TForm1::ReportDeviceAction(int action, TClassDevice* device)
{
    const int index = IndexOfDevice(device);
    if (index < 0)
        return;
    // Index and action share one value: index 1 with action 0xC5 becomes 0x1C5. Posting returns at
    // once and the event loop delivers the message later, so the device may be gone by then. Qt
    // owns the event from here on.
    QCoreApplication::postEvent(this, new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(index << 8 | (action & 0xFF)),
                                                              GetMainWindowHandle()));
}

namespace {
// A launch key whose program is gone or cannot run says so once per press;
// presses while the box is up are not stacked.
void LaunchStoredProgram(const QString& path)
{
    // Shared by all calls and set only while the box is open. The launch itself is still attempted
    // on every press; only a further failure message is suppressed.
    static bool saying = false;
    const LaunchResult result = LaunchProgram(path);
    if (result == LaunchResult::Started || saying)
        return;
    qCDebug(lcApp) << "launch failed:" << path;
    saying = true;
    ShowMessageBox(kMessageHintSkin,
                   GetText(result == LaunchResult::NotFound ? TextId::LaunchNotFound : TextId::LaunchNotExecutable),
                   QString(), path);
    saying = false;
}
} // namespace

// Undoes the packing of ReportDeviceAction and runs the key's stored program or types its stored
// text. For 0x1C5 the index is 1 and the action 0xC5: bit 0x80 marks it as valid, bit 0x40 selects
// text, and the low six bits give key 5. With 0x185 the same key would launch a program.
void TForm1::OnDeviceAction(uintptr_t wParam, intptr_t lParam)
{
    const int index = int((wParam >> 8) & 0xFF);
    const int action = int(wParam & 0xFF);
    // A message without this process's handle value is ignored, as is an index past the table.
    if (index >= deviceMaxCount || !(action & 0x80) || lParam != GetMainWindowHandle())
        return;
    for (int reserved : kReservedActions)
        if (action == reserved)
            return;
    // Looked up again, since the slot may be empty by the time the posted message arrives.
    TClassDevice* device = DeviceAt(index);
    if (!device)
        return;
    const int key = action & 0x3F;
    int outKey = key;
    if (!(action & 0x40)) {
        // The profile active now decides, not the one at the time of the key press. An empty path
        // means no program is stored, and nothing is launched or reported.
        const QString path = Utf16Text(device->GetLaunchPath(key, outKey, device->activeProfile), kPathUnits);
        if (!path.isEmpty())
            LaunchStoredProgram(path);
    } else {
        const char16_t* text = device->GetSendString(key, outKey, device->activeProfile);
        // A null text ends quietly; a failed attempt to type is only logged, without a message
        // box.
        if (text && !TypeTextIntoFocusedWindow(Utf16Text(text, kPathUnits)))
            qCDebug(lcApp) << "no focus window to type into";
    }
}
