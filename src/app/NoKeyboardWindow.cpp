/*
 * Shows a small skinned notice when no keyboard can be used. ShowNotice builds the page on its
 * first call and keeps it; every call then sets the texts afresh, repaints and brings the window
 * to the front. The two flags it receives only choose between messages. The page's buttons come
 * back through OnSkinClick, which hides or minimises the window but never destroys it, so the same
 * object serves the next notice.
 */
#include "app/NoKeyboardWindow.h"
#include "skin/SkinColours.h"
#include "skin/SkinImage.h"
#include "texts/DesktopTexts.h"
#include "util/ProcessState.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
using namespace skin_colour;
}

// Qt::Window makes this a top-level window of its own although it has a parent; the parent still
// owns it.
TNoKeyboardWindow::TNoKeyboardWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    image_ = new TSkinImage(this);
}

TNoKeyboardWindow::~TNoKeyboardWindow() = default;

bool TNoKeyboardWindow::ShowNotice(bool accessDenied, bool hasTray)
{
    // If the page can't be created, false is returned and nothing is shown; page_ stays empty, so
    // the next call tries again.
    if (!page_) {
        page_ = CreateSkin(skinDir, kNoKeyboardSkin, this, image_,
                           [this](TSkin* p, TSkinButton* b) { OnSkinClick(p, b); }, 0, 0, 0, 0);
        if (!page_)
            return false;
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Placed only when the page is made, so a later notice does not move the window. Without a
        // screen an empty rectangle is passed.
        PlaceWindow(page_.get(), screen ? screen->availableGeometry() : QRect(), true, kWhite);
    }
    setWindowTitle(GetDesktopText(DesktopText::NoKeyboardTitle));
    // Run on every call, because the language, the access problem or the tray may differ from last
    // time.
    ApplyTexts(accessDenied, hasTray);
    RefreshButtons(page_.get(), QString(), false);
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    return true;
}

void TNoKeyboardWindow::ApplyTexts(bool accessDenied, bool hasTray)
{
    TSkin* page = page_.get();
    SetButtonTextStyle(page, QStringLiteral("Caption Title"), GetDesktopText(DesktopText::NoKeyboardTitle),
                       {.looks = UniformLooks(16, STYLE_BOLD, kWhite), .disabled = true, .hitFollowsCaption = true});
    SetButtonTextStyle(page, QStringLiteral("Caption Message"),
                       GetDesktopText(accessDenied ? DesktopText::NoKeyboardAccess : DesktopText::NoKeyboardCable),
                       {.align = -1, .looks = UniformLooks(11, STYLE_BOLD, kWhite), .disabled = true, .wordWrap = true,
                        .hitFollowsCaption = true});
    SetButtonTextStyle(page, QStringLiteral("Caption Message1"),
                       GetDesktopText(hasTray ? DesktopText::NoKeyboardReopenTray : DesktopText::NoKeyboardReopen),
                       {.align = -1, .looks = UniformLooks(9, 0, kSilver), .disabled = true, .wordWrap = true,
                        .hitFollowsCaption = true});
}

void TNoKeyboardWindow::OnSkinClick(TSkin*, TSkinButton* button)
{
    if (!button)
        return;
    // Buttons are told apart by their name in the skin; any other name does nothing.
    if (button->name == u"Exit")
        hide();
    else if (button->name == u"Min")
        showMinimized();
}
