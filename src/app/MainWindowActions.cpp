// What the main skin's elements do, profile export and import, and the
// private window messages the main window receives.
#include "app/MainWindow.h"
#include "texts/Language.h"
#include "texts/TextTables.h"
#include "macro/MacroStore.h"
#include "platform/ShellOpen.h"
#include "platform/TypeText.h"
#include "skin/UnitHint.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "util/Utf16Text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QRandomGenerator>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

QString MakerWebSite();

namespace {
enum MainAction {
    kMin, kExit, kOk, kApply, kCancel, kHelp, kWeb, kPagePos, kLanguage, kPrevDevice, kNextDevice,
    kProfileSelect, kProfileManagement, kUpdateTool, kDeviceSelectPopup, kResetDefault, kReset, kImport,
    kExport, kLightSync, kUpdateButton,
};
constexpr int kMacroKind = 8;
constexpr int kReservedActions[] = {0xF0, 0xF1, 0xF2, 0xF3};
constexpr int kMouseReleaseStepMs = 10;

constexpr int kPathUnits = 520;

// The left button as the user sees it (the physical right one when swapped):
// Qt already reports the logical button.
bool LogicalLeftButtonDown() { return QGuiApplication::mouseButtons() & Qt::LeftButton; }
} // namespace

intptr_t TForm1::GetMainWindowHandle()
{
    static const intptr_t handle = intptr_t(QRandomGenerator::system()->generate64() | 1);
    return handle;
}

void TForm1::MainSkinButton(int action, int tab)
{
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
        MainSkinButton(kApply, -1);
        close();
        break;
    case kApply:
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->CommitProfileSelection(true);
        KeepAliveTick(-1);
        break;
    case kHelp:
    case kWeb: ShellOpen(MakerWebSite()); break;
    case kPagePos: break;
    case kLanguage:
        PopupMenuWithCallback(TntPopupMenuLanguage, page, QStringLiteral("Language"), false,
                              [](intptr_t tag) { ChangeLanguage(int(tag)); });
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->RepaintPages();
        break;
    case kPrevDevice: SelectPreviousDevice(); break;
    case kNextDevice: SelectNextDevice(); break;
    case kProfileSelect:
        PopupMenuWithCallback(TntPopupMenuProfileSelect, page, QStringLiteral("Profile Select"), false,
                              [this](intptr_t tag) { SelectProfileOn(int(tag), -1); });
        break;
    case kProfileManagement: RunProfileManager(0, 0); break;
    case kUpdateTool:
    case kUpdateButton:
        // The update window opens here once it exists; without pending updates nothing happens.
        break;
    case kDeviceSelectPopup: PopupDeviceSelect(); break;
    case kResetDefault: ResetDefaultClicked(); break;
    case kReset:
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->DiscardChanges(false);
        SelectDevice(currentDevice, true);
        break;
    case kImport: ImportClicked(); break;
    case kExport: ExportClicked(); break;
    case kLightSync: RunLightSync(); break;
    default: break;
    }
}

void TForm1::PopupDeviceSelect()
{
    if (!deviceSelectMenu_)
        return;
    deviceSelectMenu_->clear();
    for (int i = 0; i < deviceMaxCount; ++i)
        if (DeviceAvailable(true, i))
            AddMenuItem(deviceSelectMenu_, deviceTable[i]->GetDisplayName(), i);
    PopupMenuWithCallback(deviceSelectMenu_, MainSkin(), QStringLiteral("Device Select Popup"), false,
                          [this](intptr_t tag) {
                              if (!SelectDevice(int(tag), false))
                                  SelectNextDevice();
                          });
}

void TForm1::ResetDefaultClicked()
{
    if (ShowMessageBox(kMessageSkin, GetText(138), GetText(90), GetText(139)) != MESSAGE_CONFIRM)
        return;
    if (TClassDevice* device = GetCurrentDevice())
        device->ResetCurrentProfile();
    RefreshProfileMenu();
}

// --- export and import ---

namespace {
// One spelling of a path, so that a device recognises its own files however
// the user wrote them ("..", ".", relative).
QString CleanPath(const QString& fileName)
{
    return fileName.isEmpty() ? fileName : QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

bool EveryDeviceAccepts(const QString& fileName)
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && !deviceTable[i]->AcceptsFileName(fileName))
            return false;
    return true;
}
} // namespace

bool TForm1::ExportProfileTo(const QString& chosen)
{
    const QString fileName = CleanPath(chosen);
    TClassDevice* device = GetCurrentDevice();
    if (!device || fileName.isEmpty() || !EveryDeviceAccepts(fileName))
        return false;
    return device->TransferProfileFile(false, device->selectedProfile, fileName);
}

bool TForm1::ImportProfileFrom(const QString& chosen)
{
    const QString fileName = CleanPath(chosen);
    TClassDevice* device = GetCurrentDevice();
    if (!device || fileName.isEmpty() || !EveryDeviceAccepts(fileName))
        return false;
    const int profile = device->selectedProfile;
    if (!device->TransferProfileFile(true, profile, fileName))
        return false;
    for (int key = 0;; ++key) {
        MacroRecord* record = device->GetAssignmentRecord(key, profile);
        if (!record)
            break;
        if (record->data.Kind() == kMacroKind)
            GetMacroStore().AdoptNamed(*record);
    }
    SelectProfileOn(-1, -1);
    return true;
}

void TForm1::ExportClicked()
{
    TClassDevice* device = GetCurrentDevice();
    if (!device)
        return;
    const char16_t* path = nullptr;
    const QString name = Utf16Text(device->GetProfileName(device->selectedProfile, path), kExchangeNameUnits - 1);
    const QString extension = device->ProfileFileExtension();
    const QString file = RunFileDialog(true, configDir + name, QStringLiteral("%1 (*%2)").arg(device->ProfileFileTypeName(), extension),
                                       extension.mid(1));
    if (!file.isEmpty())
        ExportProfileTo(file);
}

bool TForm1::ImportClicked()
{
    TClassDevice* device = GetCurrentDevice();
    if (!device)
        return false;
    const QString extension = device->ProfileFileExtension();
    const QString file = RunFileDialog(false, configDir, QStringLiteral("%1 (*%2)").arg(device->ProfileFileTypeName(), extension),
                                       extension.mid(1));
    return !file.isEmpty() && ImportProfileFrom(file);
}

// A modal save or open dialog, counted as an open dialog; the chosen file or empty.
QString TForm1::RunFileDialog(bool save, const QString& start, const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(this, QString(), start, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    NoteDialogOpen(true);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    NoteDialogOpen(false);
    WaitMouseReleaseAfterDialog();
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

// The release of the double-click that closed a file dialog must not reach the skin.
void TForm1::WaitMouseReleaseAfterDialog()
{
    while (!IsTerminating() && isVisible() && LogicalLeftButtonDown())
        WaitPumping(kMouseReleaseStepMs);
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
    QCoreApplication::postEvent(this, new TWindowMessageEvent(WM_DEVICE_ACTION, uintptr_t(index << 8 | (action & 0xFF)),
                                                              GetMainWindowHandle()));
}

void TForm1::OnDeviceAction(uintptr_t wParam, intptr_t lParam)
{
    const int index = int((wParam >> 8) & 0xFF);
    const int action = int(wParam & 0xFF);
    if (index >= deviceMaxCount || !(action & 0x80) || lParam != GetMainWindowHandle())
        return;
    for (int reserved : kReservedActions)
        if (action == reserved)
            return;
    TClassDevice* device = DeviceAt(index);
    if (!device)
        return;
    const int key = action & 0x3F;
    int outKey = key;
    if (!(action & 0x40)) {
        const QString path = Utf16Text(device->GetLaunchPath(key, outKey, device->activeProfile), kPathUnits);
        if (!path.isEmpty() && !ShellOpen(path))
            qCDebug(lcApp) << "launch failed:" << path;
    } else {
        const char16_t* text = device->GetSendString(key, outKey, device->activeProfile);
        if (text && !TypeTextIntoFocusedWindow(Utf16Text(text, kPathUnits)))
            qCDebug(lcApp) << "no focus window to type into";
    }
}
