#pragma once
// What the keyboard's command set needs from the windows: locking the main
// window's controls, refreshing pages and the keyboard picture, the key
// selection of the picture, Windows key repeat and the device-action message.
// The main window and the keyboard pages implement it; without one the
// command set runs headless (tests, start-up before the windows exist).
#include <QString>

class QWidget;

class IKeyboardWindowSide {
public:
    virtual ~IKeyboardWindowSide() = default;

    // Nested disabling of the main window's controls during apply, reset and
    // the end of a preview.
    virtual void LockControls(bool lock) = 0;
    // All three pages from the selected record.
    virtual void RefreshPages() = 0;
    // The controls that show settings the keyboard can change on its own
    // (key mode, backlight page, brightness, game mode).
    virtual void RefreshSettingsControls() = 0;
    // Paints the keyboard picture from the LED snapshot, reading it first when
    // read is set (through TClassDevice5172::ReadLedSnapshot).
    virtual void RefreshPicture(bool read) = 0;
    virtual void ClearKeySelection() = 0;
    // Page-specific work after a page was brought to the front.
    virtual void OnPageShown(int page) = 0;
    // Remembers and sets the profile's repeat delay and speed persistently.
    virtual void ApplyRepeatSettings(int profile) = 0;
    // Puts the remembered repeat delay and speed back.
    virtual void RestoreRepeatSettings() = 0;
    // WM_DEVICE_ACTION to the main window with this wParam.
    virtual void PostDeviceAction(int wParam) = 0;
    virtual bool IsMainWindowVisible() const = 0;
    // The window-side conditions of a snapshot refresh: picture exists, main
    // window shows this keyboard, visible, not minimised, in the foreground,
    // controls unlocked, no pop-up menu or page handler running, mouse up.
    virtual bool CanRefreshPictureNow() const = 0;
    // Builds the three pages and the picture; the bit set of the pages built.
    virtual int BuildPages(const QString& skinFolder, QWidget* form, int left, int top) = 0;
    virtual void ApplyTexts() = 0;
};
