/*
 * Shows a modal message box in a window that is reused from one question to the next. Each showing
 * loads a skin into Image1, places it, fills in the captions and enters the dialog's modal loop,
 * whose result is reduced to confirm or cancel. Clicks on the skin arrive in OnSkinClick, where
 * done() ends that loop. The window enters itself in currentBox when constructed, and
 * MessageBoxForm hands that one out or makes one. The skin lives no longer than the showing.
 */
#include "skin/UnitHint.h"
#include "skin/WindowStacking.h"

#include "texts/TextTables.h"
#include "skin/SkinImage.h"
#include "skin/SkinColours.h"
#include "util/ProcessState.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace {
using namespace skin_colour;


std::function<void(TFormHint*)> testHook;
// Becomes null by itself when the box is destroyed, so MessageBoxForm then makes a new one.
QPointer<TFormHint> currentBox;

bool NoDisplay()
{
    return QGuiApplication::platformName() == u"offscreen";
}

} // namespace

void SetMessageBoxTestHook(std::function<void(TFormHint*)> hook)
{
    testHook = std::move(hook);
}

TFormHint::TFormHint(IMainWindow* main, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), main_(main)
{
    currentBox = this;
    setModal(true);
    resize(215, 188);
    Image1 = new TSkinImage(this);
    Image1->setGeometry(8, 8, 105, 105);
}

TFormHint::~TFormHint() = default;

void TFormHint::reject()
{
    // QDialog's own reject() would end the loop with 0, which is neither of the two answers.
    done(MESSAGE_CANCEL);
}

void TFormHint::OnSkinClick(TSkin*, TSkinButton* button)
{
    if (!button)
        return;
    static const QString names[] = {QStringLiteral("Ok"), QStringLiteral("Cancel"), QStringLiteral("Exit")};
    // Clicks on elements with other names leave the box open.
    switch (IndexOfName(button->name, names, 3)) {
    case 0: done(MESSAGE_CONFIRM); break;
    case 1:
    case 2: done(MESSAGE_CANCEL); break;
    default: break;
    }
}

namespace {
// A long text (a path in it, a wordier language) is set smaller, down to
// `smallest` points, until every line of it fits its place.
void SetFittingText(TSkin* page, const QString& name, const QString& text, TTextStyle style, int size, int smallest)
{
    const TCaptionLook look = style.looks[LOOK_NORMAL];
    for (;; --size) {
        style.looks = UniformLooks(size, look.style, look.colour);
        SetButtonTextStyle(page, name, text, style);
        const TSkinButton* button = FindButton(page, name);
        // The message is tried at 12, 11, 10, 9 and 8 points and stays at 8 even if still cut off.
        // A skin without the element ends the loop at once.
        if (!button || !button->truncated || size <= smallest)
            return;
    }
}
} // namespace

void TFormHint::StyleElements(const QString& message, const QString& title, const QString& note)
{
    TSkin* page = page_.get();
    SetButtonTextStyle(page, QStringLiteral("Caption Title"), title.isEmpty() ? GetText(TextId::Warning) : title,
                       {.looks = UniformLooks(16, STYLE_BOLD, kWhite), .disabled = true, .hitFollowsCaption = true});
    SetFittingText(page, QStringLiteral("Caption Message"), message,
                   {.align = -1,
                    .looks = UniformLooks(12, STYLE_BOLD, kWhite),
                    .disabled = true,
                    .wordWrap = true,
                    .hitFollowsCaption = true},
                   12, 8);
    SetFittingText(page, QStringLiteral("Caption Message1"), note,
                   {.looks = UniformLooks(8, 0, kWhite), .disabled = true, .wordWrap = true, .hitFollowsCaption = true}, 8,
                   6);
    const TTextStyle button{.looks = StateLooks(10, STYLE_BOLD, kGrey, kSilver, kWhite, kDarkGrey)};
    SetButtonTextStyle(page, QStringLiteral("Ok"), GetText(TextId::Ok), button);
    SetButtonTextStyle(page, QStringLiteral("Cancel"), GetText(TextId::Cancel), button);
}

int TFormHint::ShowMessageBox(const QString& skinFile, const QString& message, const QString& title, const QString& note)
{
    // Must be paired with the call at the end, so nothing in between may return early.
    NoteDialogOpen(true);
    if (main_)
        main_->HideOverlayControls();
    page_.reset();
    // Stands as the answer when the skin cannot be created.
    int result = MESSAGE_CANCEL;
    page_ = CreateSkin(skinDir, skinFile, this, Image1, [this](TSkin* p, TSkinButton* b) { OnSkinClick(p, b); }, 0, 0,
                       0, 0);
    if (page_) {
        // Done before exec() shows the window, so that it appears above its owner from the start.
        StackOverActiveWindow(this);
        PlaceWindow(page_.get(), CentringArea(main_), true, kWhite);
        StyleElements(message, title, note);
        RefreshButtons(page_.get(), QString(), false);
        if (testHook) {
            QPointer<TFormHint> self(this);
            // Queued before exec(), the call runs once the modal loop turns; placed after exec()
            // it would come too late. Both box and hook are checked again because either may be
            // gone by then.
            QTimer::singleShot(0, this, [self] {
                if (self && testHook)
                    testHook(self);
            });
            result = exec() == MESSAGE_CONFIRM ? MESSAGE_CONFIRM : MESSAGE_CANCEL;
        } else if (NoDisplay()) {
            std::fprintf(stderr, "%s: %s%s%s\n", qUtf8Printable(title.isEmpty() ? GetText(TextId::Warning) : title),
                         qUtf8Printable(message), note.isEmpty() ? "" : " ", qUtf8Printable(note));
            result = MESSAGE_CONFIRM;
        } else {
            result = exec() == MESSAGE_CONFIRM ? MESSAGE_CONFIRM : MESSAGE_CANCEL;
        }
    }
    page_.reset();
    NoteDialogOpen(false);
    return result;
}

TFormHint* MessageBoxForm()
{
    // The constructor fills currentBox, so the return below is not null.
    if (!currentBox)
        new TFormHint(nullptr); // a top-level window living until the program ends
    return currentBox;
}

int ShowMessageBox(const QString& skinFile, const QString& message, const QString& title, const QString& note)
{
    return MessageBoxForm()->ShowMessageBox(skinFile, message, title, note);
}
