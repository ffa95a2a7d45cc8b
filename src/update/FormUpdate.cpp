/*
 * Runs the modal update window and keeps the pending marks on the devices that feed it.
 * CountPendingUpdates sets the marks; ShowUpdateWindow then creates both skin pages, chooses which
 * to show first and blocks in exec() until done() is called. Clicks from either page arrive in
 * OnSkinClick and are dispatched by button name. The list page works directly on each device's
 * skipFirmwareUpdate flag, so a selection outlives the window.
 */
#include "update/FormUpdate.h"

#include "device/DeviceTable.h"
#include "skin/SkinColours.h"
#include "skin/SkinImage.h"
#include "skin/SkinKinds.h"
#include "skin/WindowStacking.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"
#include "util/VersionText.h"

#include <QLineEdit>

namespace {
using namespace skin_colour;


const QString kListSkin = QStringLiteral("skin_update_hint.ini");
const QString kProgressSkin = QStringLiteral("skin_update_exe.ini");
const QString kBrowse = QStringLiteral("Borwse");
const QStringList kCloseButtons = {QStringLiteral("Close"), QStringLiteral("Exit")};

std::function<void(TFormUpdate*)> testHook;
// Set by the constructor, so the form made last is the current one. It turns null when that form
// is deleted, and FormUpdate() then makes another.
QPointer<TFormUpdate> currentForm;

QString RowName(int row) { return QStringLiteral("DeviceSel%1").arg(row + 1); }

// Compares whole names, with row 0 being "DeviceSel1"; "DeviceSel11" is beyond the ten rows and
// gives -1, as does any other button.
int RowOfName(const QString& name)
{
    for (int row = 0; row < TFormUpdate::kRowCount; ++row)
        if (name == RowName(row))
            return row;
    return -1;
}

// Accepts null so that callers can pass an empty device slot straight in.
bool IsPending(const TClassDevice* device) { return device && device->firmwareUpdatePending; }

} // namespace

void TFormUpdate::SetTestHook(std::function<void(TFormUpdate*)> hook) { testHook = std::move(hook); }

TFormUpdate::TFormUpdate(IMainWindow* main, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), main_(main)
{
    currentForm = this;
    setModal(true);
    Image1 = new TSkinImage(this);
    Image2 = new TSkinImage(this);
    EditLocalFirmwareName = new QLineEdit(this);
    EditLocalFirmwareName->setReadOnly(true);
    EditLocalFirmwareName->setFrame(false);
    EditLocalFirmwareName->setVisible(false);
    EditLocalFirmwareName->setContextMenuPolicy(Qt::NoContextMenu);
    TimerInternalFwUpdateStart.setInterval(100);
    TimerInternalFwUpdateStart.setSingleShot(true);
    connect(&TimerInternalFwUpdateStart, &QTimer::timeout, this, &TFormUpdate::BuiltinRun);
    TimerHighLightMsg.setInterval(500);
    rows_.fill(-1);
}

TFormUpdate::~TFormUpdate() = default;

void TFormUpdate::reject()
{
    // No closing from the keyboard while the keyboard is being written.
    if (!IsFirmwareUpdateRunning() && !runActive_)
        done(kResultCancel);
}

void TFormUpdate::CloseWindow()
{
    if (!isVisible())
        return;
    // Leaving the modal loop mid-run would drop the pages the run reports to.
    if (runActive_)
        closePending_ = true;
    else
        done(kResultCancel);
}

// --- pending updates ---

QString TFormUpdate::RowText(TClassDevice* device)
{
    return device->GetDisplayName() +
           QStringLiteral("(%1, V: %2)").arg(device->FirmwareFileTypeName(),
                                              FormatVersion(uint16_t(device->firmwareFileVersion)));
}

bool TFormUpdate::CountPendingUpdates()
{
    if (IsFirmwareUpdateRunning() || updateRunActive_)
        return false;
    int count = 0;
    for (int i = 0; i < deviceMaxCount; ++i) {
        TClassDevice* device = DeviceAt(i);
        if (!device)
            continue;
        // A device whose versionSupported is false is marked whatever its version numbers say. The
        // loop sets marks but does not clear them, so a device marked earlier is still counted
        // while disconnected.
        if (device->IsConnected() && device->SupportsFirmwareUpdate() &&
            (!device->versionSupported || device->firmwareVersion < device->firmwareFileVersion))
            device->firmwareUpdatePending = true;
        count += device->firmwareUpdatePending ? 1 : 0;
    }
    if (main_)
        main_->SetPendingUpdateCount(count);
    return true;
}

// Every row starts with its own line break, so the result can be appended to a heading as it is;
// with nothing pending it is empty.
QString TFormUpdate::UpdateSummaryText() const
{
    QString text;
    for (int i = 0; i < deviceMaxCount; ++i)
        if (TClassDevice* device = DeviceAt(i); IsPending(device))
            if (const QString row = RowText(device); !row.isEmpty())
                text += '\n' + row;
    return text;
}

// --- the window ---

int TFormUpdate::ShowUpdateWindow(int tag, bool builtIn)
{
    TimerInternalFwUpdateStart.stop();
    NoteDialogOpen(true);
    setProperty("tag", tag);
    progressShown_ = false;
    closePending_ = false;
    builtInMode_ = builtIn;
    StackOverActiveWindow(this);
    setWindowTitle(GetText(TextId::UpdateTitle));
    listPage_.reset();
    progressPage_.reset();
    const auto onClick = [this](TSkin* page, TSkinButton* button) { OnSkinClick(page, button); };
    listPage_ = CreateSkin(skinDir, kListSkin, this, Image1, onClick, 0, 0, 0, 0);
    progressPage_ = CreateSkin(skinDir, kProgressSkin, this, Image2, onClick, 0, 0, 0, 0);
    int result = kResultCancel;
    // If either skin fails to load, the window is not opened and the result is kResultCancel, but
    // the clean-up below still runs, so NoteDialogOpen(true) gets its matching false.
    if (listPage_ && progressPage_) {
        const QString font = main_ ? main_->FontName() : QString();
        if (!font.isEmpty()) {
            SetSkinFont(listPage_.get(), font, 0, false);
            SetSkinFont(progressPage_.get(), font, 0, false);
        }
        bool anyPending = false;
        for (int i = 0; i < deviceMaxCount; ++i)
            anyPending = anyPending || IsPending(DeviceAt(i));
        // With pending devices the list comes first, except for a built-in call with tag 0, which
        // goes straight to the progress page. With none pending, the progress page comes first in
        // all cases.
        const bool listFirst = !(builtIn && tag == 0) && anyPending;
        localFileMode_ = !listFirst;
        BuildListPage();
        BuildProgressPage();
        if (listFirst)
            ShowListPage();
        else
            ShowProgressPage();
        // Started before exec() but handled by its event loop, so BuiltinRun begins about 100 ms
        // later with the window already open.
        if (builtIn)
            TimerInternalFwUpdateStart.start();
        if (testHook) {
            QPointer<TFormUpdate> self(this);
            // The zero timer defers the hook until exec() is processing events. The hook is tested
            // again at that point because it may have been removed in between.
            QTimer::singleShot(0, this, [self] {
                if (self && testHook)
                    testHook(self);
            });
        }
        result = exec();
        // Stopped before the pages are released, so that neither timer fires later for a window
        // that has closed.
        TimerInternalFwUpdateStart.stop();
        TimerHighLightMsg.stop();
    }
    EditLocalFirmwareName->setVisible(false);
    listPage_.reset();
    progressPage_.reset();
    // What ran here may have changed what is pending.
    CountPendingUpdates();
    NoteDialogOpen(false);
    return result;
}

void TFormUpdate::OnSkinClick(TSkin*, TSkinButton* button)
{
    if (!button)
        return;
    const QString& name = button->name;
    // Row boxes are tried first, then the fixed names; a button with any other name does nothing
    // here.
    if (const int row = RowOfName(name); row >= 0)
        ToggleRow(row);
    else if (name == u"Update")
        UpdateRun();
    else if (name == kBrowse)
        ChooseFileRun();
    else if (name == u"Cancel" || kCloseButtons.contains(name))
        done(kResultCancel);
}

// --- list page ---

void TFormUpdate::BuildListPage()
{
    TSkin* page = listPage_.get();
    PlaceWindow(page, CentringArea(main_), true, kWhite);
    SetButtonTextStyle(page, QStringLiteral("Caption Title"), GetText(TextId::UpdateTitle), TitleStyle());
    const auto styleButton = [page](const QString& name, TextId text) {
        SetButtonTextStyle(page, name, GetText(text), {.align = 0, .looks = StateLooks(10, STYLE_BOLD, kSilver, kWhite, kWhite, kGrey), .disabled = false, .wordWrap = false, .hitFollowsCaption = false});
    };
    styleButton(QStringLiteral("Cancel"), TextId::Cancel);
    styleButton(QStringLiteral("Update"), TextId::UpdateButton);
    styleButton(QStringLiteral("Download"), TextId::Download);
    rows_.fill(-1);
    // All rows start hidden, and the loop below shows just those it fills. With 3 pending devices,
    // rows 0 to 2 appear and the other seven stay at -1.
    for (int row = 0; row < kRowCount; ++row) {
        MakeToggle(page, RowName(row), -1, false); // independent boxes
        SetButtonVisible(page, RowName(row), false);
    }
    int row = 0;
    // Stops at ten rows; further pending devices get no box, though they still count in
    // CountPendingUpdates and appear in the summary.
    for (int i = 0; i < deviceMaxCount && row < kRowCount; ++i) {
        TClassDevice* device = DeviceAt(i);
        if (!IsPending(device))
            continue;
        // Stored as index + 1, so device 0 is kept as 1 and anything not above 0 means an empty
        // row. Readers subtract 1 before calling DeviceAt.
        rows_[size_t(row)] = i + 1;
        const QString name = RowName(row);
        SetButtonTextStyle(page, name, RowText(device), {.align = -1, .looks = UniformLooks(12, 0, kWhite), .disabled = false, .wordWrap = false, .hitFollowsCaption = false});
        SetButtonVisible(page, name, true);
        SetButtonOn(page, name, !device->skipFirmwareUpdate);
        ++row;
    }
    RefreshListButtons();
    RefreshButtons(page, QString(), false);
}

void TFormUpdate::RefreshListButtons()
{
    TSkin* page = listPage_.get();
    bool anySelected = false;
    for (int row = 0; row < kRowCount; ++row) {
        const TClassDevice* device = rows_[size_t(row)] > 0 ? DeviceAt(rows_[size_t(row)] - 1) : nullptr;
        // The mark is checked again because a device can vanish or lose its pending state after
        // the row was built; such a row no longer keeps the Update button enabled.
        anySelected = anySelected || (IsPending(device) && !device->skipFirmwareUpdate);
    }
    SetButtonEnabled(page, QStringLiteral("Update"), anySelected);
    // Downloads from the internet are not offered.
    SetButtonVisible(page, QStringLiteral("Download"), true);
    SetButtonEnabled(page, QStringLiteral("Download"), false);
}

void TFormUpdate::ToggleRow(int row)
{
    if (rows_[size_t(row)] <= 0)
        return;
    // The flag is taken from the box and not flipped by itself, so the two cannot drift apart: box
    // on means skip is false.
    if (TClassDevice* device = DeviceAt(rows_[size_t(row)] - 1))
        device->skipFirmwareUpdate = !IsButtonOn(listPage_.get(), RowName(row));
    RefreshListButtons();
}

void TFormUpdate::ShowListPage()
{
    progressShown_ = false;
    BringImageToFront(listPage_.get());
    Image1->show();
    Image2->hide();
    EditLocalFirmwareName->setVisible(false);
}

TFormUpdate* FormUpdate()
{
    // The pointer from new is not stored here because the constructor puts it in currentForm,
    // which the return below reads.
    if (!currentForm)
        new TFormUpdate(nullptr); // a top-level window living until the program ends
    return currentForm;
}
