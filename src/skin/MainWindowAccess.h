#pragma once
// What a window, a page or a collaborator may ask of the main window: the
// main window hands this to each of them when it makes them. It sits in the
// lowest window layer, so that the message box, the dialogs, the update window
// and the pages all see it, and names the types it passes by declaration only.
// A window made without one (a test, a tool) is centred on the screen and
// asks nothing.
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QWidget;
class TClassDevice;
class TSkin;

class IMainWindow {
public:
    // --- where it is ---
    virtual QRect WindowRect() const = 0;
    virtual bool IsWindowVisible() const = 0;
    virtual QString FontName() const = 0;

    // --- what it shows ---
    virtual TClassDevice* CurrentDevice() const = 0;
    // It shows `device` now: visible, not minimised, active, and not busy with
    // a menu, a skin handler or a held mouse button.
    virtual bool IsShowing(const TClassDevice* device) const = 0;

    // --- its state ---
    // Nested: every disable needs its enable.
    virtual void SetUiEnabled(bool enabled) = 0;
    // Posts a device action (device index << 8 | action) to be run once the event loop is free.
    virtual void PostDeviceAction(int wParam) = 0;
    // Every device's keep-alive report, and the timer restarted.
    virtual void KeepAliveTick() = 0;
    // Pauses (false) and resumes automatic profile switching.
    virtual void SetProfileSwitching(bool active) = 0;

    // --- controls laid over page elements ---
    // Colours are 0x00BBGGRR; kElementColours takes the element's own.
    static constexpr uint32_t kElementColours = 0x80000000;
    virtual bool PlaceOnElement(TSkin* page, const QString& element, QWidget* control, bool focus,
                                uint32_t textColour, uint32_t backColour) = 0;
    virtual void HideOverlayControls() = 0;
    // The shared edit box for trying out the key repeat (made on first use).
    virtual QWidget* RepeatTestEdit() = 0;
    // The number edit for red (0), green (1) or blue (2) of the backlight
    // pages' colour preview (made on first use); null for another channel.
    virtual QLineEdit* ColourEdit(int channel) = 0;

    // --- menus, skinned and opened at a page element ---
    // The chosen action or null.
    virtual QAction* PopupAtElement(QMenu* menu, TSkin* page, const QString& element) = 0;
    // The key function menu; `chosen` gets the chosen item's tag (a KeyFunctionItem pointer).
    virtual void PopupKeyFunctionMenu(TSkin* page, const QString& element,
                                      const std::function<void(intptr_t)>& chosen) = 0;

    // --- the current device's profiles ---
    // Selects `profile` (-1: the device's selected one) and refreshes the profile menu.
    virtual void SelectProfile(int profile) = 0;
    // The profile exchange block: 1 applies it to the device, -1 refills it.
    virtual int RunProfileExchange(int mode) = 0;
    // Import into / export from a profile through a file dialog.
    virtual bool ImportProfile(int profile) = 0;
    virtual bool ExportProfile(int profile) = 0;

    // --- firmware updates ---
    // -1 nothing chosen, 0 the update ran, 1 file error or declined.
    virtual int RunFirmwareUpdate(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered,
                                  bool useOffered, const QString& progressElement, const QString& stateElement) = 0;
    virtual void SetProgressSink(TSkin* sink, const QString& stateElement, const QString& progressElement) = 0;
    virtual void ClearProgressSink() = 0;
    virtual void SetPendingUpdateCount(int count) = 0;

protected:
    ~IMainWindow() = default;
};

// The area a window is centred in: the main window's, or the primary screen's without one.
QRect CentringArea(const IMainWindow* main);
