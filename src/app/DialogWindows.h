#pragma once
// The main window's other windows - the macro window, the message box, the
// editor window and the update window - made in that order and each handed
// the main window's services. They are the process-wide windows
// (FormSetup(), MessageBoxForm(), FormEdit(), FormUpdate()) while they live.
#include <memory>

class IMainWindow;
class TFormEdit;
class TFormHint;
class TFormSetup;
class TFormUpdate;

class TDialogWindows {
public:
    explicit TDialogWindows(IMainWindow& main);
    ~TDialogWindows();

    TFormUpdate& Update() const { return *update_; }

private:
    std::unique_ptr<TFormSetup> setup_;
    std::unique_ptr<TFormHint> box_;
    std::unique_ptr<TFormEdit> editor_;
    std::unique_ptr<TFormUpdate> update_;
};
