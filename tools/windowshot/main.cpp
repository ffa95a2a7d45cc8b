// Starts the main window in-process with the given start words, waits until it
// is shown and writes what it draws to a PNG:
//   windowshot <out.png> <config folder> [Simulate] [Demo] ...
// The program's skins beside this tool are used; the config folder (and the
// instance lock inside it) belong to this run only.
#include "app/MainWindow.h"
#include "app/StartOptions.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "ScratchFolders.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: windowshot <out.png> <config folder> [start words]\n");
        return 2;
    }
    const QString out = args[1];
    UseScratchFolders(args[2]);

    TForm1 form(ParseStartOptions(args.mid(3)));
    form.PostCreateStart();
    if (!PumpUntil([&form] { return form.isVisible(); }, std::chrono::seconds(5))) {
        std::fprintf(stderr, "the main window did not show\n");
        return 1;
    }
    WaitPumping(500);
    if (!form.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
