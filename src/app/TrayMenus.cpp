/*
 * Builds the tray icon, its menu and the pop-up menus, and keeps their captions, check marks and
 * enabled states in step with device and language. The constructor creates the tray menu with
 * empty captions, which ApplyTexts and ShowKeyboardState fill later. Choices in the tray menu
 * leave through the hooks; a choice in a pop-up reaches the caller's callback as the tag stored in
 * the chosen action. LoadIcons comes before CreateTrayIcon, so that the tray icon has a picture
 * from the start.
 */
#include "app/TrayMenus.h"
#include "device/ClassDevice.h"
#include "image/IconFile.h"
#include "keyboard/KeyFunctionMenu.h"
#include "skin/Skin.h"
#include "skin/SkinImage.h"
#include "skin/SkinMenu.h"
#include "texts/DesktopTexts.h"
#include "texts/Language.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <QActionGroup>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
constexpr int kTrayProfileCount = 5;
const QString kTrayHint = QStringLiteral("Talvenor Gaming Software");

// A caption shown as typed: "&" is no accelerator, a lone "-" no separator.
QString EscapeMenuText(const QString& text)
{
    if (text == QLatin1String("-"))
        return QStringLiteral("-&");
    // Qt shows a doubled ampersand as one: "R&D" becomes "R&&D" and appears as "R&D".
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    return escaped;
}

// Mirrors the item tree as nested menus. The actions keep the addresses of the items, so the
// vector and its children must stay in place and unchanged for as long as the menu is used.
void AddKeyFunctionItems(QMenu* menu, const std::vector<KeyFunctionItem>& items)
{
    for (const KeyFunctionItem& item : items) {
        QAction* action = nullptr;
        if (item.IsSubMenu()) {
            // A submenu's action gets no caption here; ApplyCaptionTexts supplies it from the
            // captionText property. It also gets no data, since only leaves can be chosen.
            auto* sub = new TSkinMenu(menu);
            AddKeyFunctionItems(sub, item.children);
            action = menu->addMenu(sub);
        } else {
            action = menu->addAction(item.name);
            action->setData(QVariant::fromValue<qintptr>(reinterpret_cast<qintptr>(&item)));
        }
        action->setObjectName(item.name);
        action->setProperty("captionText", int(item.captionText));
        action->setProperty("keyFunctionItem", QVariant::fromValue<qintptr>(reinterpret_cast<qintptr>(&item)));
        action->setVisible(item.initiallyVisible);
    }
}

// Walks the whole tree again for each device. Items marked Fixed keep the visibility they were
// created with, but their submenus are still visited.
void SetVisibilityFor(QMenu* menu, const DeviceMenuCapabilities& caps)
{
    for (QAction* action : menu->actions()) {
        // An action without this property yields 0 and so a null item, and its visibility is left
        // alone.
        const auto* item = reinterpret_cast<const KeyFunctionItem*>(action->property("keyFunctionItem").value<qintptr>());
        if (item && item->visibility != MenuVisibility::Fixed)
            action->setVisible(item->IsVisibleFor(caps));
        if (action->menu())
            SetVisibilityFor(action->menu(), caps);
    }
}

void ApplyCaptionTexts(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        // A missing property reads as 0, so only actions with a positive text number are renamed;
        // the others keep the caption they were created with.
        const int text = action->property("captionText").toInt();
        if (text > 0)
            action->setText(EscapeMenuText(GetText(TextId(text))));
        if (action->menu())
            ApplyCaptionTexts(action->menu());
    }
}
} // namespace

TTrayMenus::TTrayMenus(QWidget* window, Hooks hooks)
    : window_(window), hooks_(std::move(hooks))
{
    CreateMenus();
}

// --- creation ---

void TTrayMenus::CreateMenus()
{
    trayMenu_ = new TSkinMenu(window_);
    configItem_ = trayMenu_->addAction(QString());
    trayMenu_->setDefaultAction(configItem_);
    CreateKeyboardItems();
    updateSeparator_ = trayMenu_->addSeparator();
    checkUpdateItem_ = trayMenu_->addAction(QString());
    trayMenu_->addSeparator();
    exitItem_ = trayMenu_->addAction(QString());
    // Start enables the update item and SetDeviceState the configuration item; until then a click
    // on either does nothing.
    checkUpdateItem_->setEnabled(false);
    configItem_->setEnabled(false);
    // The menu is the context object of the connections, so they end when it is destroyed.
    QObject::connect(configItem_, &QAction::triggered, trayMenu_, [this] { ConfigClick(); });
    QObject::connect(exitItem_, &QAction::triggered, trayMenu_, [this] { ExitClick(); });
    // The update item recounts pending updates once the update window exists.

    languageMenu_ = new TSkinMenu(window_);
    for (const LanguageMenuItem& item : BuildLanguageMenu())
        AddMenuItem(languageMenu_, item.caption, item.tag);
    profileMenu_ = new TSkinMenu(window_);
}

void TTrayMenus::CreateKeyboardItems()
{
    trayMenu_->addSeparator();
    // An action group is exclusive by default, so a click moves the check mark at once;
    // ShowKeyboardState then sets it to the profile that is really active.
    auto* group = new QActionGroup(trayMenu_);
    for (int j = 0; j < kTrayProfileCount; ++j) {
        QAction* item = trayMenu_->addAction(QString());
        item->setCheckable(true);
        item->setEnabled(false);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, trayMenu_, [this, j] {
            if (hooks_.activateProfile)
                hooks_.activateProfile(j);
        });
        profileItems_ << item;
    }
    trayMenu_->addSeparator();
    lightsOffItem_ = trayMenu_->addAction(QString());
    lightsOffItem_->setCheckable(true);
    lightsOffItem_->setEnabled(false);
    QObject::connect(lightsOffItem_, &QAction::triggered, trayMenu_, [this](bool checked) {
        if (hooks_.setLightsOff)
            hooks_.setLightsOff(checked);
    });
    // Unlike the items above, this one stays usable without a keyboard: ShowKeyboardState changes
    // its check mark but not its enabled state.
    offWhenLockedItem_ = trayMenu_->addAction(QString());
    offWhenLockedItem_->setCheckable(true);
    QObject::connect(offWhenLockedItem_, &QAction::triggered, trayMenu_, [this](bool checked) {
        if (hooks_.setLightsOffWhenLocked)
            hooks_.setLightsOffWhenLocked(checked);
    });
}

void TTrayMenus::ShowKeyboardState(bool connected, int activeProfile, const QStringList& names, bool lightsOff,
                                   bool offWhenLocked)
{
    // Setting a check mark from code does not emit triggered, so showing the state never calls the
    // hooks back. A list with fewer names than items leaves the remaining captions empty.
    for (int j = 0; j < profileItems_.size(); ++j) {
        profileItems_[j]->setText(EscapeMenuText(names.value(j)));
        profileItems_[j]->setChecked(j == activeProfile);
        profileItems_[j]->setEnabled(connected);
    }
    lightsOffItem_->setChecked(lightsOff);
    lightsOffItem_->setEnabled(connected);
    offWhenLockedItem_->setChecked(offWhenLocked);
}

void TTrayMenus::TellProblem(const QString& message)
{
    if (trayIcon_)
        trayIcon_->showMessage(kTrayHint, message, QSystemTrayIcon::Warning);
}

void TTrayMenus::LoadIcons(const QString& folder)
{
    const QString iconPath = folder + "Icon.ico";
    const QString unplugPath = folder + "IconUnplug.ico";
    // A file that gives no icon leaves the earlier icon in place.
    if (const QIcon icon = LoadIconFile(iconPath); !icon.isNull())
        normalIcon_ = icon;
    if (const QIcon icon = LoadIconFile(unplugPath); !icon.isNull())
        unplugIcon_ = icon;
    if (!normalIcon_.isNull())
        QGuiApplication::setWindowIcon(normalIcon_);
}

void TTrayMenus::CreateTrayIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // no tray on this desktop: a second start still shows the window
    trayIcon_ = new QSystemTrayIcon(window_);
    trayIcon_->setToolTip(kTrayHint);
    // No device has been reported yet, so the unplugged look comes first and the normal one only
    // stands in for it.
    if (!unplugIcon_.isNull())
        trayIcon_->setIcon(unplugIcon_);
    else if (!normalIcon_.isNull())
        trayIcon_->setIcon(normalIcon_);
    QObject::connect(trayIcon_, &QSystemTrayIcon::activated, trayIcon_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::DoubleClick)
                             DoubleClick();
                     });
    trayIcon_->setVisible(true);
}

void TTrayMenus::BuildKeyFunctionMenu()
{
    keyFunctionMenu_ = new TSkinMenu(window_);
    // The leading colons select the free function that returns the item tree; without them the
    // name would mean this class's getter of the menu being built.
    AddKeyFunctionItems(keyFunctionMenu_, ::KeyFunctionMenu());
}

void TTrayMenus::HideUpdateItem()
{
    updateSeparator_->setVisible(false);
    checkUpdateItem_->setVisible(false);
}

void TTrayMenus::AttachMenu()
{
    if (trayIcon_)
        trayIcon_->setContextMenu(trayMenu_);
}

void TTrayMenus::Start()
{
    checkUpdateItem_->setEnabled(true);
    mouseEnabled_ = true;
}

// --- states ---

void TTrayMenus::SetDeviceState(bool deviceState)
{
    configEnabled_ = deviceState;
    configItem_->setEnabled(deviceState);
    // An available device brings the icon back even during start-up; in ShowIconState a hidden
    // icon must wait for appConstructed.
    if (deviceState && trayIcon_)
        trayIcon_->setVisible(true);
    ShowIconState(deviceState);
}

void TTrayMenus::ShowIconState(bool deviceState)
{
    // Without a normal icon there is nothing to switch between, and the tray icon keeps the
    // picture it was created with.
    if (!trayIcon_ || normalIcon_.isNull())
        return;
    // When the unplugged icon could not be loaded, the normal one serves both states.
    const QIcon& icon = !deviceState && !unplugIcon_.isNull() ? unplugIcon_ : normalIcon_;
    trayIcon_->setIcon(icon);
    if (!trayIcon_->isVisible() && appConstructed)
        trayIcon_->setVisible(true);
}

// --- tray handlers ---

void TTrayMenus::ConfigClick() { hooks_.showWindow(); }

void TTrayMenus::DoubleClick()
{
    // Both flags start false: Start or SetMouseEnabled raises the first, SetDeviceState the
    // second. A double click before that is ignored.
    if (mouseEnabled_ && configEnabled_)
        hooks_.showWindow();
}

void TTrayMenus::ExitClick() { hooks_.exit(); }

// --- texts ---

void TTrayMenus::ApplyTexts()
{
    configItem_->setText(GetText(TextId::Configuration));
    checkUpdateItem_->setText(GetText(TextId::CheckForUpdates));
    exitItem_->setText(GetText(TextId::Exit));
    lightsOffItem_->setText(GetDesktopText(DesktopText::TrayLightsOff));
    offWhenLockedItem_->setText(GetDesktopText(DesktopText::TrayLightsOffWhenLocked));
    // This menu is built separately and may not exist yet. If it is built after this call, its
    // captions need another ApplyTexts.
    if (keyFunctionMenu_)
        ApplyCaptionTexts(keyFunctionMenu_);
}

void TTrayMenus::RefreshProfileItems(int selected, const QStringList& titles)
{
    // The actions in the menu set the count: with three actions and two titles the third caption
    // becomes empty, and surplus titles are ignored.
    const QList<QAction*> items = profileMenu_->actions();
    for (int j = 0; j < items.size(); ++j) {
        items[j]->setText(EscapeMenuText(j < titles.size() ? titles[j] : QString()));
        QFont font = items[j]->font();
        font.setBold(j == selected);
        items[j]->setFont(font);
    }
}

// --- pop-up menus ---

QAction* TTrayMenus::AddMenuItem(QMenu* menu, const QString& caption, intptr_t tag)
{
    if (!menu)
        return nullptr;
    QAction* action = menu->addAction(caption);
    // The tag is stored as qintptr and must be read back as the same type, as PopupWithCallback
    // does.
    action->setData(QVariant::fromValue<qintptr>(tag));
    return action;
}

// Every menu is drawn by the skinned menu look, which measures its own items.
bool TTrayMenus::SetMenuHandlers(QMenu* menu, bool /*measure*/)
{
    ApplySkinMenuLook(menu);
    return false;
}

void TTrayMenus::SetKeyFunctionVisibility(TClassDevice* device)
{
    // Without a device the default capabilities decide what is shown.
    DeviceMenuCapabilities caps;
    if (device) {
        caps.mouse = device->SupportsMouseFunctions();
        caps.dpi = device->SupportsDpiFunctions();
        caps.reportRate = device->SupportsReportRateFunctions();
        caps.shift = device->SupportsShiftFunction();
    }
    SetVisibilityFor(keyFunctionMenu_, caps);
}

void TTrayMenus::PopupWithCallback(QMenu* menu, TSkin* skin, const QString& element, bool beside,
                                   TClassDevice* device, const std::function<void(intptr_t)>& callback)
{
    if (!menu)
        return;
    // The flag must cover the whole time the menu is open, and it is lowered before the callback
    // runs, so the callback does not count as part of the pop-up.
    SetPopupMenuShowing(true);
    // Only the key function menu depends on the device, so its items are adjusted just before it
    // opens.
    if (menu == keyFunctionMenu_)
        SetKeyFunctionVisibility(device);
    QAction* chosen = PopupAtElement(menu, skin, element, beside);
    SetPopupMenuShowing(false);
    // A menu closed without a choice gives null, and an action that opens a submenu carries no
    // tag; neither reaches the callback. For the key function menu the tag is the address of the
    // chosen KeyFunctionItem.
    if (chosen && !chosen->menu() && callback)
        callback(intptr_t(chosen->data().value<qintptr>()));
}

QAction* TTrayMenus::PopupAtElement(QMenu* menu, TSkin* skin, const QString& element, bool beside)
{
    return PopupSkinMenuAtElement(menu, skin, element, beside);
}
