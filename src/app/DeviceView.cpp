/*
 * Puts one device of the table on the main window's face and keeps tabs, captions, picture and
 * profile menu in step with it. The shared state is currentDevice, an index into deviceTable that
 * nearly all methods here read, so it has to be set before they run. Build comes first, because it
 * makes the page that MainSkin hands out. A change of device goes through SelectDevice: it stores
 * the index, rebuilds the tabs, refreshes the profile menu and captions, and then shows the
 * device's page. Next, previous and the popup menu are different ways of picking the index.
 */
#include "app/DeviceView.h"
#include "app/DesktopReach.h"
#include "app/MainPageActions.h"
#include "app/MainWindow.h"
#include "util/Utf16Text.h"
#include "texts/InterfaceFont.h"
#include "texts/TextTables.h"
#include "skin/SkinColours.h"
#include "skin/SkinImage.h"
#include "skin/SkinKeyboard.h"
#include "skin/SkinKinds.h"
#include "util/ProcessState.h"
#include "util/VersionText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {
using namespace skin_colour;
const QString kWebSite = QStringLiteral("www.talvenor.com");

// The smallest rectangle around all screens: two 1920x1080 screens side by side give 3840x1080.
// United with the empty start value, the first screen gives its own geometry.
QRect DesktopRect()
{
    QRect area;
    for (const QScreen* screen : QGuiApplication::screens())
        area = area.united(screen->geometry());
    return area;
}
} // namespace

// The "Web" button shows the bare name as its caption, so the scheme is joined on here and not
// stored in kWebSite.
QString MakerWebSite() { return QStringLiteral("https://") + kWebSite; }

// A profile's title: the name the user gave it; a profile still under its
// factory name (or none) shows "PROFILE" and its number in the interface language.
QString ProfileTitle(TClassDevice* device, int profile)
{
    const char16_t* path = nullptr;
    // Without a device the name is empty, which leads to the numbered caption below.
    const QString name = device ? Utf16Text(device->GetProfileName(profile, path), kExchangeNameUnits - 1) : QString();
    const QString number = QString::number(profile + 1);
    // Profiles count from 0 but are shown from 1, so profile 0 named "PROFILE1" gets the
    // translated caption and "1". The comparison is exact: "PROFILE2" on profile 0 counts as a
    // name the user gave and is shown as it is.
    if (name.isEmpty() || name == QLatin1String("PROFILE") + number)
        return GetText(TextId::ProfileCaption) + number;
    return name;
}


// --- building the face ---

bool TDeviceView::Build()
{
    TTrayMenus& tray = form_.Tray();
    QMenu* deviceMenu = tray.DeviceMenu();
    // The menu is created only when the tray has none yet; an existing one is kept and stored
    // again below.
    if (!deviceMenu && !form_.Pools().CreatePopupMenu(deviceMenu, &form_))
        return false;
    tray.SetDeviceMenu(deviceMenu);
    TMainSkinLayout::BuildArgs args;
    args.form = &form_;
    args.image = form_.MainImage();
    args.desktop = DesktopRect();
    args.onButton = [this](int action, int tab, TSkinButton*) { form_.Actions().Run(action, tab); };
    // The device pages need the page position, which the layout passes to this callback, so they
    // cannot simply be built before it.
    args.buildDevicePages = [this](const QPoint& pagePos) { return BuildDevicePages(pagePos); };
    args.profileMenu = tray.ProfileMenu();
    if (!layout_.Build(args))
        return false;
    // The default progress sink of a firmware update.
    MakeProgress(MainSkin(), QStringLiteral("Update FW ProgressBar"), {.minimum = 0, .maximum = 100});
    form_.resize(form_.MainImage()->size());
    // Set directly, so tabs and captions are not filled yet. The first selection of device 0 needs
    // force: without it SelectDevice sees an unchanged index and skips the tabs.
    currentDevice = 0;
    return true;
}

// Stops at the first device whose pages fail; pages built before that stay. Empty table slots are
// passed over.
bool TDeviceView::BuildDevicePages(const QPoint& pagePos)
{
    for (int i = 0; i < deviceMaxCount; ++i) {
        // Building pages runs on the thread of the event loop, so pending events are handled
        // between devices to keep the window responding.
        QCoreApplication::processEvents();
        if (deviceTable[i] && !deviceTable[i]->BuildPages(skinDir, &form_, pagePos.x(), pagePos.y()))
            return false;
    }
    return true;
}

// May be null, as DeviceAt can find no device; the methods here test for that before using it.
TClassDevice* TDeviceView::CurrentDevice() const { return DeviceAt(currentDevice); }

// Works on the tabs that are both visible and active, in tab order, so hidden pages can't be
// reached by key. The target is handed to PressElement like a pressed button, and a key that picks
// no tab returns false with nothing changed.
bool TDeviceView::PageSwitchKey(const QKeyEvent& key)
{
    TSkin* page = MainSkin();
    // Digits typed on the numeric keypad carry the keypad modifier; dropping it lets them match
    // Alt+1..3 as well.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    std::vector<TSkinButton*> shown;
    for (int i = 0; i < TMainSkinLayout::kTabCount; ++i)
        if (TSkinButton* tab = layout_.tab(i); tab && tab->visible && tab->isActive())
            shown.push_back(tab);
    if (!page || shown.empty())
        return false;
    TSkinButton* target = nullptr;
    // Qt may report Shift+Tab as Key_Backtab or as Key_Tab with Shift, so both are taken. Shift is
    // masked out here and decides the direction below; Ctrl must be the one modifier left.
    if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && (mods & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        const bool back = key.key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        const auto on = std::find_if(shown.begin(), shown.end(), [](const TSkinButton* tab) { return tab->on; });
        // When no shown tab is on, the first one is taken as the starting point, so a step forward
        // lands on the second.
        const size_t at = on == shown.end() ? 0 : size_t(on - shown.begin());
        // Going back adds size - 1 instead of subtracting 1, because at is unsigned and would wrap
        // below zero. With three tabs and at = 0, back gives (0 + 2) % 3 = 2, the last tab.
        target = shown[(at + (back ? shown.size() - 1 : 1)) % shown.size()];
    } else if (mods == Qt::AltModifier && key.key() >= Qt::Key_1 && key.key() <= Qt::Key_3) {
        // Alt+2 gives tab index 1. A missing or hidden tab is not in shown, so the search below
        // turns both away.
        TSkinButton* tab = layout_.tab(key.key() - Qt::Key_1);
        if (std::find(shown.begin(), shown.end(), tab) == shown.end())
            return false;
        target = tab;
    }
    if (!target)
        return false;
    PressElement(page, target);
    return true;
}

// --- device selection ---

bool TDeviceView::SelectDevice(int index, bool force)
{
    // A bad index or an unavailable device leaves the view untouched. The stepping methods rely on
    // this false to pass over gaps in the table.
    if (index < 0 || index >= deviceMaxCount || !DeviceAvailable(true, index))
        return false;
    bool changed = false;
    if (force || index != currentDevice) {
        // Has to come before BuildPageTabs and the refreshes below, which look the device up
        // through currentDevice.
        currentDevice = index;
        BuildPageTabs();
        changed = true;
    }
    // Done even when the same device is selected again, so that its names and state are brought up
    // to date.
    RefreshProfileMenu();
    RefreshDeviceCaptions();
    // The page comes last because ShowDevicePage switches on a tab only if it is already visible.
    // Each device reopens on its own currentPage.
    if (changed)
        if (TClassDevice* device = DeviceAt(index))
            ShowDevicePage(device->currentPage);
    return true;
}

// The last step comes back to the current device, so with a single available device this refreshes
// it and returns true. False means that no device could be selected.
bool TDeviceView::SelectNextDevice()
{
    for (int step = 1; step <= deviceMaxCount; ++step)
        if (SelectDevice((currentDevice + step) % deviceMaxCount, false))
            return true;
    return false;
}

bool TDeviceView::SelectPreviousDevice()
{
    // Adding deviceMaxCount keeps the dividend from going negative: in a table of four, one step
    // back from 0 gives (0 - 1 + 4) % 4 = 3.
    for (int step = 1; step <= deviceMaxCount; ++step)
        if (SelectDevice((currentDevice - step + deviceMaxCount) % deviceMaxCount, false))
            return true;
    return false;
}

// Caption of tab `tab` of the current device: its tab text, or its page caption.
QString TDeviceView::TabCaption(int tab, bool pageCaption) const
{
    TClassDevice* device = DeviceAt(currentDevice);
    const PageTableEntry* table = nullptr;
    // Without a device the count is 0, so every tab number falls through to the NoText entry.
    const int count = device ? device->GetPageTable(table) : 0;
    if (tab < 0 || tab >= count || !table)
        return GetText(TextId::NoText);
    return GetText(pageCaption ? table[tab].captionText : table[tab].tabText);
}

// Works in two passes: all tabs are first hidden and drawn that way, then those with a page are
// named, shown and captioned. Without a page or a device the tabs stay as they are.
void TDeviceView::BuildPageTabs()
{
    TSkin* page = MainSkin();
    TClassDevice* device = DeviceAt(currentDevice);
    if (!page || !device)
        return;
    const PageTableEntry* table = nullptr;
    // One tab per page the device has. Light sync is a dialog of its own
    // ("Light Sync"), so it gets no tab: a tab without a page would only show "[???]".
    const int count = std::min(device->GetPageTable(table), TMainSkinLayout::kTabCount);
    for (int i = 0; i < TMainSkinLayout::kTabCount; ++i) {
        TSkinButton* tab = layout_.tab(i);
        if (!tab)
            continue;
        tab->visible = 0;
        DrawButton(page, tab);
    }
    for (int i = 0; i < TMainSkinLayout::kTabCount; ++i) {
        TSkinButton* tab = layout_.tab(i);
        if (!tab)
            continue;
        if (i < count) {
            // The name is the key by which SetButtonText finds the button. A device with fewer
            // pages may have renamed this tab, so the name is put back before the text is set.
            tab->name = TMainSkinLayout::TabNames()[i];
            tab->visible = 1;
            SetButtonText(page, tab->name, TabCaption(i, false));
        } else {
            // A spare tab gives up its normal name, so a lookup by that name no longer finds it.
            // The index keeps spare names apart, as in "[Qam-Remove-Page-2]".
            tab->name = QString::asprintf("[Qam-Remove-Page-%d]", i);
            tab->visible = 0;
        }
    }
    RefreshButtons(page, QString(), false);
}

void TDeviceView::PopupDeviceSelect()
{
    QMenu* menu = form_.Tray().DeviceMenu();
    if (!menu)
        return;
    // Filled anew on each opening, since devices come and go. Each item carries its table index,
    // which returns as chosen.
    menu->clear();
    for (int i = 0; i < deviceMaxCount; ++i)
        if (DeviceAvailable(true, i))
            TTrayMenus::AddMenuItem(menu, deviceTable[i]->GetDisplayName(), i);
    form_.Tray().PopupWithCallback(menu, MainSkin(), QStringLiteral("Device Select Popup"), false, CurrentDevice(),
                                   [this](intptr_t chosen) {
                                       // The device may have become unavailable while the menu was
                                       // open; the next available one is selected then.
                                       if (!SelectDevice(int(chosen), false))
                                           SelectNextDevice();
                                   });
}

void TDeviceView::ShowDevicePage(int index)
{
    // Hidden before any early return, so overlay controls go away even when no page can be shown.
    form_.Pools().HideOverlayControls();
    TClassDevice* device = DeviceAt(currentDevice);
    if (!device)
        return;
    // A negative index takes the requested page if one is set (0 or above), otherwise the page the
    // device was on.
    if (index < 0)
        index = device->requestedPage >= 0 ? device->requestedPage : device->currentPage;
    TSkin* page = MainSkin();
    if (!page || index < 0 || index > 3)
        return;
    device->ShowPage(index);
    TSkinButton* tab = layout_.tab(index);
    // A page may lack a visible tab, so the page is shown regardless and the tab is switched on
    // only when it can be seen.
    if (tab && !tab->on && tab->visible)
        SetButtonOn(page, tab->name, true);
    SetButtonText(page, QStringLiteral("Page Caption"), TabCaption(index, true));
}

// --- captions ---

void TDeviceView::RefreshDeviceCaptions()
{
    TSkin* page = MainSkin();
    if (!page)
        return;
    TClassDevice* device = DeviceAt(currentDevice);
    QString fw = QStringLiteral("---");
    int available = 0;
    for (int i = 0; i < deviceMaxCount; ++i)
        if (DeviceAvailable(true, i))
            ++available;
    // No device counts as supported, so an empty view shows neither red text nor the unsupported
    // message.
    const bool supported = !device || device->versionSupported;
    if (device && DeviceAvailable(true, currentDevice)) {
        // A negative version means it is not known, and "---" stays.
        if (device->firmwareVersion >= 0)
            fw = FormatVersion(uint16_t(device->firmwareVersion));
        // An available device without a connection is shown as virtual. During a firmware update
        // the connection may be missing for a while, so the version text is kept.
        if (!device->IsConnected() && !IsFirmwareUpdateRunning())
            fw = QStringLiteral("(Virtual Device)");
    }
    // Without a device the captions in this block keep their last text.
    if (device) {
        const int shown = device->requestedPage >= 0 ? device->requestedPage : device->currentPage;
        SetButtonText(page, QStringLiteral("Page Caption"), TabCaption(shown, true));
        const QString name = device->GetDisplayName();
        SetButtonText(page, QStringLiteral("Device Caption1"), name);
        SetButtonText(page, QStringLiteral("Device Caption"), name);
        if (supported) {
            // Sets the complete style and not just the text, because an unsupported device shown
            // before has left this button red.
            SetButtonTextStyle(page, QStringLiteral("Device Select Popup"), name,
                               {.looks = StateLooks(14, STYLE_BOLD, kWhite, kSilver, kRed, kWhite),
                                .disabled = !IsButtonEnabled(page, QStringLiteral("Device Select Popup")),
                                .wordWrap = true});
        } else {
            SetButtonText(page, QStringLiteral("Device Select Popup"), name);
            SetButtonTextColour(page, QStringLiteral("Device Select Popup"), kRed, true);
        }
    }
    SetButtonText(page, QStringLiteral("SW/FW Version"),
                  QStringLiteral("%1: %2, FW: %3")
                      .arg(demoMode ? QStringLiteral("DEMO-SW") : QStringLiteral("SW"), ProgramFileVersion(), fw));
    SetButtonText(page, QStringLiteral("HW Version"), QStringLiteral("FW: %1").arg(fw));
    SetButtonTextColour(page, QStringLiteral("HW Version"), supported ? kWhite : kRed, true);
    // Stepping and choosing make sense from two available devices up.
    const bool several = available > 1;
    SetButtonEnabled(page, QStringList{"Next Device Page", "Prev Device Page", "Device Select Popup"}, several);
    SetButtonEnabled(page, QStringLiteral("Light Sync"), device && device->SupportsLightSync());
    form_.Updates().RefreshUpdateControls(MainSkin(), CurrentDevice());
    if (device)
        ShowPicture(page, QStringLiteral("Device Image"), skinDir, device->DeviceImageFile());
    // The empty text clears the message left by an unsupported device.
    SetButtonText(page, QStringLiteral("Not Support Caption"), supported ? QString() : GetText(TextId::FirmwareNotSupported));
}

void TDeviceView::RefreshProfileMenu()
{
    // Without a device selected is -1: the titles fall back to numbered captions and the "Profile
    // Select" caption is empty.
    TClassDevice* device = DeviceAt(currentDevice);
    const int selected = device ? device->selectedProfile : -1;
    QStringList titles;
    for (int j = 0; j < kProfileCount; ++j)
        titles << ProfileTitle(device, j);
    form_.Tray().RefreshProfileItems(selected, titles);
    const QString caption = selected >= 0 && selected < kProfileCount ? titles[selected] : QString();
    SetButtonText(MainSkin(), QStringLiteral("Profile Select"), caption);
    // Device changes, profile changes and new texts all pass through this method, so the state
    // change is noted here once for all of them.
    form_.Reach().NoteKeyboardStateChange();
}

void TDeviceView::SelectProfileOn(int profile, int device)
{
    // Any index outside the table, not just -1, means the current device.
    if (device < 0 || device >= deviceMaxCount)
        device = currentDevice;
    TClassDevice* target = DeviceAt(device);
    if (target) {
        // A negative profile selects the device's own selected profile once more.
        if (profile < 0)
            profile = target->selectedProfile;
        target->SelectProfile(profile);
    }
    // The menu shows the current device, even if the profile was selected on another one.
    RefreshProfileMenu();
}

// --- texts and font ---

void TDeviceView::ApplyTexts()
{
    form_.Tray().ApplyTexts();
    // Profile titles contain a translated caption, so they have to be made again when the language
    // changes.
    RefreshProfileMenu();
    TSkin* page = MainSkin();
    if (page) {
        SetButtonText(page, QStringLiteral("Language"), GetText(TextId::LanguageName));
        SetButtonText(page, QStringLiteral("Profile Management"), GetText(TextId::GameProfileManagement));
        for (int i = 0; i < TMainSkinLayout::kTabCount; ++i)
            if (TSkinButton* tab = layout_.tab(i); tab && tab->visible)
                SetButtonText(page, tab->name, TabCaption(i, false));
        RefreshDeviceCaptions();
        SetButtonText(page, QStringLiteral("SW Version"),
                      QStringLiteral("%1\n%2").arg(demoMode ? QStringLiteral("DEMO") : QString(), ProgramFileVersion()));
        SetButtonText(page, QStringLiteral("Ok"), GetText(TextId::Ok));
        SetButtonText(page, QStringLiteral("Apply"), GetText(TextId::SaveButton));
        SetButtonText(page, QStringLiteral("Cancel"), GetText(TextId::Cancel));
        SetButtonText(page, QStringLiteral("Reset"), GetText(TextId::Reset));
        SetButtonText(page, QStringLiteral("Import"), GetText(TextId::Import));
        SetButtonText(page, QStringLiteral("Export"), GetText(TextId::Export));
        SetButtonText(page, QStringLiteral("Light Sync"), GetText(TextId::LightingSynchronization));
        SetButtonText(page, QStringLiteral("Web"), kWebSite);
        SetButtonText(page, QStringLiteral("RESET DEFAULT"), GetText(TextId::Default));
        form_.Updates().RefreshUpdateControls(MainSkin(), CurrentDevice());
    }
    // Outside the page test, so the devices get their new texts even if the main page is missing.
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->ApplyTexts();
}

void TDeviceView::ApplyFont(const QString& face, int charset)
{
    // Starts from the form's present font, so size and weight stay and the family alone changes.
    // The face then becomes the skin default and goes to the main page and each device in the
    // table.
    QFont font = form_.font();
    font.setFamily(face);
    form_.setFont(font);
    SetDefaultSkinFontName(face);
    SetSkinFont(MainSkin(), face, charset, true);
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->ApplyFont(face, charset);
}
