#pragma once
// The tray icon with its menu and its two looks, and the main window's pop-up
// menus (language, profile select, device select, key functions), opened at a
// skin element.
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class TClassDevice;
class TSkin;

class TTrayMenus {
public:
    struct Hooks {
        std::function<void()> showWindow; // the Config item and a double click
        std::function<void()> exit;       // the Exit item
        // The keyboard items; each reports back through ShowKeyboardState.
        std::function<void(int profile)> activateProfile; // 0-based
        std::function<void(bool off)> setLightsOff;
        std::function<void(bool on)> setLightsOffWhenLocked;
    };

    // The menus are children of `window`, so that disabling the window's
    // controls disables them too.
    TTrayMenus(QWidget* window, Hooks hooks);

    // Icon.ico and IconUnplug.ico of `folder`; the normal one becomes the application icon.
    void LoadIcons(const QString& folder);
    // Nothing happens on a desktop without a tray.
    void CreateTrayIcon();
    void BuildKeyFunctionMenu();
    // The update item stays hidden until the update window exists.
    void HideUpdateItem();
    // The start step gives the tray its menu, then (once devices are known)
    // enables the update item and the mouse.
    void AttachMenu();
    void Start();

    // Device state (a device is available) or no-device state.
    void SetDeviceState(bool deviceState);
    bool IsConfigEnabled() const { return configEnabled_; }
    // Mouse clicks on the tray icon count only while the interface is enabled.
    void SetMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
    bool HasTrayIcon() const { return trayIcon_ != nullptr; }

    void ConfigClick();
    void DoubleClick();
    void ExitClick();

    void ApplyTexts();
    // The profile items (names, the active one checked) and the two light items.
    void ShowKeyboardState(bool connected, int activeProfile, const QStringList& names, bool lightsOff,
                           bool offWhenLocked);
    // A balloon from the tray icon, when there is one.
    void TellProblem(const QString& message);
    QList<QAction*> ProfileItems() const { return profileItems_; }
    QAction* LightsOffItem() const { return lightsOffItem_; }
    QAction* LightsOffWhenLockedItem() const { return offWhenLockedItem_; }
    // Item captions "Profile n", the selected one in bold.
    // Item j shows titles[j], escaped for the menu; the selected one in bold.
    void RefreshProfileItems(int selected, const QStringList& titles);

    // Opens a menu at an element and calls back with the chosen leaf's tag.
    void PopupWithCallback(QMenu* menu, TSkin* skin, const QString& element, bool beside, TClassDevice* device,
                           const std::function<void(intptr_t tag)>& callback);
    // Opens a menu at an element; the chosen action or null.
    QAction* PopupAtElement(QMenu* menu, TSkin* skin, const QString& element, bool beside);
    // Sizes the top-level items of a menu subtree; true: no skinned menu drawing is installed.
    bool SetMenuHandlers(QMenu* menu, bool measure);
    static QAction* AddMenuItem(QMenu* menu, const QString& caption, intptr_t tag);

    QMenu* TrayMenu() const { return trayMenu_; }
    QAction* CheckUpdateItem() const { return checkUpdateItem_; }
    QMenu* LanguageMenu() const { return languageMenu_; }
    QMenu* ProfileMenu() const { return profileMenu_; }
    QMenu* DeviceMenu() const { return deviceMenu_; }
    void SetDeviceMenu(QMenu* menu) { deviceMenu_ = menu; }
    QMenu* KeyFunctionMenu() const { return keyFunctionMenu_; }

private:
    void CreateMenus();
    void CreateKeyboardItems();
    void ShowIconState(bool deviceState);
    void SetKeyFunctionVisibility(TClassDevice* device);

    QWidget* window_;
    Hooks hooks_;
    QIcon normalIcon_;
    QIcon unplugIcon_;
    QSystemTrayIcon* trayIcon_ = nullptr;
    bool mouseEnabled_ = false;
    bool configEnabled_ = false;
    QMenu* trayMenu_ = nullptr;
    QAction* configItem_ = nullptr;
    QAction* updateSeparator_ = nullptr;
    QAction* checkUpdateItem_ = nullptr;
    QAction* exitItem_ = nullptr;
    QList<QAction*> profileItems_;
    QAction* lightsOffItem_ = nullptr;
    QAction* offWhenLockedItem_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QMenu* profileMenu_ = nullptr;
    QMenu* deviceMenu_ = nullptr;
    QMenu* keyFunctionMenu_ = nullptr;
};
