#pragma once
// Which device the main window shows: the main skin page with its page tabs,
// header captions and texts, the profile menu, and stepping between devices.
#include "skin/MainSkinLayout.h"

#include <QString>

class QKeyEvent;
class TClassDevice;
class TForm1;
class TSkin;

class TDeviceView {
public:
    explicit TDeviceView(TForm1& form) : form_(form) {}

    // The main skin page over the form's image, with the device pages at its page position.
    bool Build();
    TSkin* MainSkin() const { return layout_.page(); }
    TMainSkinLayout& Layout() { return layout_; }
    TClassDevice* CurrentDevice() const;

    bool SelectDevice(int index, bool force);
    bool SelectNextDevice();
    bool SelectPreviousDevice();
    // The device list as a menu at "Device Select Popup".
    void PopupDeviceSelect();
    // -1 = the current device's requested (or current) page.
    void ShowDevicePage(int index);
    void BuildPageTabs();
    void RefreshDeviceCaptions();
    void RefreshProfileMenu();
    // profile -1 = the device's selected one; device -1 = the current device.
    void SelectProfileOn(int profile, int device);
    // Ctrl+Tab, Ctrl+Shift+Tab and Alt+1..3 press a page tab; true when the key was one of them.
    bool PageSwitchKey(const QKeyEvent& key);

    void ApplyTexts();
    void ApplyFont(const QString& face, int charset);

private:
    QString TabCaption(int tab, bool pageCaption) const;
    bool BuildDevicePages(const QPoint& pagePos);

    TForm1& form_;
    TMainSkinLayout layout_;
};
