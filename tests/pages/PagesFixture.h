/*
 * Connects an emulated keyboard, its pages and a main window made of callbacks, so that a click
 * travels through the page to the device and ends as a sent command. SetUp builds and shows the
 * pages before it attaches the keyboard, and TearDown separates device and pages before either is
 * destroyed. Tests click elements by name and then look at the selected profile or the commands
 * sent.
 */
#pragma once
// The keyboard pages built from the program's own skins on a shown form,
// talking to an emulated keyboard; clicks are real mouse events on the
// pages' pictures, so toggles, sliders and swatches behave as for a user.
#include "keyboard/device5172_fixture.h"
#include "keyboard/KeyFunctionMenu.h"
#include "pages/KeyboardPages.h"
#include "support/FakeMainWindow.h"
#include "skin/SkinImage.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

class PagesTest : public Device5172Test {
protected:
    void SetUp() override
    {
        Device5172Test::SetUp();
        const QString root = dir.path() + '/';
        // Skins come from the build's own folder, while the configuration stays in the temporary
        // one.
        SetProgramFolders(root, QStringLiteral(VX_BIN_DIR "/skins/"), root + "config/");
        main.isWindowVisible = [this] { return form.isVisible(); };
        main.currentDevice = device.get();
        // The choice is made at once, inside the call. With no chosenItem set, the menu behaves as
        // if it was closed without a choice.
        main.popupKeyFunctionMenu = [this](TSkin*, const QString& element, const std::function<void(intptr_t)>& chosen) {
            menuOpenedAt = element;
            if (chosenItem)
                chosen(reinterpret_cast<intptr_t>(chosenItem));
        };
        main.colourEdit = [this](int channel) -> QLineEdit* { return &edits[channel]; };
        // Laid over the element as the main window does.
        main.placeOnElement = [](TSkin* page, const QString& element, QWidget* control, bool) {
            const TSkinButton* place = FindButton(page, element);
            if (!place) {
                control->hide();
                return false;
            }
            // Element rectangles are relative to the page's picture, so the picture's own position
            // is added.
            const TRect& r = place->main.rect;
            control->setGeometry(page->image->x() + r.left, page->image->y() + r.top, r.width(), r.height());
            control->show();
            return true;
        };
        pages = std::make_unique<TKeyboardPages>(*device, main);
        device->SetWindowSide(pages.get());
        form.resize(1000, 700);
        ASSERT_EQ(device->BuildPages(skinDir, &form, 0, 0), 7);
        form.setWindowFlags(Qt::FramelessWindowHint);
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        Attach();
        ASSERT_TRUE(device->layoutValid);
    }

    void TearDown() override
    {
        // The device must let go of the pages before they are destroyed, or it would keep a
        // dangling pointer.
        device->SetWindowSide(nullptr);
        pages.reset();
        Device5172Test::TearDown();
    }

    TSkin* Page(int index) const { return pages->Page(index); }
    // The reference belongs to the profile selected at the time of the call and does not follow a
    // later change of selection.
    ProfileRecord& Selected() { return device->Profiles().records[size_t(device->selectedProfile)]; }

    static void Mouse(TSkin* page, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        QWidget* image = page->image;
        // Qt expects no single button for a move; held buttons are passed in the mask instead.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(pos), QPointF(image->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(image, &event);
    }

    // A click at a point of the page's picture, or at an element's centre.
    static void ClickAt(TSkin* page, QPoint pos)
    {
        // The move comes first so that the page knows the element under the pointer before the
        // press, as with a real mouse.
        Mouse(page, QEvent::MouseMove, pos, Qt::NoButton);
        Mouse(page, QEvent::MouseButtonPress, pos, Qt::LeftButton);
        Mouse(page, QEvent::MouseButtonRelease, pos, Qt::NoButton);
    }
    static QPoint Centre(TSkin* page, const QString& name)
    {
        const TSkinButton* button = FindButton(page, name);
        EXPECT_TRUE(button) << name.toStdString();
        // EXPECT_TRUE does not end the function, so a missing element is reported and the click
        // then goes to point 0, 0.
        if (!button)
            return {};
        const TRect& r = button->main.rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static void Click(TSkin* page, const QString& name) { ClickAt(page, Centre(page, name)); }

    // The settings bytes of the last WriteSettingsMemory at address 0 since mark.
    QByteArray LastSettingsWrite(size_t from) const
    {
        // Each match replaces the one before, so the last write wins; without a match the result
        // is empty.
        QByteArray last;
        for (const SentCommand& c : Commands(from))
            if (c.code == kbd::kWriteSettingsMemory && c.parameter == 0)
                last = c.payload;
        return last;
    }

    FakeMainWindow main;
    std::unique_ptr<TKeyboardPages> pages;
    QWidget form;
    QLineEdit edits[3];
    const KeyFunctionItem* chosenItem = nullptr;
    QString menuOpenedAt;
};
