/*
 * Reports storage and keyboard access problems to the user through queued message boxes.
 * WatchDataFileWrites installs the handlers that feed it, and StopWatchingDataFileWrites removes
 * them. One flag covers both the unusable folder and the unsaved file, so whichever is told first
 * silences the other; keyboard access has its own flag. Notices about replaced files have no flag
 * and appear whenever there are some.
 */
#include "app/DesktopNotices.h"
#include "device/ClassDevice.h"
#include "device/DeviceTable.h"
#include "device/HidController.h"
#include "skin/UnitHint.h"
#include "texts/DesktopTexts.h"
#include "texts/TextTables.h"
#include "util/FileIo.h"
#include "util/ProcessState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {
bool storageTold = false;
bool accessTold = false;

// Queued: a failed save may come in the middle of a transfer or a dialog.
void ShowLater(DesktopText title, DesktopText message, const QString& argument)
{
    // The application object is the context, so a notice still waiting when it is destroyed is
    // dropped.
    QTimer::singleShot(0, QCoreApplication::instance(), [title, message, argument] {
        // Tested when the notice is due, not when it was queued, since the program may have begun
        // to end in between.
        if (IsTerminating())
            return;
        QString text = GetDesktopText(message);
        if (!argument.isEmpty())
            text = text.arg(argument);
        ShowMessageBox(kMessageHintSkin, text, GetDesktopText(title), QString());
    });
}

QString DamagedCopyNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(DamagedCopyPath(path)).fileName();
    return names.join(QStringLiteral(", "));
}

void ShowDataFileNotices()
{
    const DataFileNotices notices = TakeDataFileNotices();
    if (IsTerminating())
        return;
    if (!notices.replacedFiles.isEmpty())
        ShowMessageBox(kMessageHintSkin, GetText(TextId::DamagedFileReplaced), QString(),
                       DamagedCopyNames(notices.replacedFiles));
    // Goes through the shared flag, so it stays quiet if a storage problem was told before, and
    // otherwise queues its box for a later turn.
    if (notices.writeFailed)
        TellDataFolderUnusable(configDir);
}
} // namespace

void WatchDataFileWrites()
{
    SetWriteFailureHandler([](const QString& path) {
        // Every path starts with an empty string, so without the first test any failed write would
        // be told while configDir is still unset.
        if (!configDir.isEmpty() && path.startsWith(configDir))
            TellDataFileNotSaved(path);
    });
    // A damaged file found while the program runs (the macro manager opening) is told then.
    SetDamagedFileHandler([] { PostDataFileNotices(); });
}

void StopWatchingDataFileWrites()
{
    SetWriteFailureHandler(nullptr);
    SetDamagedFileHandler(nullptr);
}

void TellDataFolderUnusable(const QString& folder)
{
    // Each occurrence is logged, even when the user has already been told.
    qCWarning(lcApp) << "data folder unusable:" << folder;
    if (storageTold)
        return;
    // Set when the box is queued, not when it is shown, so several failures before the event loop
    // runs give one box.
    storageTold = true;
    ShowLater(DesktopText::DataFolderTitle, DesktopText::DataFolderUnusable, folder);
}

void TellDataFileNotSaved(const QString& path)
{
    qCWarning(lcApp) << "not saved:" << path;
    if (storageTold)
        return;
    storageTold = true;
    ShowLater(DesktopText::DataFolderTitle, DesktopText::DataFileNotSaved, path);
}

void PostDataFileNotices()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { ShowDataFileNotices(); });
}

void TellKeyboardAccessDenied()
{
    if (accessTold)
        return;
    accessTold = true;
    qCWarning(lcApp) << "a keyboard is plugged in but cannot be opened (permission)";
    ShowLater(DesktopText::AccessTitle, DesktopText::AccessDenied, QString());
}

bool KeyboardLockedOut(const THidController& controller)
{
    bool anyConnected = false;
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && deviceTable[i]->IsConnected())
            anyConnected = true;
    // One connected keyboard is enough to work with, so a second one that is locked is not
    // reported.
    if (anyConnected)
        return false;
    for (const THidDevice* hid : controller.Devices()) {
        if (!hid->IsPluggedIn() || !hid->AccessDenied())
            continue;
        const HidAttributes attributes = hid->Attributes();
        // A locked device counts only if its vendor and product both match an entry of the table;
        // other HID devices the user may not open are ignored.
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i] && deviceTable[i]->vendorId == attributes.vendorId
                && deviceTable[i]->productId == attributes.productId)
                return true;
    }
    return false;
}

void ResetDesktopNotices()
{
    storageTold = false;
    accessTold = false;
}
