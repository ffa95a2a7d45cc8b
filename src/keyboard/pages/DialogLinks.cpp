#include "keyboard/pages/DialogLinks.h"

// SEAM: the editor and macro windows are not part of the program yet; until
// they are, these items change nothing.

bool RunTextDialogFor(const QString&, const QString&, const QString&, const QString&, const QString&, QString&)
{
    return false;
}

bool ShowKeyFunctionFor(KeyFunctionMode, MacroRecord&) { return false; }

QString KeyFunctionTextFor(KeyFunctionMode, const MacroRecord& record) { return record.name.Text(); }
