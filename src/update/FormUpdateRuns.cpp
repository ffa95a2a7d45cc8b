// The progress page of the update window and the three ways an update runs
// on it: the devices chosen in the list, a file the user picks, and the
// offered image for the current device.
#include "update/FormUpdate.h"

#include "device/DeviceTable.h"
#include "skin/SkinColours.h"
#include "skin/SkinImage.h"
#include "skin/SkinKinds.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"
#include "util/VersionText.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {
using namespace skin_colour;


// These strings are passed to the skin calls as element names, so they must stay spelled as the
// page knows them, kBrowse included.
const QString kTitle = QStringLiteral("Caption Title");
const QString kState = QStringLiteral("Caption State");
const QString kProgressBar = QStringLiteral("ProgressBar");
const QString kFileName = QStringLiteral("Caption Download FileName");
const QString kHint = QStringLiteral("Caption Hint");
const QString kBrowse = QStringLiteral("Borwse");
const QString kPathElement = QStringLiteral("local file name");
const QStringList kCloseButtons = {QStringLiteral("Close"), QStringLiteral("Exit")};
} // namespace

// Sets what holds for the life of the page: titles, fonts and colours. The state and file name
// captions start empty, and the runs below fill them in.
void TFormUpdate::BuildProgressPage()
{
    TSkin* page = progressPage_.get();
    SetButtonTextStyle(page, kTitle, GetText(TextId::UpdateTitle), TitleStyle());
    SetButtonTextStyle(page, QStringLiteral("Caption Path"), GetText(TextId::LocalPath), LabelStyle(10, STYLE_BOLD, kSilver));
    SetButtonTextStyle(page, QStringLiteral("Close"), GetText(TextId::CloseButton), {.align = 0, .looks = StateLooks(10, STYLE_BOLD, kSilver, kWhite, kWhite, kGrey), .disabled = false, .wordWrap = false, .hitFollowsCaption = false});
    MakeProgress(page, kProgressBar, {.minimum = 0, .maximum = 100, .showPercent = true});
    // The bar stays disabled until RunUpdateOn gives it a fresh 0 to 100 range and enables it.
    SetButtonEnabled(page, kProgressBar, false);
    SetButtonTextStyle(page, kState, QString(), LabelStyle(12, 0, kWhite, -1, true));
    SetButtonTextStyle(page, kFileName, QString(), LabelStyle(10, 0, kSilver, 0));
    // The path field takes its font from here.
    SetButtonTextStyle(page, kPathElement, QString(), {.align = -1, .looks = UniformLooks(10, 0, kWhite), .disabled = true, .wordWrap = false, .hitFollowsCaption = false});
    SetButtonTextStyle(page, kHint, GetText(TextId::DoNotUnplugWhileUpdating), LabelStyle(14, STYLE_BOLD, kRed, 0, true));
    RefreshButtons(page, QString(), false);
}

// Puts the page back to its starting look for another showing. It starts no update itself;
// UpdateRun calls it first, while ChooseFileRun and BuiltinRun work on the page as it stands.
void TFormUpdate::ShowProgressPage()
{
    TSkin* page = progressPage_.get();
    progressShown_ = true;
    PlaceWindow(page, CentringArea(main_), true, kWhite);
    SetButtonText(page, kTitle, GetText(TextId::UpdateTitle));
    SetButtonText(page, kFileName, QString());
    // With localFileMode_ on and builtInMode_ also on, the close buttons work but browsing does
    // not. With localFileMode_ off, both are disabled.
    SetButtonEnabled(page, kCloseButtons, localFileMode_);
    SetButtonEnabled(page, kBrowse, localFileMode_ && !builtInMode_);
    Image2->show();
    Image1->hide();
    BringImageToFront(page);
    SetButtonVisible(page, kHint, true);
    SetButtonTextColour(page, kHint, kRed, true);
    TimerHighLightMsg.start();
    // RunUpdateOn hands this field to each run, so a path left from an earlier showing would go
    // along with the next one.
    EditLocalFirmwareName->clear();
    EditLocalFirmwareName->setCursorPosition(0);
    if (main_)
        main_->PlaceOnElement(page, kPathElement, EditLocalFirmwareName, true, IMainWindow::kElementColours,
                              IMainWindow::kElementColours);
    EditLocalFirmwareName->setTextMargins(6, 0, 6, 0); // off the field's frame
}

void TFormUpdate::SetCloseEnabled(bool enabled) { SetButtonEnabled(progressPage_.get(), kCloseButtons, enabled); }

void TFormUpdate::SinkToProgressPage()
{
    if (main_)
        main_->SetProgressSink(progressPage_.get(), kState, kProgressBar);
}

// The step shared by all three runs: resets the state text and the bar, runs one update and
// returns the main window's result. Without a main window it returns -1 before touching the page,
// which BuiltinRun treats like any other nonzero result and closes the window.
int TFormUpdate::RunUpdateOn(TClassDevice* device, bool confirmOffered, bool useOffered)
{
    if (!main_)
        return -1;
    TSkin* page = progressPage_.get();
    // A refused file must not leave the last run's "successful" on the page.
    SetButtonText(page, kState, QString());
    SetProgressRange(page, kProgressBar, 0, 100, 0);
    SetButtonEnabled(page, kProgressBar, true);
    // True only around the call below. It is lowered before the recount, which is held off during
    // a run.
    runActive_ = true;
    const int result = main_->RunFirmwareUpdate(device, EditLocalFirmwareName, page, confirmOffered, useOffered,
                                               kProgressBar, kState);
    runActive_ = false;
    // The keyboard came back during the run, when counting was held off.
    CountPendingUpdates();
    // The keyboard's re-attach brings the main window up; the result stays on top.
    raise();
    activateWindow();
    return result;
}

// Acts on closePending_ once a run is over, clearing the flag first so that it counts once. True
// means the dialog has already ended, and the caller must not call done() again.
bool TFormUpdate::ClosedAfterRun()
{
    if (!closePending_)
        return false;
    closePending_ = false;
    done(kResultCancel);
    return true;
}

void TFormUpdate::UpdateRun()
{
    ShowProgressPage();
    // Has to follow ShowProgressPage, which has just set the same buttons according to
    // localFileMode_.
    SetCloseEnabled(false);
    SinkToProgressPage();
    CountPendingUpdates();
    updateRunActive_ = true;
    // An empty slot does not end the list, it is only passed over. If slots 0 and 3 have an update
    // pending and slot 3 is marked skipFirmwareUpdate, only slot 0 runs.
    for (int i = 0; i < deviceMaxCount; ++i) {
        TClassDevice* device = DeviceAt(i);
        if (!device || !device->firmwareUpdatePending || device->skipFirmwareUpdate ||
            device->firmwareFileName.isEmpty())
            continue;
        SetButtonText(progressPage_.get(), kFileName, RowText(device));
        // The result is not looked at: a device that fails does not keep the later ones from their
        // turn.
        RunUpdateOn(device, false, true);
        SinkToProgressPage();
        // Tested between devices, so an update that has begun is finished before the window
        // closes.
        if (closePending_)
            break;
    }
    updateRunActive_ = false;
    CountPendingUpdates();
    SetCloseEnabled(true);
    if (main_)
        main_->ClearProgressSink();
    // Comes last because it may end the dialog; by then the buttons, the count and the progress
    // sink are back in order.
    ClosedAfterRun();
}

// Runs the picked file on the current device, with useOffered off so that the offered image is not
// asked for. A missing device or one without update support leaves the page unchanged.
void TFormUpdate::ChooseFileRun()
{
    TClassDevice* device = DeviceAt(currentDevice);
    if (!device || !device->SupportsFirmwareUpdate())
        return;
    TSkin* page = progressPage_.get();
    // Remembered and put back afterwards rather than simply switched on, because ShowProgressPage
    // may have left browsing disabled.
    const bool browseEnabled = IsButtonEnabled(page, kBrowse);
    SetCloseEnabled(false);
    SetButtonEnabled(page, kBrowse, false);
    RunUpdateOn(device, false, false);
    SetCloseEnabled(true);
    SetButtonEnabled(page, kBrowse, browseEnabled);
    ClosedAfterRun();
}

void TFormUpdate::BuiltinRun()
{
    TSkin* page = progressPage_.get();
    TClassDevice* device = DeviceAt(currentDevice);
    if (IsTerminating() || !page || !device)
        return;
    const bool browseEnabled = IsButtonEnabled(page, kBrowse);
    SetCloseEnabled(false);
    SetButtonEnabled(page, kBrowse, false);
    SetButtonText(page, kFileName,
                  device->GetDisplayName() +
                      QStringLiteral("(V: %1)").arg(FormatVersion(uint16_t(device->firmwareFileVersion))));
    // The only run that passes confirmOffered. A result of 0 leaves the window open with its final
    // state readable; otherwise the window closes, through ClosedAfterRun or the call below, but
    // not both.
    const int result = RunUpdateOn(device, true, true);
    SetCloseEnabled(true);
    SetButtonEnabled(page, kBrowse, browseEnabled);
    // Nothing to do, declined or a bad image: the window has nothing to show.
    if (!ClosedAfterRun() && result != 0)
        done(kResultCancel);
}
