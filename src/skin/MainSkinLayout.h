#pragma once
// The main window's skin page: built from "skin_main.ini", with the element
// names the main window acts on and the caption styles of each element.
#include "skin/Skin.h"

#include <QPoint>
#include <QStringList>
#include <array>
#include <functional>

class QMenu;

class TMainSkinLayout {
public:
    // Action elements, in the order of the main window's action table.
    static const QStringList& ActionNames();
    // The page tabs "Page1" to "Page4".
    static const QStringList& TabNames();
    // The main window's page file in the skin folder.
    static QString SkinFile() { return QStringLiteral("skin_main.ini"); }
    static constexpr int kTabCount = 4;

    // Receives (action index or -1, tab index or -1, element) for every click.
    using ButtonHandler = std::function<void(int action, int tab, TSkinButton* button)>;
    // Builds the pages of the attached devices with their top-left corner at
    // the given point; false makes the build fail.
    using BuildDevicePages = std::function<bool(const QPoint& pagePos)>;

    struct BuildArgs {
        QWidget* form = nullptr;
        TSkinImage* image = nullptr; // the form's own image control
        QRect desktop;               // spans all monitors
        ButtonHandler onButton;
        BuildDevicePages buildDevicePages; // may be empty
        QMenu* profileMenu = nullptr;      // emptied and refilled; may be null
    };

    // Creates, places and styles the main page; false when the skin or a
    // device's pages cannot be built (start-up then fails). The caller makes
    // the device-selection menu first and resets its current device after.
    bool Build(const BuildArgs& args);
    void Release();

    TSkin* page() const { return page_.get(); }
    // Where device pages go; only meaningful when hasPagePos().
    QPoint pagePos() const { return pagePos_; }
    bool hasPagePos() const { return hasPagePos_; }
    // The tab elements looked up at build time; null when the file has none.
    TSkinButton* tab(int index) const { return index >= 0 && index < kTabCount ? tabs_[index] : nullptr; }

private:
    void OnClick(TSkin* page, TSkinButton* button);
    void StyleElements();
    void FillProfileMenu(QMenu* menu);

    TSkinPtr page_;
    ButtonHandler onButton_;
    std::array<TSkinButton*, kTabCount> tabs_{};
    QPoint pagePos_;
    bool hasPagePos_ = false;
};
