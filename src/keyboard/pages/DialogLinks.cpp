#include "keyboard/pages/DialogLinks.h"

#include "dialogs/FormSetup.h"

// SEAM: the editor window is not part of the program yet; until it is, the
// launch and text items change nothing.
bool RunTextDialogFor(const QString&, const QString&, const QString&, const QString&, const QString&, QString&)
{
    return false;
}

bool ShowKeyFunctionFor(KeyFunctionMode mode, MacroRecord& record)
{
    TFormSetup* window = FormSetup();
    return window && window->ShowKeyFunction(int(mode), record) == 1;
}

QString KeyFunctionTextFor(KeyFunctionMode mode, const MacroRecord& record)
{
    // Without the macro window (tests, early start-up) a macro key shows its name.
    TFormSetup* window = FormSetup();
    return window ? window->KeyFunctionText(int(mode), record) : record.name.Text();
}
