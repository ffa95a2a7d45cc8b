/*
 * Turns a press on the main page into work: Run takes an action index or a page tab and hands it
 * to the device view, tray menus, profile exchange, update window or light sync settings. Applying
 * and discarding walk the shared deviceTable, whose slots may be empty, so each loop tests a slot
 * before using it. OK is an apply through Run followed by a close.
 */
#include "app/MainPageActions.h"
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/LightSyncSettings.h"
#include "app/MainWindow.h"
#include "update/FormUpdate.h"
#include "texts/Language.h"
#include "texts/TextTables.h"
#include "platform/ShellOpen.h"
#include "skin/SkinMenu.h"
#include "skin/UnitHint.h"
#include "util/ProcessState.h"

#include <QMenu>

QString MakerWebSite();

namespace {
// The values count up from 0 in this order, so kMin is 0 and kUpdateButton 20. They must match the
// layout's action table; a name inserted in the middle shifts every later action.
enum MainAction {
    kMin, kExit, kOk, kApply, kCancel, kHelp, kWeb, kPagePos, kLanguage, kPrevDevice, kNextDevice,
    kProfileSelect, kProfileManagement, kUpdateTool, kDeviceSelectPopup, kResetDefault, kReset, kImport,
    kExport, kLightSync, kUpdateButton,
};
} // namespace

void TMainPageActions::ApplyChanges()
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->CommitProfileSelection(true);
    form_.KeepAlive().Tick(-1);
}

void TMainPageActions::DiscardChanges()
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i])
            deviceTable[i]->DiscardChanges(false);
    // The index stays the same, so the selection is forced to make the view take up the device's
    // restored state.
    form_.View().SelectDevice(currentDevice, true);
}

bool TMainPageActions::HasUnappliedChanges() const
{
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && deviceTable[i]->HasUnappliedChanges())
            return true;
    return false;
}

void TMainPageActions::Run(int action, int tab)
{
    if (action < 0) {
        if (tab >= 0)
            form_.View().ShowDevicePage(tab);
        return;
    }
    TDeviceView& view = form_.View();
    TSkin* page = view.MainSkin();
    switch (action) {
    case kMin: form_.showMinimized(); break;
    case kExit:
    case kCancel: form_.close(); break;
    case kOk:
        Run(kApply, -1);
        form_.close();
        break;
    case kApply:
        ApplyChanges();
        break;
    case kHelp:
    case kWeb: ShellOpen(MakerWebSite()); break;
    case kPagePos: break;
    case kLanguage:
        if (const TextTable* table = CurrentTextTable())
            MarkCurrentItem(form_.Tray().LanguageMenu(), table->tag);
        form_.Tray().PopupWithCallback(form_.Tray().LanguageMenu(), page, QStringLiteral("Language"), false,
                                       view.CurrentDevice(), [](intptr_t chosen) { ChangeLanguage(int(chosen)); });
        // Runs even when the menu closes without a choice; empty slots are skipped.
        for (int i = 0; i < deviceMaxCount; ++i)
            if (deviceTable[i])
                deviceTable[i]->RepaintPages();
        break;
    case kPrevDevice: view.SelectPreviousDevice(); break;
    case kNextDevice: view.SelectNextDevice(); break;
    case kProfileSelect:
        form_.Tray().PopupWithCallback(form_.Tray().ProfileMenu(), page, QStringLiteral("Profile Select"), false,
                                       view.CurrentDevice(),
                                       [&view](intptr_t chosen) { view.SelectProfileOn(int(chosen), -1); });
        break;
    case kProfileManagement: form_.Exchange().RunProfileManager(0); break;
    case kUpdateTool:
    case kUpdateButton: {
        // "Update Tool" is enabled for a connected keyboard with nothing
        // pending too; it then offers a firmware file of the user's choice.
        const bool builtIn = action == kUpdateButton;
        const TClassDevice* device = view.CurrentDevice();
        // With nothing pending and a keyboard connected, kUpdateTool opens the window with builtIn
        // false, while kUpdateButton does nothing. With one update pending, both open it.
        if (form_.Updates().PendingUpdateCount() > 0 || (!builtIn && device && device->IsConnected()))
            FormUpdate()->ShowUpdateWindow(0, builtIn);
        break;
    }
    case kDeviceSelectPopup: view.PopupDeviceSelect(); break;
    case kResetDefault: ResetDefaultClicked(); break;
    case kReset: DiscardChanges(); break;
    case kImport: form_.Exchange().ImportClicked(); break;
    case kExport: form_.Exchange().ExportClicked(); break;
    case kLightSync: form_.LightSync().Run(); break;
    default: break;
    }
}

void TMainPageActions::ResetDefaultClicked()
{
    // Any answer but the confirming one leaves the profile untouched.
    if (ShowMessageBox(kMessageSkin, GetText(TextId::ResetProfileQuestion), GetText(TextId::Default), GetText(TextId::SaveBeforeResetAdvice)) != MESSAGE_CONFIRM)
        return;
    if (TClassDevice* device = form_.View().CurrentDevice())
        device->ResetCurrentProfile();
    form_.View().RefreshProfileMenu();
}

