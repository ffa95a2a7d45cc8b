#pragma once
// The editor window over the built skin set, driven through real mouse and key
// events from inside its modal loop.
#include "dialogs/FormEdit.h"
#include "skin/SkinImage.h"
#include "support/FakeMainWindow.h"
#include "texts/Language.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace dialogtest {

inline QWidget* PageImage(TFormEdit* form)
{
    TSkin* page = form->page();
    return page && page->image ? static_cast<QWidget*>(page->image.data()) : nullptr;
}

inline void SendMouse(QWidget* image, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(image->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
}

// Move, press and release at the centre of the element, with the given button.
inline bool ClickElement(TFormEdit* form, const QString& name, Qt::MouseButton button = Qt::LeftButton)
{
    const TSkinButton* element = FindButton(form->page(), name);
    QWidget* image = PageImage(form);
    if (!element || !image)
        return false;
    const TRect& r = element->main.rect;
    const QPoint at(r.left + r.width() / 2, r.top + r.height() / 2);
    SendMouse(image, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    SendMouse(image, QEvent::MouseButtonPress, at, button, button);
    SendMouse(image, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    return true;
}

// A press on an empty spot of the page (its top-left corner).
inline void PressOutside(TFormEdit* form, Qt::MouseButton button)
{
    if (QWidget* image = PageImage(form)) {
        SendMouse(image, QEvent::MouseButtonPress, QPoint(2, 60), button, button);
        SendMouse(image, QEvent::MouseButtonRelease, QPoint(2, 60), button, Qt::NoButton);
    }
}

inline void TypeInto(QLineEdit* edit, const QString& text, bool replace = true)
{
    if (replace)
        edit->clear();
    QTest::keyClicks(edit, text);
}

inline void Press(QWidget* widget, Qt::Key key)
{
    QTest::keyClick(widget, key);
}

inline QString Caption(TFormEdit* form, const QString& name)
{
    const TSkinButton* button = FindButton(form->page(), name);
    return button ? button->caption : QStringLiteral("<missing>");
}

// Answers the next window: activates it (the offscreen platform does not)
// and runs act, which must close it.
inline void Answer(std::function<void(TFormEdit*)> act)
{
    SetFormEditTestHook([act = std::move(act)](TFormEdit* form) {
        QApplication::setActiveWindow(form);
        QApplication::processEvents();
        act(form);
    });
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetLanguageState();
        ChangeLanguage(kTableEnglish);
        const QString root = dir.path() + u'/';
        SetProgramFolders(root, QStringLiteral(VX_BIN_DIR) + "/skins/", root + "config/");
    }

    void TearDown() override
    {
        SetFormEditTestHook(nullptr);
        linked.reset();
        FormEdit()->SetProgramChooser(nullptr);
        ResetLanguageState();
        SetProgramFolders(QString(), QString(), QString());
    }

    // From here on FormEdit() is an editor window handed `main`, until the test ends.
    void LinkMain() { linked = std::make_unique<TFormEdit>(&main); }

    QTemporaryDir dir;
    FakeMainWindow main;
    std::unique_ptr<TFormEdit> linked;
};

} // namespace dialogtest
