// Renders the main window on each keyboard page, the keyboard picture and
// every dialog into PNGs, over the emulated keyboard with still lighting (a
// per-key colour pattern and a fixed side light), so that two builds can be
// compared pixel for pixel:
//   pageshots <out folder> <config folder>
#include "app/DesktopReach.h"
#include "app/DeviceActions.h"
#include "app/DeviceView.h"
#include "app/KeepAlive.h"
#include "app/LightSyncSettings.h"
#include "app/MainPageActions.h"
#include "app/MainWindow.h"
#include "app/ProfileSwitching.h"
#include "app/WindowServices.h"
#include "app/StartOptions.h"
#include "app/UpdateWindowLink.h"
#include "dialogs/FormEdit.h"
#include "dialogs/FormSetup.h"
#include "keyboard/ClassDevice5172.h"
#include "pages/KeyboardPages.h"
#include "skin/SkinImage.h"
#include "skin/UnitHint.h"
#include "update/FormUpdate.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "ScratchFolders.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Absolute path ending in a slash, set in main before the first picture; Save joins it and the
// picture name by plain concatenation.
QString outFolder;
// Pictures that could not be written. The run carries on after a failure, and main turns the count
// into the exit code at the end.
int failures = 0;

// A null pixmap counts as a failure just like a file that cannot be written, so an empty grab
// shows up in the exit code.
void Save(const QPixmap& shot, const QString& name)
{
    const QString path = outFolder + name + QStringLiteral(".png");
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// Null when device 0 is absent or of another type. main waits for a non-null, ready keyboard
// before StillLighting, which uses the pointer unchecked.
TClassDevice5172* Keyboard() { return dynamic_cast<TClassDevice5172*>(DeviceAt(0)); }

// Per-key colour pattern in user mode, a yellow side light: the snapshot stays still.
void StillLighting()
{
    TClassDevice5172* keyboard = Keyboard();
    ProfileRecord& record = keyboard->Profiles().records[size_t(keyboard->selectedProfile)];
    // The values run 0 to 8 and start over: entry 8 gets 8, entry 9 gets 0, entry 10 gets 1.
    // sizeof gives bytes, so it serves as the entry count only while an entry is one byte.
    for (size_t i = 0; i < sizeof record.keyColourMap.colours; ++i)
        record.keyColourMap.colours[i] = uint8_t(i % 9);
    // A reference, so the writes below land in the selected profile's record itself.
    DeviceSettings& s = record.deviceSettings.settings;
    s.userMode = 1;
    s.brightness = 3;
    s.sideEffect = 6;
    // The calls name only which part to update and carry no data, so the record has to be filled
    // in before them.
    keyboard->LiveUpdate(kbd::kPreviewColourMap);
    keyboard->LiveUpdate(kbd::kPreviewSettings);
    WaitPumping(800);
}

// Qt reports a move with no button of its own; buttons tells what is held during the event. A
// press therefore passes LeftButton there, and a release passes NoButton because the button is
// already up.
void SendMouse(TSkinImage* image, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(image->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QApplication::sendEvent(image, &event);
}

// The dialog with the pointer on an element, then with the button down on it;
// the button comes up away from it, so nothing is clicked.
void ShootElementStates(QDialog* dialog, const QString& name, const QString& element)
{
    for (TSkinImage* image : dialog->findChildren<TSkinImage*>()) {
        TSkin* page = image->page();
        // Images that are hidden, have no page or lack the element are passed over. The first
        // match is shot and ends the search; an element found nowhere gives no picture and adds
        // nothing to failures.
        const TSkinButton* button = page && image->isVisible() ? FindButton(page, element) : nullptr;
        if (!button)
            continue;
        const TRect& r = button->main.rect;
        // The middle of the element in the image's own coordinates: left 10 and width 40 give x =
        // 30.
        const QPoint at(r.left + r.width() / 2, r.top + r.height() / 2);
        QApplication::setActiveWindow(dialog);
        SendMouse(image, QEvent::MouseMove, at, Qt::NoButton);
        WaitPumping(50);
        Save(dialog->grab(), name + u'-' + QString(element).replace(u' ', u'_') + QStringLiteral("-hovered"));
        SendMouse(image, QEvent::MouseButtonPress, at, Qt::LeftButton);
        WaitPumping(50);
        Save(dialog->grab(), name + u'-' + QString(element).replace(u' ', u'_') + QStringLiteral("-pressed"));
        // Negative coordinates lie outside the image. The move goes out with the button still
        // held, so the pointer has left the element before the release arrives.
        SendMouse(image, QEvent::MouseMove, QPoint(-50, -50), Qt::LeftButton);
        SendMouse(image, QEvent::MouseButtonRelease, QPoint(-50, -50), Qt::NoButton);
        ResetMouse(page);
        return;
    }
}

// Grabs a dialog once it has been painted, then its elements hovered and
// pressed, then cancels it.
class DialogGrabber : public QObject {
public:
    DialogGrabber(QString name, QStringList elements) : name_(std::move(name)), elements_(std::move(elements)) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The filter sits on the application and sees the events of all kinds of objects. window()
        // leads from a painted child to its top-level window, so a paint of any part of the dialog
        // will do.
        auto* widget = qobject_cast<QWidget*>(object);
        auto* dialog = widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
        if (done_ || !dialog || !dialog->isVisible() || event->type() != QEvent::Paint)
            return false;
        // Set before the timer starts: more paint events arrive during the wait, and grab() paints
        // too, and each would otherwise queue another round of shots.
        done_ = true;
        // The dialog is the timer's context, so the lambda is dropped if the dialog is destroyed
        // first. The lambda also uses this grabber, which must still exist when the timer fires.
        QTimer::singleShot(300, dialog, [this, dialog] {
            Save(dialog->grab(), name_);
            for (const QString& element : elements_)
                ShootElementStates(dialog, name_, element);
            // Ends the dialog's modal loop, which lets the blocked run() in ShootDialog return.
            dialog->reject();
        });
        // False lets the event go on to its widget, so the dialog still paints itself.
        return false;
    }

private:
    QString name_;
    QStringList elements_;
    bool done_ = false;
};

// run must open the dialog and block until it closes: the grabber lives on this stack frame and
// works from inside the dialog's event loop.
void ShootDialog(const QString& name, const std::function<void()>& run,
                 const QStringList& elements = {QStringLiteral("Ok"), QStringLiteral("Cancel")})
{
    DialogGrabber grabber(name, elements);
    QApplication::instance()->installEventFilter(&grabber);
    run();
    QApplication::instance()->removeEventFilter(&grabber);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication is built, which picks its platform then. A value that is
    // already set is kept, so the shots can also be made on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // A caret that does not blink is the same in every shot of a focused edit.
    QApplication::setCursorFlashTime(0);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: pageshots <out folder> <config folder>\n");
        return 2;
    }
    outFolder = QDir(args[1]).absolutePath() + u'/';
    QDir().mkpath(outFolder);
    // Sets the program's folders and the instance folder, so it comes before the main window is
    // built.
    UseScratchFolders(args[2]);

    StartOptions options;
    options.simulate = true;
    TForm1 form(options);
    FormSetup();
    MessageBoxForm();
    FormEdit();
    LinkUpdateWindow(form, *FormUpdate());
    form.PostCreateStart();
    // Keyboard() is tested before ready because the device may not be there yet while events are
    // pumped.
    if (!PumpUntil([&form] { return form.isVisible() && Keyboard() && Keyboard()->ready; }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "the main window did not show\n");
        return 1;
    }
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    StillLighting();
    // May be null; the keyboard picture is then left out further down without counting as a
    // failure.
    auto* pages = dynamic_cast<TKeyboardPages*>(Keyboard()->WindowSide());
    for (int page : {TKeyboardPages::kPerformancePage, TKeyboardPages::kAssignmentPage, TKeyboardPages::kBacklightPage}) {
        form.View().ShowDevicePage(page);
        WaitPumping(400);
        // The page constant's number becomes part of the file name, so renumbering the pages
        // renames the pictures.
        Save(form.grab(), QStringLiteral("page%1").arg(page));
    }
    if (pages && pages->Picture() && pages->Picture()->image)
        Save(pages->Picture()->image->grab(), QStringLiteral("picture"));

    // Zeroed, and handed to all four key function dialogs below; their first argument picks the
    // dialog's mode.
    MacroRecord record{};
    ShootDialog(QStringLiteral("macro-manager"), [&] { FormSetup()->ShowKeyFunction(3, record); },
                {QStringLiteral("Ok"), QStringLiteral("BUTTON_New"), QStringLiteral("BUTTON_Delay_ON_OFF")});
    ShootDialog(QStringLiteral("fire-button"), [&] { FormSetup()->ShowKeyFunction(1, record); },
                {QStringLiteral("Ok"), QStringLiteral("btn")});
    ShootDialog(QStringLiteral("combo-key"), [&] { FormSetup()->ShowKeyFunction(0, record); });
    ShootDialog(QStringLiteral("fire-key"), [&] { FormSetup()->ShowKeyFunction(2, record); });
    ShootDialog(QStringLiteral("light-sync"), [&] { form.LightSync().Run(); });
    ShootDialog(QStringLiteral("profile-manager"), [&] { form.Exchange().RunProfileManager(0); });
    ShootDialog(QStringLiteral("text-dialog"), [&] {
        FormEdit()->RunTextDialog(QStringLiteral("skin_lanuch_program.ini"), QStringLiteral("abc"), QString(),
                                  QString(), QString());
    }, {QStringLiteral("Ok"), QStringLiteral("browser")});
    // Without a display the box is not run unless a hook is there; the grabber closes it.
    SetMessageBoxTestHook([](TFormHint*) {});
    ShootDialog(QStringLiteral("message"), [] {
        MessageBoxForm()->ShowMessageBox(kMessageSkin, QStringLiteral("Question?"), QString(), QString());
    });
    ShootDialog(QStringLiteral("message-hint"), [] {
        MessageBoxForm()->ShowMessageBox(kMessageHintSkin, QStringLiteral("Notice."), QString(), QString());
    }, {QStringLiteral("Ok"), QStringLiteral("Exit")});
    SetMessageBoxTestHook(nullptr);
    // 0 when every attempted picture was saved, 1 when one failed; 1 also stands for a window that
    // never showed, and 2 for missing arguments.
    return failures == 0 ? 0 : 1;
}
