/*
 * Runs a firmware update from choosing the file to closing the progress display, and keeps the
 * main page's update buttons current. Run takes the offered file or asks for one and hands it to
 * RunFile, which loads and checks the image, asks for confirmation, settles unapplied changes and
 * only then calls Download. During the download a SinkProgress passes the loader's reports to the
 * page and elements set as the progress sink; without a sink page, range, value and text reports
 * are dropped.
 */
#include "app/UpdateRun.h"
#include "app/FileDialog.h"
#include "device/ClassDevice.h"
#include "keyboard/FirmwareDownload.h"
#include "skin/Skin.h"
#include "skin/SkinKinds.h"
#include "skin/UnitHint.h"
#include "texts/DesktopTexts.h"
#include "texts/TextTables.h"
#include "update/FormUpdate.h"
#include "util/ProcessState.h"
#include "util/VersionText.h"

#include <QLineEdit>

#include <memory>

namespace {
const QString kUpdateTool = QStringLiteral("Update Tool");
const QString kUpdateButton = QStringLiteral("Update Button");
} // namespace

// --- progress sink ---

void TUpdateRun::SetProgressSink(TSkin* sink, const QString& stateElement, const QString& progressElement)
{
    sinkPage_ = sink;
    sinkStateElement_ = stateElement;
    sinkProgressElement_ = progressElement;
}

void TUpdateRun::ClearProgressSink() { SetProgressSink(nullptr, QString(), QString()); }

void TUpdateRun::SinkSetRange(int minimum, int maximum, int value)
{
    if (sinkPage_)
        SetProgressRange(sinkPage_, sinkProgressElement_, minimum, maximum, value);
}

void TUpdateRun::SinkSetValue(int value)
{
    if (sinkPage_)
        SetProgressValue(sinkPage_, sinkProgressElement_, value);
}

void TUpdateRun::SinkComplete()
{
    // The bar's own maximum is used, so it ends up full whatever range was set before.
    if (const TSkinButton* bar = FindButton(sinkPage_, sinkProgressElement_))
        SetProgressValue(sinkPage_, sinkProgressElement_, bar->progressMax);
}

void TUpdateRun::SinkShowText(TextId textIndex)
{
    if (sinkPage_)
        SetButtonText(sinkPage_, sinkStateElement_, GetText(textIndex));
}

// --- pending updates ---

void TUpdateRun::SetPendingUpdateCount(int count, TSkin* mainPage, TClassDevice* current)
{
    // The count is stored first because RefreshUpdateControls, called at the end, reads it for the
    // hint and the enabled state.
    pendingUpdateCount_ = count;
    if (mainPage) {
        // A count of 3 selects the "-1" images and the caption "3"; zero or less restores the
        // plain images and removes the caption.
        if (count <= 0) {
            SetButtonImages(mainPage, kUpdateTool, skinDir, QStringLiteral("Main_UpdateToolButton_normal.bmp"),
                            QStringLiteral("Main_UpdateToolButton_over.bmp"),
                            QStringLiteral("Main_UpdateToolButton_down.bmp"), QString(), false);
            SetButtonText(mainPage, kUpdateTool, QString());
        } else {
            SetButtonImages(mainPage, kUpdateTool, skinDir, QStringLiteral("Main_UpdateToolButton-1_normal.bmp"),
                            QStringLiteral("Main_UpdateToolButton-1_over.bmp"),
                            QStringLiteral("Main_UpdateToolButton-1_down.bmp"), QString(), false);
            SetButtonText(mainPage, kUpdateTool, QString::number(count));
            SetButtonEnabled(mainPage, kUpdateTool, true);
        }
    }
    RefreshUpdateControls(mainPage, current);
}

void TUpdateRun::RefreshUpdateControls(TSkin* mainPage, TClassDevice* current)
{
    if (!mainPage)
        return;
    const bool connected = current && current->IsConnected();
    QString hint = GetText(TextId::VersionUpdate);
    // The summary goes on a second line of the hint, and only when updates are pending and there
    // is a text to show.
    if (const QString summary = FormUpdate()->UpdateSummaryText(); pendingUpdateCount_ > 0 && !summary.isEmpty())
        hint += '\n' + summary;
    SetButtonHint(mainPage, kUpdateTool, hint, true, false);
    SetButtonText(mainPage, kUpdateButton, GetText(TextId::UpdateTitle));
    // Pending updates keep the tool button usable even without a keyboard. The update button is
    // stricter: the current device must be connected and have a firmware update of its own
    // pending.
    SetButtonEnabled(mainPage, kUpdateTool, pendingUpdateCount_ > 0 || connected);
    SetButtonEnabled(mainPage, kUpdateButton, current && current->firmwareUpdatePending && connected);
}

// --- the run ---

QString TUpdateRun::ChooseFirmwareFile(TClassDevice* device)
{
    // File names are case-sensitive here: the pattern is offered with both spellings of the extension.
    const QString mask = device->FirmwareFileMask();
    // With the mask "ABC*" the pattern part becomes "(ABC*.HEX ABC*.hex)".
    const QString filter = QStringLiteral("%1 (%2.HEX %2.hex)").arg(device->FirmwareFileTypeName(), mask);
    return RunFileDialog(window_, false, configDir, filter, QStringLiteral("HEX"));
}

int TUpdateRun::Run(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered, bool useOffered,
                    const QString& progressElement, const QString& stateElement)
{
    if (!device)
        return -1;
    // RunFile enables the field again before it returns, also for an empty file name, so it has to
    // be called even when no file was chosen.
    if (pathEdit)
        pathEdit->setEnabled(false);
    const QString file = useOffered ? device->firmwareFileName : ChooseFirmwareFile(device);
    return RunFile(device, pathEdit, sink, confirmOffered, useOffered, file, progressElement, stateElement);
}

namespace {
// The download reports to the progress sink.
class SinkProgress : public IFirmwareProgress {
public:
    explicit SinkProgress(TUpdateRun& run) : run_(run) {}
    void SetRange(int minimum, int maximum, int value) override { run_.SinkSetRange(minimum, maximum, value); }
    void SetValue(int value) override { run_.SinkSetValue(value); }
    void Complete() override { run_.SinkComplete(); }
    void ShowState(TextId textIndex) override { run_.SinkShowText(textIndex); }

private:
    TUpdateRun& run_;
};
} // namespace

bool TUpdateRun::Confirm(TClassDevice* device, int version)
{
    const QString message =
        GetText(TextId::ConfirmFirmwareUpdate) + QStringLiteral("\n\n(FW: %1)").arg(FormatVersion(uint16_t(version)));
    return ShowMessageBox(kMessageSkin, message, device->GetDisplayName(), QString()) == MESSAGE_CONFIRM;
}

// Asks up to two questions: whether to apply the changes and, if not, whether to discard them.
// Declining both returns false, which makes RunFile stop before the download. Without a present
// hook there is nothing to settle.
bool TUpdateRun::SettleUnappliedChanges(TClassDevice* device)
{
    if (!changes_.present || !changes_.present())
        return true;
    const QString title = device->GetDisplayName();
    if (ShowMessageBox(kMessageSkin, GetDesktopText(DesktopText::UnappliedChangesApply), title, QString()) ==
        MESSAGE_CONFIRM) {
        if (changes_.apply)
            changes_.apply();
        return true;
    }
    if (ShowMessageBox(kMessageSkin, GetDesktopText(DesktopText::UnappliedChangesDiscard), title, QString()) ==
        MESSAGE_CONFIRM) {
        if (changes_.discard)
            changes_.discard();
        return true;
    }
    return false;
}

void TUpdateRun::Download(TClassDevice* device, const FirmwareImage& image, TSkin* sink, const QString& stateElement,
                          const QString& progressElement)
{
    // Inside a dialog the main window is already out of reach.
    const bool lockHere = !IsDialogOpen() && setUiEnabled_;
    // The decision is taken once and used for both calls, so each disable is paired with one
    // enable even if a dialog opens or closes in between.
    if (lockHere)
        setUiEnabled_(false);
    // The sink must be in place before the loader reports and is cleared afterwards, so that later
    // reports do not reach a page that may be gone.
    SetProgressSink(sink, stateElement, progressElement);
    SinkProgress progress(*this);
    if (device->FirmwareLoaderKind() == 3)
        UpdateFirmware(*device, image, &progress);
    ClearProgressSink();
    if (lockHere)
        setUiEnabled_(true);
}

// Returns -1 without a device or file name, 1 when the file fails its check or the user declines,
// and 0 once all checks have passed and Download was called.
int TUpdateRun::RunFile(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                        bool useOffered, const QString& file, const QString& progressElement,
                        const QString& stateElement)
{
    int result = -1;
    if (!device)
        return result;
    // Element names count only together with a sink; without one, or when a name is empty, the
    // default element names apply.
    QString state = sink ? stateElement : QString();
    QString progress = sink ? progressElement : QString();
    if (state.isEmpty())
        state = QStringLiteral("Update FW State Caption");
    if (progress.isEmpty())
        progress = QStringLiteral("Update FW ProgressBar");
    bool fileError = false;
    if (!file.isEmpty()) {
        auto image = std::make_unique<FirmwareImage>();
        int version = -1;
        result = LoadCheckedFirmware(*device, file, useOffered, *image, version) ? 0 : 1;
        // Kept apart from the result because declining a question also gives 1, and only a bad
        // file should bring up the error message.
        fileError = result == 1;
        if (pathEdit) {
            // An offered file that still needs confirming is shown as the device name and the
            // offered version; otherwise the field shows the file path.
            const QString shown = useOffered && confirmOffered
                ? device->GetDisplayName() +
                      QStringLiteral("(V: %1)").arg(FormatVersion(uint16_t(device->firmwareFileVersion)))
                : file;
            pathEdit->setText(shown);
            pathEdit->setCursorPosition(int(shown.size()));
        }
        // Confirmation is skipped only for an offered file with confirmOffered false. Declining it
        // ends the chain, so the user is not asked about unapplied changes for an update that will
        // not happen.
        if (result == 0 && !(useOffered && !confirmOffered) && !Confirm(device, version))
            result = 1;
        else if (result == 0 && !SettleUnappliedChanges(device))
            result = 1;
        else if (result == 0)
            Download(device, *image, sink, state, progress);
    }
    if (fileError)
        ShowMessageBox(kMessageHintSkin, GetText(TextId::FirmwareFileError), device->GetDisplayName(), QString());
    // This comes after the error message, so that the focus returns to the field once the message
    // box has closed.
    if (pathEdit) {
        pathEdit->setEnabled(true);
        pathEdit->setFocus();
    }
    return result;
}
