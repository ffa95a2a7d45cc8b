// The tray icon with its menu and states, the main window's pop-up menus and
// the key-function menu built from its data.
#include "app/MainWindow.h"
#include "texts/Language.h"
#include "keyboard/KeyFunctionMenu.h"
#include "skin/SkinImage.h"
#include "skin/SkinMenu.h"
#include "util/ProcessState.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {
const QString kTrayHint = QStringLiteral("Talvenor Gaming Software");

// Fills a menu from the item tree, calling itself for each submenu. The actions keep the addresses
// of the items, so the vector must stay in place for as long as the menu lives.
void AddKeyFunctionItems(QMenu* menu, const std::vector<KeyFunctionItem>& items)
{
    for (const KeyFunctionItem& item : items) {
        QAction* action = nullptr;
        if (item.IsSubMenu()) {
            auto* sub = new TSkinMenu(menu);
            AddKeyFunctionItems(sub, item.children);
            action = menu->addMenu(sub);
        } else {
            action = menu->addAction(item.name);
            // Only entries without a submenu get the address as data; PopupMenuWithCallback passes
            // this value to its callback when the entry is chosen.
            action->setData(QVariant::fromValue<qintptr>(reinterpret_cast<qintptr>(&item)));
        }
        action->setObjectName(item.name);
        action->setProperty("captionText", item.captionText);
        // Submenu entries get this property too, so that SetVisibilityFor can find the item behind
        // every action made here.
        action->setProperty("keyFunctionItem", QVariant::fromValue<qintptr>(reinterpret_cast<qintptr>(&item)));
        action->setVisible(item.initiallyVisible);
    }
}

// Applies the capabilities through all levels of the menu. Items marked Fixed keep the visibility
// they were created with, and an action without an item address is left alone.
void SetVisibilityFor(QMenu* menu, const DeviceMenuCapabilities& caps)
{
    for (QAction* action : menu->actions()) {
        const auto* item = reinterpret_cast<const KeyFunctionItem*>(action->property("keyFunctionItem").value<qintptr>());
        if (item && item->visibility != MenuVisibility::Fixed)
            action->setVisible(item->IsVisibleFor(caps));
        // Submenus are visited even when their own entry has just been hidden, so their contents
        // are right if it is shown again.
        if (action->menu())
            SetVisibilityFor(action->menu(), caps);
    }
}
} // namespace

// --- creation ---

void TForm1::CreateMenus()
{
    // The entries are created without text. Config and CheckUpdate start disabled; Config is
    // enabled by UpdateTrayState once a device is present.
    TntPopupMenuTrayIcon = new TSkinMenu(this);
    Config = TntPopupMenuTrayIcon->addAction(QString());
    TntPopupMenuTrayIcon->setDefaultAction(Config);
    N2 = TntPopupMenuTrayIcon->addSeparator();
    CheckUpdate = TntPopupMenuTrayIcon->addAction(QString());
    N1 = TntPopupMenuTrayIcon->addSeparator();
    Exit = TntPopupMenuTrayIcon->addAction(QString());
    CheckUpdate->setEnabled(false);
    Config->setEnabled(false);
    connect(Config, &QAction::triggered, this, &TForm1::TrayConfigClick);
    connect(Exit, &QAction::triggered, this, &TForm1::TrayExitClick);
    // CheckUpdate recounts pending updates once the update window exists.

    TntPopupMenuLanguage = new TSkinMenu(this);
    // Each language entry carries its tag, so the choice is known by number and not by caption.
    for (const LanguageMenuItem& item : BuildLanguageMenu())
        AddMenuItem(TntPopupMenuLanguage, item.caption, item.tag);
    TntPopupMenuProfileSelect = new TSkinMenu(this);
}

void TForm1::CreateTrayIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // no tray on this desktop: a second start still shows the window
    trayIcon_ = new QSystemTrayIcon(this);
    trayIcon_->setToolTip(kTrayHint);
    // No device has been found at this point, so the unplugged icon is preferred; the normal one
    // stands in when it could not be loaded.
    if (!unplugIcon_.isNull())
        trayIcon_->setIcon(unplugIcon_);
    else if (!normalIcon_.isNull())
        trayIcon_->setIcon(normalIcon_);
    // Only a double click is acted on; other kinds of activation are ignored.
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            TrayDoubleClick();
    });
    trayIcon_->setVisible(true);
}

void TForm1::BuildKeyFunctionMenu()
{
    keyFunctionMenu_ = new TSkinMenu(this);
    AddKeyFunctionItems(keyFunctionMenu_, KeyFunctionMenu());
}

// --- states ---

void TForm1::UpdateTrayState(int state)
{
    // A negative state asks the devices, 0 means none and a positive value means present. For
    // example, 1 enables Config and shows the icon, while 0 disables it and hides the window.
    const bool deviceState = state < 0 ? AnyAvailable(true) : state > 0;
    // Kept apart from the menu entry because TrayDoubleClick opens the window without going
    // through that entry.
    configEnabled_ = deviceState;
    if (Config)
        Config->setEnabled(deviceState);
    if (deviceState) {
        if (trayIcon_)
            trayIcon_->setVisible(true);
    } else {
        hide();
    }
    ShowTrayIconState(deviceState);
}

// Picks the unplugged icon only when there is no device and that icon was loaded; in all other
// cases the normal one is used. Without a normal icon nothing changes, even if the unplugged one
// exists.
void TForm1::ShowTrayIconState(bool deviceState)
{
    if (!trayIcon_ || normalIcon_.isNull())
        return;
    const QIcon& icon = !deviceState && !unplugIcon_.isNull() ? unplugIcon_ : normalIcon_;
    trayIcon_->setIcon(icon);
    // An icon that is hidden is brought back only after construction, so a state set during the
    // start does not show it early.
    if (!trayIcon_->isVisible() && appConstructed)
        trayIcon_->setVisible(true);
}

// --- tray handlers ---

void TForm1::TrayConfigClick() { ShowMainWindow(true, false); }

// The disabled Config entry does not stop a double click, so both flags are tested here: the mouse
// lock and the presence of a device.
void TForm1::TrayDoubleClick()
{
    if (trayMouseEnabled_ && configEnabled_)
        ShowMainWindow(true, false);
}

void TForm1::TrayExitClick()
{
    // Must be set before close(), or closeEvent would hide the window instead of ending the
    // program.
    tag = 1;
    close();
}

// --- pop-up menus ---

// Every menu is drawn by the skinned menu look, which measures its own items.
bool TForm1::SetMenuHandlers(QMenu* menu, bool /*measure*/)
{
    // The false result is the same for every menu and does not signal a failure.
    ApplySkinMenuLook(menu);
    return false;
}

// Works out the capabilities afresh from the current device. Without a device they keep their
// default values, and the menu is still updated.
void TForm1::SetKeyFunctionVisibility()
{
    TClassDevice* device = GetCurrentDevice();
    DeviceMenuCapabilities caps;
    if (device) {
        caps.mouse = device->SupportsMouseFunctions();
        caps.dpi = device->SupportsDpiFunctions();
        caps.reportRate = device->SupportsReportRateFunctions();
        caps.shift = device->SupportsShiftFunction();
    }
    SetVisibilityFor(keyFunctionMenu_, caps);
}

void TForm1::PopupMenuWithCallback(QMenu* menu, TSkin* skin, const QString& element, bool beside,
                                   const std::function<void(intptr_t)>& callback)
{
    if (!menu)
        return;
    // The showing flag is raised before the menu opens and lowered before the callback runs, so
    // code started by the callback no longer sees a menu as open.
    SetPopupMenuShowing(true);
    // Only the key-function menu depends on the device, so its visibility is brought up to date
    // each time just before it opens.
    if (menu == keyFunctionMenu_)
        SetKeyFunctionVisibility();
    QAction* chosen = PopupMenuAtElement(menu, skin, element, beside);
    SetPopupMenuShowing(false);
    // Closing the menu without a choice gives null, and then there is no callback. An entry chosen
    // without data reports 0.
    if (chosen && !chosen->menu() && callback)
        callback(intptr_t(chosen->data().value<qintptr>()));
}

QAction* TForm1::PopupMenuAtElement(QMenu* menu, TSkin* skin, const QString& element, bool beside)
{
    return PopupSkinMenuAtElement(menu, skin, element, beside);
}
