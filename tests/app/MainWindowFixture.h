#pragma once
// The main window built in-process over an emulated keyboard, in a temporary
// program folder (config and instance lock there) with the built skin set;
// clicks go to the main page's image control as real mouse events.
#include "app/DesktopReach.h"
#include "app/DeviceActions.h"
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/LightSyncSettings.h"
#include "app/MainPageActions.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "app/WindowServices.h"
#include "texts/Language.h"
#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"
#include "skin/SkinImage.h"
#include "skin/UnitHint.h"
#include "support/PopupChoice.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace apptest {

inline void SendMouse(QWidget* image, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(image->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
}

// Move, press and release at the centre of the element.
inline bool ClickElement(TSkin* page, QWidget* image, const QString& name)
{
    const TSkinButton* button = FindButton(page, name);
    if (!button || !image)
        return false;
    const TRect& r = button->main.rect;
    const QPoint at(r.left + r.width() / 2, r.top + r.height() / 2);
    SendMouse(image, QEvent::MouseMove, at, Qt::NoButton);
    SendMouse(image, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(image, QEvent::MouseButtonRelease, at, Qt::NoButton);
    return true;
}

inline QString Caption(TSkin* page, const char* name)
{
    const TSkinButton* button = FindButton(page, QString::fromLatin1(name));
    return button ? button->caption : QStringLiteral("<missing>");
}

// Chooses item `index` of the next pop-up menu with the keyboard, once it is
// open; `opened` (if given) receives the menu's screen rectangle.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ClearTerminationRequest();
        ResetLanguageState();
        const QString root = dir.path() + u'/';
        SetProgramFolders(root, QStringLiteral(VX_BIN_DIR) + "/skins/", root + "config/");
        qputenv("VX70LUM_INSTANCE_DIR", dir.path().toLocal8Bit());
        showAtStart = true;
        demoMode = false;
    }

    void TearDown() override
    {
        SetMessageBoxTestHook(nullptr);
        form.reset();
        ResetLanguageState();
        SetProgramFolders(QString(), QString(), QString());
        ClearTerminationRequest();
    }

    // Builds the window; `beforeStart` runs between construction and the start step.
    void Start(StartOptions options = Simulated(), const std::function<void(TForm1&)>& beforeStart = {})
    {
        form = std::make_unique<TForm1>(options);
        ASSERT_TRUE(appConstructed);
        if (beforeStart)
            beforeStart(*form);
        form->PostCreateStart();
        if (!options.hide) {
            ASSERT_TRUE(PumpUntil([this] { return form->isVisible(); }, std::chrono::seconds(5)));
        }
        QApplication::setActiveWindow(form.get()); // the offscreen platform does not activate by itself
        QApplication::processEvents();
    }

    static StartOptions Simulated()
    {
        StartOptions options;
        options.simulate = true;
        return options;
    }

    TSkin* page() const { return form->MainSkin(); }
    // The offscreen platform does not give the activation back after a dialog.
    bool Click(const char* name)
    {
        QApplication::setActiveWindow(form.get());
        return ClickElement(page(), form->MainImage(), QString::fromLatin1(name));
    }
    KeyboardEmulator& emulator() const { return *form->SimulatedKeyboard(); }
    SimHidController& controller() const { return *static_cast<SimHidController*>(form->HidController()); }
    TClassDevice5172& keyboard() const { return *static_cast<TClassDevice5172*>(DeviceAt(0)); }

    // Command codes the emulator received since traffic entry `from`.
    std::vector<std::pair<int, int>> Writes(size_t from, int code) const
    {
        std::vector<std::pair<int, int>> writes;
        const auto& traffic = emulator().Traffic();
        for (size_t i = from; i < traffic.size(); ++i) {
            const TrafficEntry& e = traffic[i];
            if (e.kind != TrafficEntry::Kind::Out || e.data.size() < 4 || uint8_t(e.data[0]) != code)
                continue;
            const auto* d = reinterpret_cast<const uint8_t*>(e.data.constData());
            writes.emplace_back(d[1] | d[2] << 8, d[3]);
        }
        return writes;
    }
    int CountCommands(size_t from, int code) const { return int(Writes(from, code).size()); }

    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
};

} // namespace apptest
