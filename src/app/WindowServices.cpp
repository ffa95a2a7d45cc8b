/*
 * Answers requests by forwarding them to collaborators that the form hands out at the moment of
 * the call, so the current device, profile or page is not cached here. A few methods do more: they
 * combine several window conditions, have edit controls created on request and keep the pointers,
 * or select a profile before an exchange call that is given no profile number.
 */
#include "app/WindowServices.h"
#include "app/DeviceActions.h"
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "device/ClassDevice.h"
#include "skin/SkinMenu.h"
#include "util/ProcessState.h"

#include <QGuiApplication>
#include <QLineEdit>

QRect TWindowServices::WindowRect() const { return form_.frameGeometry(); }
bool TWindowServices::IsWindowVisible() const { return form_.isVisible(); }
QString TWindowServices::FontName() const { return form_.font().family(); }
TClassDevice* TWindowServices::CurrentDevice() const { return form_.View().CurrentDevice(); }

// Every condition must hold: a hidden, minimised or inactive window, a locked UI, an open popup
// menu, a running skin handler or a held left mouse button makes the result false even for the
// current device. Pointers are compared, so a null `device` passes the first test while no device
// is current.
bool TWindowServices::IsShowing(const TClassDevice* device) const
{
    return CurrentDevice() == device && form_.isVisible() && !form_.isMinimized() && form_.isActiveWindow()
           && form_.UiLock().IsEnabled() && !IsPopupMenuShowing() && !IsSkinHandlerRunning()
           && !(QGuiApplication::mouseButtons() & Qt::LeftButton);
}

void TWindowServices::SetUiEnabled(bool enabled) { form_.SetUiEnabled(enabled); }
void TWindowServices::PostDeviceAction(int wParam) { form_.DeviceActions().Post(wParam); }
void TWindowServices::KeepAliveTick() { form_.KeepAlive().Tick(-1); }
void TWindowServices::SetProfileSwitching(bool active) { form_.Switching().SetActive(active, false); }

bool TWindowServices::PlaceOnElement(TSkin* page, const QString& element, QWidget* control, bool focus,
                                     uint32_t textColour, uint32_t backColour)
{
    return form_.Pools().PlaceControlOnElement(page, element, control, focus, textColour, backColour);
}

void TWindowServices::HideOverlayControls() { form_.Pools().HideOverlayControls(); }

QWidget* TWindowServices::RepeatTestEdit()
{
    form_.Pools().CreateEdit(repeatTestEdit_, false, &form_, {}, {}, 0);
    return repeatTestEdit_;
}

QLineEdit* TWindowServices::ColourEdit(int channel)
{
    // Valid channels are 0 to 2, so -1 and 3 both give nullptr. The sign is tested before the cast
    // to size_t, which would turn -1 into a huge index.
    if (channel < 0 || channel >= int(colourEdits_.size()))
        return nullptr;
    form_.Pools().CreateDigitEdit(colourEdits_[size_t(channel)], false, &form_, {}, {}, 3);
    return colourEdits_[size_t(channel)];
}

QAction* TWindowServices::PopupAtElement(QMenu* menu, TSkin* page, const QString& element)
{
    return form_.Tray().PopupAtElement(menu, page, element, false);
}

void TWindowServices::PopupKeyFunctionMenu(TSkin* page, const QString& element,
                                           const std::function<void(intptr_t)>& chosen)
{
    form_.Tray().PopupWithCallback(form_.Tray().KeyFunctionMenu(), page, element, false, CurrentDevice(), chosen);
}

void TWindowServices::SelectProfile(int profile) { form_.View().SelectProfileOn(profile, -1); }

int TWindowServices::RunProfileExchange(int mode) { return form_.Exchange().RunProfileManager(mode); }

bool TWindowServices::ImportProfile(int profile)
{
    // ImportClicked takes no profile number, so the selection has to be made first. The profile
    // stays selected afterwards, whatever the import returns.
    SelectProfile(profile);
    return form_.Exchange().ImportClicked();
}

bool TWindowServices::ExportProfile(int profile)
{
    SelectProfile(profile);
    form_.Exchange().ExportClicked();
    return true;
}

int TWindowServices::RunFirmwareUpdate(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                                       bool useOffered, const QString& progressElement, const QString& stateElement)
{
    return form_.Updates().Run(device, pathEdit, sink, confirmOffered, useOffered, progressElement, stateElement);
}

// The state element comes before the progress element here, the reverse of RunFirmwareUpdate. Both
// are QStrings, so swapped arguments still compile.
void TWindowServices::SetProgressSink(TSkin* sink, const QString& stateElement, const QString& progressElement)
{
    form_.Updates().SetProgressSink(sink, stateElement, progressElement);
}

void TWindowServices::ClearProgressSink() { form_.Updates().ClearProgressSink(); }

void TWindowServices::SetPendingUpdateCount(int count)
{
    form_.Updates().SetPendingUpdateCount(count, form_.MainSkin(), CurrentDevice());
}
