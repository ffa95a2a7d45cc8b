// skingen: renders the program's skin set from the layout sources.
//   skingen <skins-src> <exe dir>                   writes <exe dir>/skins/ and the icons
//   skingen --contact-sheet <skins> <out dir>        writes one PNG per page
//   skingen --hicolor <icon.ico> <out dir> <name>    writes the icon theme's PNGs
#include "ContactSheet.h"
#include "ImageFiles.h"
#include "LoosePictures.h"
#include "PageRenderer.h"
#include "PageSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "skingen: %s\n", qPrintable(message));
    return 1;
}

int RenderAll(const QString& sourceDir, const QString& exeDir)
{
    const QString skinDir = QDir(exeDir).filePath("skins");
    const QStringList files = QDir(sourceDir).entryList({"*.page"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return Fail(sourceDir + ": no page sources");
    skingen::PageSet pages;
    for (const QString& file : files) {
        skingen::PageSource source;
        QString error;
        if (!skingen::ParsePageSource(QDir(sourceDir).filePath(file), source, error))
            return Fail(error);
        if (pages.sources.count(source.iniPath))
            return Fail(file + ": " + source.iniPath + " is made by two sources");
        skingen::RenderedPage rendered;
        if (!skingen::RenderPage(source, skinDir, rendered, error))
            return Fail(error);
        pages.rendered[source.iniPath] = rendered;
        pages.sources[source.iniPath] = std::move(source);
    }
    QString error;
    if (!skingen::WriteLoosePictures(pages, skinDir, exeDir, error))
        return Fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Painting text needs a GUI application; no display is needed. A build
    // has no session, so the runtime folder Qt asks for is a private one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == "--contact-sheet") {
        QString error;
        return skingen::WriteContactSheets(args[1], args[2], error) ? 0 : Fail(error);
    }
    if (args.size() == 4 && args[0] == "--hicolor") {
        QString error;
        return skingen::WriteHicolorIcons(args[1], args[2], args[3], {16, 24, 32, 48, 64, 128, 256}, error)
            ? 0
            : Fail(error);
    }
    if (args.size() == 2)
        return RenderAll(args[0], args[1]);
    return Fail("usage: skingen <skins-src> <exe dir> | skingen --contact-sheet <skins> <out dir>"
                " | skingen --hicolor <icon.ico> <out dir> <name>");
}
