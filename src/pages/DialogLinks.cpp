/*
 * Passes each call on to the window that FormEdit() or FormSetup() returns, and gives a plain
 * fallback result when there is no window.
 */
#include "pages/DialogLinks.h"

#include "dialogs/FormEdit.h"
#include "dialogs/FormSetup.h"

bool RunTextDialogFor(const QString& skinFile, const QString& initialText, const QString& title, const QString& hint,
                      const QString& secondHint, QString& text)
{
    TFormEdit* window = FormEdit();
    if (!window || window->RunTextDialog(skinFile, initialText, title, hint, secondHint) != 1)
        return false;
    // Written only after a result of 1, so otherwise the caller's text stays as it was.
    text = window->EditedText();
    return true;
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
