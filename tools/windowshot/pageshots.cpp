// Renders the main window on each keyboard page, the keyboard picture and
// every dialog into PNGs, over the emulated keyboard with still lighting (a
// per-key colour pattern and a fixed side light), so that two builds can be
// compared pixel for pixel:
//   pageshots <out folder> <config folder>
#include "app/MainWindow.h"
#include "app/StartOptions.h"
#include "app/UpdateWindowLink.h"
#include "dialogs/FormEdit.h"
#include "dialogs/FormSetup.h"
#include "keyboard/ClassDevice5172.h"
#include "keyboard/pages/KeyboardPages.h"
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
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

QString outFolder;
int failures = 0;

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

TClassDevice5172* Keyboard() { return dynamic_cast<TClassDevice5172*>(DeviceAt(0)); }

// Per-key colour pattern in user mode, a yellow side light: the snapshot stays still.
void StillLighting()
{
    TClassDevice5172* keyboard = Keyboard();
    ProfileRecord& record = keyboard->Profiles().records[size_t(keyboard->selectedProfile)];
    for (size_t i = 0; i < sizeof record.keyColourMap.colours; ++i)
        record.keyColourMap.colours[i] = uint8_t(i % 9);
    DeviceSettings& s = record.deviceSettings.settings;
    s.userMode = 1;
    s.brightness = 3;
    s.sideEffect = 6;
    keyboard->LiveUpdate(kbd::kPreviewColourMap);
    keyboard->LiveUpdate(kbd::kPreviewSettings);
    WaitPumping(800);
}

// Grabs a dialog once it has been painted, then cancels it.
class DialogGrabber : public QObject {
public:
    explicit DialogGrabber(QString name) : name_(std::move(name)) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        auto* dialog = widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
        if (done_ || !dialog || !dialog->isVisible() || event->type() != QEvent::Paint)
            return false;
        done_ = true;
        QTimer::singleShot(300, dialog, [this, dialog] {
            Save(dialog->grab(), name_);
            dialog->reject();
        });
        return false;
    }

private:
    QString name_;
    bool done_ = false;
};

void ShootDialog(const QString& name, const std::function<void()>& run)
{
    DialogGrabber grabber(name);
    QApplication::instance()->installEventFilter(&grabber);
    run();
    QApplication::instance()->removeEventFilter(&grabber);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: pageshots <out folder> <config folder>\n");
        return 2;
    }
    outFolder = QDir(args[1]).absolutePath() + u'/';
    QDir().mkpath(outFolder);
    UseScratchFolders(args[2]);

    StartOptions options;
    options.simulate = true;
    TForm1 form(options);
    FormSetup();
    MessageBoxForm();
    FormEdit();
    LinkUpdateWindow(form, *FormUpdate());
    form.PostCreateStart();
    if (!PumpUntil([&form] { return form.isVisible() && Keyboard() && Keyboard()->ready; }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "the main window did not show\n");
        return 1;
    }
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    StillLighting();
    auto* pages = dynamic_cast<TKeyboardPages*>(Keyboard()->WindowSide());
    for (int page : {TKeyboardPages::kPerformancePage, TKeyboardPages::kAssignmentPage, TKeyboardPages::kBacklightPage}) {
        form.ShowDevicePage(page);
        WaitPumping(400);
        Save(form.grab(), QStringLiteral("page%1").arg(page));
    }
    if (pages && pages->Picture() && pages->Picture()->image)
        Save(pages->Picture()->image->grab(), QStringLiteral("picture"));

    MacroRecord record{};
    ShootDialog(QStringLiteral("macro-manager"), [&] { FormSetup()->ShowKeyFunction(3, record); });
    ShootDialog(QStringLiteral("combo-key"), [&] { FormSetup()->ShowKeyFunction(0, record); });
    ShootDialog(QStringLiteral("fire-key"), [&] { FormSetup()->ShowKeyFunction(2, record); });
    ShootDialog(QStringLiteral("light-sync"), [&] { form.RunLightSync(); });
    ShootDialog(QStringLiteral("profile-manager"), [&] { form.RunProfileManager(0, 0); });
    ShootDialog(QStringLiteral("text-dialog"), [&] {
        FormEdit()->RunTextDialog(QStringLiteral("skin_lanuch_program.ini"), QStringLiteral("abc"), QString(),
                                  QString(), QString());
    });
    return failures == 0 ? 0 : 1;
}
