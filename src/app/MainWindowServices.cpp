// Services of the main window to device classes and dialogs: nested
// disabling of the user interface, control pools and placing controls over
// skin elements, the progress sink, pending updates, the profile manager
// exchange and closing the other windows.
#include "app/MainWindow.h"
#include "texts/TextTables.h"
#include "skin/BalloonHint.h"
#include "skin/CenterEdit.h"
#include "skin/SkinImage.h"
#include "skin/SkinKinds.h"
#include "skin/UnitHint.h"
#include "dialogs/FormEdit.h"
#include "keyboard/ProfileFiles.h"
#include "util/ProcessState.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <cstring>

namespace {
constexpr int kRememberedControls = 8192;
constexpr uint32_t kNoColour = 0x80000000;
constexpr int kTextUpdateTool = 253;
constexpr int kTextUpdate = 209;

QColor FromWindowsColour(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Key events of a pooled edit box: the key callback sees each typed
// character; a digit edit swallows everything but digits and control characters.
class EditKeyFilter : public QObject {
public:
    EditKeyFilter(QLineEdit* edit, TForm1::KeyCallback key, bool digitsOnly)
        : QObject(edit), edit_(edit), key_(std::move(key)), digitsOnly_(digitsOnly)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const QChar ch = text.isEmpty() ? QChar() : text.front();
        if (key_ && !ch.isNull())
            key_(edit_, ch);
        return digitsOnly_ && !ch.isNull() && !ch.isDigit() && ch.unicode() >= 0x20;
    }

private:
    QLineEdit* edit_;
    TForm1::KeyCallback key_;
    bool digitsOnly_;
};

// Pooled controls never show a context menu.
void PrepareControl(QWidget* control)
{
    control->setVisible(false);
    control->setContextMenuPolicy(Qt::PreventContextMenu);
    control->setAttribute(Qt::WA_OpaquePaintEvent, false);
}
} // namespace

// --- nested disabling ---

void TForm1::SetUiEnabled(bool enabled)
{
    uiEnabled_ = enabled;
    if (!enabled) {
        if (uiDisableDepth_++ != 0)
            return;
        SetShellHookActive(false, false);
        setCursor(Qt::WaitCursor);
        trayMouseEnabled_ = false;
        rememberedEnabled_.clear();
        const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < controls.size(); ++i) {
            if (i < kRememberedControls)
                rememberedEnabled_.emplace_back(controls[i], controls[i]->isEnabled());
            controls[i]->setEnabled(false);
        }
        return;
    }
    if (uiDisableDepth_ == 0)
        return;
    if (--uiDisableDepth_ != 0)
        return;
    unsetCursor();
    trayMouseEnabled_ = true;
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < controls.size(); ++i)
        if (i >= kRememberedControls)
            controls[i]->setEnabled(true);
    for (auto& [control, wasEnabled] : rememberedEnabled_)
        if (control)
            control->setEnabled(wasEnabled);
    rememberedEnabled_.clear();
    RefreshButtons(MainSkin(), QString(), false);
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->RepaintPages();
    SetShellHookActive(true, false);
}

// --- control pools ---

bool TForm1::CreatePopupMenu(QMenu*& slot, QWidget* owner)
{
    if (slot || popupMenuCount_ >= kPoolLimit)
        return slot != nullptr;
    slot = new QMenu(owner ? owner : this);
    ++popupMenuCount_;
    return true;
}

bool TForm1::CreateEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                        int maxLength)
{
    if (slot || editCount_ >= kPoolLimit)
        return slot != nullptr;
    auto* edit = new QLineEdit(owner ? owner : this);
    PrepareControl(edit);
    edit->setFrame(false);
    edit->setReadOnly(readOnly);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->installEventFilter(new EditKeyFilter(edit, std::move(key), false));
    if (change)
        connect(edit, &QLineEdit::textChanged, edit, [edit, change] { change(edit); });
    slot = edit;
    ++editCount_;
    return true;
}

namespace {
QLineEdit* MakeCenterEdit(QWidget* parent, bool readOnly, int maxLength)
{
    auto* edit = new TCenterEdit(parent);
    PrepareControl(edit);
    edit->setFrame(false);
    edit->setReadOnly(readOnly);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}
} // namespace

bool TForm1::CreateCenterEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                              int maxLength)
{
    if (slot || centerEditCount_ >= kPoolLimit)
        return slot != nullptr;
    QLineEdit* edit = MakeCenterEdit(owner ? owner : this, readOnly, maxLength);
    edit->installEventFilter(new EditKeyFilter(edit, std::move(key), false));
    if (change)
        connect(edit, &QLineEdit::textChanged, edit, [edit, change] { change(edit); });
    slot = edit;
    ++centerEditCount_;
    return true;
}

bool TForm1::CreateDigitEdit(QLineEdit*& slot, bool readOnly, QWidget* owner, EditCallback change, KeyCallback key,
                             int maxLength)
{
    if (slot || centerEditCount_ >= kPoolLimit)
        return slot != nullptr;
    QLineEdit* edit = MakeCenterEdit(owner ? owner : this, readOnly, maxLength);
    edit->installEventFilter(new EditKeyFilter(edit, std::move(key), true));
    if (change)
        connect(edit, &QLineEdit::textChanged, edit, [edit, change] { change(edit); });
    slot = edit;
    ++centerEditCount_;
    return true;
}

bool TForm1::CreateTimer(QTimer*& slot, int interval, QObject* owner, TimerCallback callback, bool enabled)
{
    if (slot || timerCount_ >= kPoolLimit)
        return slot != nullptr;
    auto* timer = new QTimer(owner ? owner : this);
    timer->setInterval(interval);
    if (callback)
        connect(timer, &QTimer::timeout, timer, [timer, callback] { callback(timer); });
    if (enabled)
        timer->start();
    slot = timer;
    ++timerCount_;
    return true;
}

QAction* TForm1::AddMenuItem(QMenu* menu, const QString& caption, intptr_t tag)
{
    if (!menu)
        return nullptr;
    QAction* action = menu->addAction(caption);
    action->setData(QVariant::fromValue<qintptr>(tag));
    return action;
}

// --- placing controls ---

void TForm1::PlaceControl(const QRect& rect, QWidget* control, bool focus, uint32_t textColour, uint32_t backColour)
{
    if (!control)
        return;
    control->setGeometry(rect);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, FromWindowsColour(textColour));
    palette.setColor(QPalette::WindowText, FromWindowsColour(textColour));
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control)) {
        palette.setColor(QPalette::Base, FromWindowsColour(backColour));
        palette.setColor(QPalette::Window, FromWindowsColour(backColour));
    }
    control->setPalette(palette);
    QFont font = control->font();
    font.setStyleStrategy(QFont::PreferAntialias);
    control->setFont(font);
    control->setVisible(true);
    control->raise();
    if (focus)
        control->setFocus();
}

bool TForm1::PlaceControlOnElement(TSkin* skin, const QString& name, QWidget* control, bool focus,
                                   uint32_t textColour, uint32_t backColour)
{
    TSkinButton* element = FindButton(skin, name);
    if (!control)
        return false;
    if (!element) {
        control->setVisible(false);
        return false;
    }
    const QPoint origin = skin->image ? skin->image->pos() : QPoint();
    const TRect& r = element->textRect;
    QRect rect(r.left + origin.x(), r.top + origin.y(), r.width(), r.height());
    const TCaptionLook& look = element->looks[LOOK_NORMAL];
    if (textColour == kNoColour)
        textColour = look.colour;
    if (backColour == kNoColour)
        backColour = element->backColour;
    SetButtonEnabled(skin, name, false);
    QFont font(GetMainFontName());
    font.setPointSize(look.size > 0 ? look.size : 8);
    font.setBold(look.style & STYLE_BOLD);
    font.setItalic(look.style & STYLE_ITALIC);
    font.setUnderline(look.style & STYLE_UNDERLINE);
    font.setStrikeOut(look.style & STYLE_STRIKEOUT);
    control->setFont(font);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const int textHeight = QFontMetrics(font).boundingRect(QStringLiteral("jqglih")).height();
        const int margin = std::max(0, (rect.height() - textHeight) / 2);
        edit->setTextMargins(0, 0, 0, 0);
        rect = QRect(rect.left(), rect.top() + margin, rect.width(), std::max(textHeight, rect.height() - 2 * margin));
    }
    PlaceControl(rect, control, focus, textColour, backColour);
    return true;
}

bool TForm1::PlaceControlOnElementAt(TSkin* skin, const QString& name, QWidget* control, int x, int y, bool focus)
{
    const TSkinButton* element = FindButton(skin, name);
    uint32_t back = kNoColour;
    if (element && skin->workBitmap) {
        const int px = element->main.rect.left + x;
        const int py = element->main.rect.top + y;
        if (px >= 0 && py >= 0 && px < skin->workBitmap->width() && py < skin->workBitmap->height())
            back = skin->workBitmap->colourAt(px, py);
    }
    return PlaceControlOnElement(skin, name, control, focus, kNoColour, back);
}

void TForm1::HideOverlayControls()
{
    for (QWidget* control : findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control))
            control->setVisible(false);
    }
}

// --- progress sink ---

void TForm1::SetProgressSink(TSkin* sink, const QString& stateElement, const QString& progressElement)
{
    sinkPage_ = sink;
    sinkStateElement_ = stateElement;
    sinkProgressElement_ = progressElement;
}

void TForm1::ClearProgressSink() { SetProgressSink(nullptr, QString(), QString()); }

void TForm1::SinkSetRange(int minimum, int maximum, int value)
{
    if (sinkPage_)
        SetProgressRange(sinkPage_, sinkProgressElement_, minimum, maximum, value);
}

void TForm1::SinkSetValue(int value)
{
    if (sinkPage_)
        SetProgressValue(sinkPage_, sinkProgressElement_, value);
}

void TForm1::SinkComplete()
{
    if (const TSkinButton* bar = FindButton(sinkPage_, sinkProgressElement_))
        SetProgressValue(sinkPage_, sinkProgressElement_, bar->progressMax);
}

void TForm1::SinkShowText(int textIndex)
{
    if (sinkPage_)
        SetButtonText(sinkPage_, sinkStateElement_, GetText(textIndex));
}

// --- updates ---

void TForm1::SetPendingUpdateCount(int count)
{
    pendingUpdateCount_ = count;
    if (TSkin* page = MainSkin()) {
        const QString name = QStringLiteral("Update Tool");
        if (count <= 0) {
            SetButtonImages(page, name, skinDir, QStringLiteral("Main_UpdateToolButton_normal.bmp"),
                            QStringLiteral("Main_UpdateToolButton_over.bmp"),
                            QStringLiteral("Main_UpdateToolButton_down.bmp"), QString(), false);
            SetButtonText(page, name, QString());
        } else {
            SetButtonImages(page, name, skinDir, QStringLiteral("Main_UpdateToolButton-1_normal.bmp"),
                            QStringLiteral("Main_UpdateToolButton-1_over.bmp"),
                            QStringLiteral("Main_UpdateToolButton-1_down.bmp"), QString(), false);
            SetButtonText(page, name, QString::number(count));
            SetButtonEnabled(page, name, true);
        }
    }
    RefreshUpdateControls();
}

void TForm1::RefreshUpdateControls()
{
    TSkin* page = MainSkin();
    if (!page)
        return;
    TClassDevice* device = GetCurrentDevice();
    const bool connected = device && device->IsConnected();
    // The update window's summary joins the hint once that window exists.
    SetButtonHint(page, QStringLiteral("Update Tool"), GetText(kTextUpdateTool), true, false);
    SetButtonText(page, QStringLiteral("Update Button"), GetText(kTextUpdate));
    SetButtonEnabled(page, QStringLiteral("Update Tool"), pendingUpdateCount_ > 0 || connected);
    SetButtonEnabled(page, QStringLiteral("Update Button"), device && device->firmwareUpdatePending && connected);
}

// --- firmware update ---

QString TForm1::ChooseFirmwareFile(TClassDevice* device)
{
    const QString filter = QStringLiteral("%1 (%2%3)").arg(device->FirmwareFileTypeName(), device->FirmwareFileMask(),
                                                          QStringLiteral(".HEX"));
    return RunFileDialog(false, configDir, filter, QStringLiteral("HEX"));
}

int TForm1::RunFirmwareUpdate(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                              bool useOffered, const QString& progressElement, const QString& stateElement)
{
    if (!device)
        return -1;
    if (pathEdit)
        pathEdit->setEnabled(false);
    const QString file = useOffered ? device->firmwareFileName : ChooseFirmwareFile(device);
    return RunFirmwareUpdateFile(device, pathEdit, sink, confirmOffered, useOffered, file, progressElement,
                                 stateElement);
}

int TForm1::RunFirmwareUpdateFile(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool /*confirmOffered*/,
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
        ShowMessageBox(kMessageHintSkin, GetText(220), device->GetDisplayName(), QString());
    }
    if (pathEdit) {
        pathEdit->setEnabled(true);
        pathEdit->setFocus();
    }
    return result;
}

// --- profile manager exchange ---

int TForm1::RunProfileManager(int mode, int /*placement*/)
{
    TClassDevice* device = GetCurrentDevice();
    if (!device)
        return -1;
    if (mode < 1) {
        std::memset(&profileExchange_, 0, sizeof profileExchange_);
        profileExchange_.selected = device->selectedProfile;
        for (int j = 0; j < kExchangeProfiles; ++j) {
            exchangePaths_[j] = nullptr;
            exchangeNames_[j] = device->GetProfileName(j, exchangePaths_[j]);
            if (exchangeNames_[j])
                std::memcpy(profileExchange_.names[j], exchangeNames_[j], sizeof profileExchange_.names[j]);
            if (exchangePaths_[j])
                std::memcpy(profileExchange_.paths[j], exchangePaths_[j], sizeof profileExchange_.paths[j]);
        }
    }
    if (mode == 0 && FormEdit()->RunProfileManagerDialog(kProfileManagerSkin, &profileExchange_, QRect()) != 1)
        return -1;
    for (int j = 0; j < kExchangeProfiles; ++j) {
        if (exchangeNames_[j])
            std::memcpy(const_cast<char16_t*>(exchangeNames_[j]), profileExchange_.names[j],
                        sizeof profileExchange_.names[j]);
        if (exchangePaths_[j])
            std::memcpy(const_cast<char16_t*>(exchangePaths_[j]), profileExchange_.paths[j],
                        sizeof profileExchange_.paths[j]);
    }
    // The watcher sees the new programs at once, not only after the next save.
    SyncProgramPaths();
    RefreshProfileMenu();
    SelectProfileOn(profileExchange_.selected, currentDevice);
    return profileExchange_.selected;
}

// --- windows ---

void TForm1::CloseWindows(bool mainToo)
{
    if (mainToo) {
        close();
        return;
    }
    // The macro manager and update windows join here once they exist.
    if (TFormHint* box = MessageBoxForm(); box && box->isVisible())
        box->reject();
    if (TFormEdit* editor = FormEdit(); editor && editor->isVisible())
        editor->reject();
}

QString TForm1::GetSkinDir() const { return skinDir; }
TBalloonHint& TForm1::GetBalloonHint() const { return SkinBalloonHint(); }
QString TForm1::GetConfigDir() const { return configDir; }
bool TForm1::IsDemoMode() const { return demoMode; }
