#include "app/UpdateRun.h"
#include "app/FileDialog.h"
#include "device/ClassDevice.h"
#include "skin/Skin.h"
#include "skin/SkinKinds.h"
#include "skin/UnitHint.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <QLineEdit>

namespace {
constexpr int kTextUpdateTool = 253;
constexpr int kTextUpdate = 209;
constexpr int kTextFirmwareFileError = 220;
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
    if (const TSkinButton* bar = FindButton(sinkPage_, sinkProgressElement_))
        SetProgressValue(sinkPage_, sinkProgressElement_, bar->progressMax);
}

void TUpdateRun::SinkShowText(int textIndex)
{
    if (sinkPage_)
        SetButtonText(sinkPage_, sinkStateElement_, GetText(textIndex));
}

// --- pending updates ---

void TUpdateRun::SetPendingUpdateCount(int count, TSkin* mainPage, TClassDevice* current)
{
    pendingUpdateCount_ = count;
    if (mainPage) {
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
    // The update window's summary joins the hint once that window exists.
    SetButtonHint(mainPage, kUpdateTool, GetText(kTextUpdateTool), true, false);
    SetButtonText(mainPage, kUpdateButton, GetText(kTextUpdate));
    SetButtonEnabled(mainPage, kUpdateTool, pendingUpdateCount_ > 0 || connected);
    SetButtonEnabled(mainPage, kUpdateButton, current && current->firmwareUpdatePending && connected);
}

// --- the run ---

QString TUpdateRun::ChooseFirmwareFile(TClassDevice* device)
{
    const QString filter = QStringLiteral("%1 (%2%3)").arg(device->FirmwareFileTypeName(), device->FirmwareFileMask(),
                                                          QStringLiteral(".HEX"));
    return RunFileDialog(window_, false, configDir, filter, QStringLiteral("HEX"));
}

int TUpdateRun::Run(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered, bool useOffered,
                    const QString& progressElement, const QString& stateElement)
{
    if (!device)
        return -1;
    if (pathEdit)
        pathEdit->setEnabled(false);
    const QString file = useOffered ? device->firmwareFileName : ChooseFirmwareFile(device);
    return RunFile(device, pathEdit, sink, confirmOffered, useOffered, file, progressElement, stateElement);
}

int TUpdateRun::RunFile(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool /*confirmOffered*/,
                        bool /*useOffered*/, const QString& file, const QString& progressElement,
                        const QString& stateElement)
{
    int result = -1;
    if (!device)
        return result;
    QString state = sink ? stateElement : QString();
    QString progress = sink ? progressElement : QString();
    if (state.isEmpty())
        state = QStringLiteral("Update FW State Caption");
    if (progress.isEmpty())
        progress = QStringLiteral("Update FW ProgressBar");
    if (!file.isEmpty()) {
        // Loading and checking the image, the confirmation and the boot-loader
        // download belong to the firmware module; until it exists no image
        // loads, so every file ends as a file error.
        result = 1;
        if (pathEdit) {
            pathEdit->setText(file);
            pathEdit->setCursorPosition(int(file.size()));
        }
        ShowMessageBox(kMessageHintSkin, GetText(kTextFirmwareFileError), device->GetDisplayName(), QString());
    }
    if (pathEdit) {
        pathEdit->setEnabled(true);
        pathEdit->setFocus();
    }
    return result;
}
