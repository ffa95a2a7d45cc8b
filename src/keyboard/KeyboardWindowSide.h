#pragma once
// What the keyboard's command set needs from the windows: locking the main
// window's controls, refreshing pages and the keyboard picture, the key
// selection of the picture, Windows key repeat and the device-action message.
// The main window and the keyboard pages implement it; without one the
// command set runs headless (tests, start-up before the windows exist).
#include "keyboard/ProfileCheck.h"

#include <QString>
#include <vector>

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
    // Paints the keyboard picture from the LED snapshot: read afresh when read
    // is set (through TClassDevice5172::ReadLedSnapshot) and drawn only where
    // it can be seen; otherwise the snapshot at hand, drawn even while hidden.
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
    // An apply ended with settings the keyboard did not take (they go again
    // with the next apply). Said once, after the apply.
    virtual void TellSettingsNotTaken() = 0;
    // At attach the keyboard holds a reset or another profile instead of the
    // active one, whose file was copied to keptCopy. True: write the
    // profile back to the keyboard; false: keep the keyboard's.
    virtual bool AskProfileOverKeyboard(int profile, const QString& keptCopy) = 0;
    // A profile file offered for import was refused; badField names the
    // first bad field when the refusal is FileRefusal::BadValue.
    virtual void TellProfileRefused(FileRefusal refusal, const QString& badField) = 0;
    // The file would make G keys launch programs or type texts: true to take it.
    virtual bool AskImportActions(const std::vector<GKeyAction>& actions) = 0;
};
