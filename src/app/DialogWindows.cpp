#include "app/DialogWindows.h"
#include "dialogs/FormEdit.h"
#include "dialogs/FormSetup.h"
#include "skin/UnitHint.h"
#include "update/FormUpdate.h"

TDialogWindows::TDialogWindows(IMainWindow& main)
    : setup_(std::make_unique<TFormSetup>(&main)),
      box_(std::make_unique<TFormHint>(&main)),
      editor_(std::make_unique<TFormEdit>(&main)),
      update_(std::make_unique<TFormUpdate>(&main))
{
}

// The update window goes first, the macro window last: the reverse of their making.
TDialogWindows::~TDialogWindows() = default;
