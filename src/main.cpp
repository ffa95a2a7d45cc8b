// Process entry: the application object, the windows in their fixed order,
// the start step, then the event loop until Exit.
#include "app/BusService.h"
#include "app/InstanceCommands.h"
#include "app/MainWindow.h"
#include "app/PlainMessage.h"
#include "app/StartOptions.h"
#include "app/UpdateWindowLink.h"
#include "platform/DisplayServer.h"
#include "pages/KeyboardPages.h"
#include "platform/LayoutKeyNames.h"
#include "skin/MainSkinLayout.h"
#include "skin/SkinDeferredDraws.h"
#include "skin/SkinPicturePreload.h"
#include "update/FormUpdate.h"
#include "texts/DesktopTexts.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // --help and --version need no display, no window and no instance.
    const StartOptions words = ParseStartOptions(RawArguments(argc, argv).mid(1));
    if (AnswerInformationRequest(words))
        return 0;
    // `vx70lum profile next` and the like go to the running copy and end.
    if (const QStringList raw = RawArguments(argc, argv).mid(1); !raw.isEmpty() && IsInstanceCommandWord(raw[0])) {
        QCoreApplication client(argc, argv);
        return RunInstanceCommandClient(raw);
    }
    // Destroy only asks the running copy to end, so it works from a text console too.
    const bool showsWindows = !words.destroy;
    if (showsWindows && LacksXServer(CurrentDisplayEnvironment()))
        std::fprintf(stderr, "%s\n", GetDesktopText(DesktopText::NoXServer).toLocal8Bit().constData());
    ChooseQtPlatform(showsWindows);
    KeepLargeBlocksInOwnMappings();

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // The desktop ties the windows to the launcher and its icon by this id.
    app.setDesktopFileName(QString::fromLatin1(TBusService::kServiceName));
    UseDisplayKeyNames();
    // Qt has taken its own arguments (-platform, -session, ...) out by now.
    StartOptions options = ParseStartOptions(app.arguments().mid(1));
    ReportUnknownStartWords(options);
    // A session restored at login waits in the tray, like the autostart entry.
    if (app.isSessionRestored())
        options.hide = true;
    // The first screen's pictures are decoded on a second thread meanwhile.
    InitProgramFolders();
    TSkinPicturePreload preload(skinDir, QStringList{TMainSkinLayout::SkinFile()} + TKeyboardPages::SkinFiles());
    // Nothing is seen before the start step ends or a window is shown.
    BeginDeferredDraws();
    try {
        // The main window makes the other windows, in their fixed order.
        TForm1 form(options);
        LinkUpdateWindow(form, *FormUpdate());
        form.PostCreateStart();
        EndDeferredDraws();
        preload.finish();
        return app.exec();
    } catch (const std::exception& error) {
        ShowPlainMessage(QString::fromLocal8Bit(error.what()));
    }
    return 0;
}
