// Process entry: the application object, the windows in their fixed order,
// the start step, then the event loop until Exit.
#include "app/MainWindow.h"
#include "app/PlainMessage.h"
#include "app/StartOptions.h"
#include "dialogs/FormSetup.h"
#include "skin/UnitHint.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    try {
        TForm1 form(ParseStartOptions(app.arguments()));
        // The other windows follow in their fixed order, even when the main
        // window asked to end.
        FormSetup();
        MessageBoxForm();
        form.PostCreateStart();
        return app.exec();
    } catch (const std::exception& error) {
        ShowPlainMessage(QString::fromLocal8Bit(error.what()));
    }
    return 0;
}
