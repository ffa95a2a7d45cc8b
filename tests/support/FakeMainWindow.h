/*
 * Stands in for the main window by forwarding interface calls to functions a test stores in public
 * fields. A test creates the object, fills the fields it cares about and hands it to the code
 * under test as an IMainWindow. The fields are the only state and are read at each call, so a test
 * may change them between calls. Laying a control over an element is the one request with real
 * behaviour of its own when no function is set.
 */
#pragma once
// A main window for windows and pages tested without one: each request goes
// to a settable function, and one not set does nothing (or answers null/false);
// a control is then laid over the element's caption, as a window without a
// main window lays it.
#include "skin/MainWindowAccess.h"
#include "skin/Skin.h"
#include "skin/SkinImage.h"

#include <QWidget>
#include <functional>

class FakeMainWindow final : public IMainWindow {
public:
    std::function<QRect()> windowRect;
    std::function<bool()> isWindowVisible;
    // Returned as it is and not owned: the test keeps the device alive while the code under test
    // may use it.
    TClassDevice* currentDevice = nullptr;
    std::function<bool(const TClassDevice*)> isShowing;
    std::function<void(bool)> setUiEnabled;
    std::function<void(int)> postDeviceAction;
    std::function<void()> keepAliveTick;
    std::function<void(bool)> setProfileSwitching;
    std::function<bool(TSkin*, const QString&, QWidget*, bool)> placeOnElement;
    std::function<void()> hideOverlayControls;
    std::function<QWidget*()> repeatTestEdit;
    std::function<QLineEdit*(int)> colourEdit;
    std::function<QAction*(QMenu*, TSkin*, const QString&)> popupAtElement;
    std::function<void(TSkin*, const QString&, const std::function<void(intptr_t)>&)> popupKeyFunctionMenu;
    std::function<int(int)> runProfileExchange;
    std::function<bool(int)> importProfile;
    std::function<bool(int)> exportProfile;

    QRect WindowRect() const override { return windowRect ? windowRect() : QRect(); }
    // The function is tested first because calling an empty std::function throws
    // std::bad_function_call.
    bool IsWindowVisible() const override { return isWindowVisible && isWindowVisible(); }
    QString FontName() const override { return QString(); }
    TClassDevice* CurrentDevice() const override { return currentDevice; }
    bool IsShowing(const TClassDevice* device) const override { return isShowing && isShowing(device); }
    void SetUiEnabled(bool enabled) override { Call(setUiEnabled, enabled); }
    void PostDeviceAction(int wParam) override { Call(postDeviceAction, wParam); }
    void KeepAliveTick() override
    {
        if (keepAliveTick)
            keepAliveTick();
    }
    void SetProfileSwitching(bool active) override { Call(setProfileSwitching, active); }
    bool PlaceOnElement(TSkin* page, const QString& element, QWidget* control, bool focus, uint32_t,
                        uint32_t) override
    {
        // A set function replaces the default laying completely, and its result is passed back. It
        // does not receive the two trailing uint32_t arguments.
        if (placeOnElement)
            return placeOnElement(page, element, control, focus);
        // An unknown element or a page without an image returns false before the control is
        // touched.
        const TSkinButton* button = FindButton(page, element);
        if (!button || !page->image)
            return false;
        const TRect& r = button->textRect;
        // The caption rectangle is relative to the page's image, so it is shifted by the image's
        // position: a caption at (10, 20) on an image at (5, 5) puts the control at (15, 25).
        control->setGeometry(QRect(r.left, r.top, r.width(), r.height()).translated(page->image->pos()));
        control->setVisible(true);
        control->raise();
        // Comes after setVisible, because a hidden widget does not get the focus at once.
        if (focus)
            control->setFocus();
        return true;
    }
    void HideOverlayControls() override
    {
        if (hideOverlayControls)
            hideOverlayControls();
    }
    QWidget* RepeatTestEdit() override { return repeatTestEdit ? repeatTestEdit() : nullptr; }
    QLineEdit* ColourEdit(int channel) override { return colourEdit ? colourEdit(channel) : nullptr; }
    QAction* PopupAtElement(QMenu* menu, TSkin* page, const QString& element) override
    {
        return popupAtElement ? popupAtElement(menu, page, element) : nullptr;
    }
    void PopupKeyFunctionMenu(TSkin* page, const QString& element,
                              const std::function<void(intptr_t)>& chosen) override
    {
        // With no function set, chosen is not called, so the caller sees no choice made.
        if (popupKeyFunctionMenu)
            popupKeyFunctionMenu(page, element, chosen);
    }
    void SelectProfile(int) override {}
    // Answers -1 when no function is set, since 0 could be taken for a mode or result.
    int RunProfileExchange(int mode) override { return runProfileExchange ? runProfileExchange(mode) : -1; }
    bool ImportProfile(int profile) override { return importProfile && importProfile(profile); }
    bool ExportProfile(int profile) override { return exportProfile && exportProfile(profile); }
    // Has no field to set: the arguments are ignored and the answer is fixed.
    int RunFirmwareUpdate(TClassDevice*, QLineEdit*, TSkin*, bool, bool, const QString&, const QString&) override
    {
        return -1;
    }
    void SetProgressSink(TSkin*, const QString&, const QString&) override {}
    void ClearProgressSink() override {}
    void SetPendingUpdateCount(int) override {}

private:
    // Arg is deduced from both parameters, so the value must have exactly the function's argument
    // type. Requests without an argument test their function themselves.
    template <typename Arg>
    static void Call(const std::function<void(Arg)>& function, Arg value)
    {
        if (function)
            function(value);
    }
};
