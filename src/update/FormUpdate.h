#pragma once
// The update window: one borderless, modal window with two skin pages, the
// list of pending firmware updates (one selection box per device) and the
// progress page on which an update runs. It also counts pending updates and
// writes the summary the main window shows on "Update Tool".
#include "skin/MainWindowAccess.h"
#include "skin/Skin.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>

class QLineEdit;
class TClassDevice;
class TSkinImage;

class TFormUpdate : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRowCount = 10;
    static constexpr int kResultCancel = 2;

    // `main` may be null: the window is then centred on the primary screen and runs nothing.
    explicit TFormUpdate(IMainWindow* main, QWidget* parent = nullptr);
    ~TFormUpdate() override;

    // "Update Tool" (builtIn false) and "Update Button" (builtIn true).
    int ShowUpdateWindow(int tag, bool builtIn);
    // Marks devices that run older firmware than the offered image; false
    // (doing nothing) while an update runs.
    bool CountPendingUpdates();
    // A line per pending device: its row text after a line break.
    QString UpdateSummaryText() const;
    static QString RowText(TClassDevice* device);

    TSkin* ListPage() const { return listPage_.get(); }
    TSkin* ProgressPage() const { return progressPage_.get(); }
    QLineEdit* PathEdit() const { return EditLocalFirmwareName; }
    bool ProgressPageShown() const { return progressShown_; }
    bool LocalFileMode() const { return localFileMode_; }
    // The device index + 1 shown in a row, or -1.
    int RowDevice(int row) const { return rows_[size_t(row)]; }

    // Tests act on the open window through this hook (inside its modal loop).
    static void SetTestHook(std::function<void(TFormUpdate*)> hook);

    void reject() override;
    // Closes the window from outside (with the other dialogs); during an
    // update run it closes as soon as the run has ended.
    void CloseWindow();

private:
    void OnSkinClick(TSkin* page, TSkinButton* button);
    void BuildListPage();
    void BuildProgressPage();
    void RefreshListButtons();
    void ToggleRow(int row);
    void ShowProgressPage();
    void ShowListPage();
    void SetCloseEnabled(bool enabled);
    void UpdateRun();
    void ChooseFileRun();
    void BuiltinRun();
    void SinkToProgressPage();
    int RunUpdateOn(TClassDevice* device, bool confirmOffered, bool useOffered);
    // Carries out a CloseWindow that came during the run; true when it did.
    bool ClosedAfterRun();

    IMainWindow* main_;
    TSkinImage* Image1 = nullptr; // list page
    TSkinImage* Image2 = nullptr; // progress page
    QLineEdit* EditLocalFirmwareName = nullptr;
    QTimer TimerInternalFwUpdateStart;
    QTimer TimerHighLightMsg;
    TSkinPtr listPage_;
    TSkinPtr progressPage_;
    std::array<int, kRowCount> rows_{};
    bool localFileMode_ = false;
    bool progressShown_ = false;
    bool builtInMode_ = false;
    bool updateRunActive_ = false;
    bool runActive_ = false;    // any of the three runs
    bool closePending_ = false; // CloseWindow during a run
};

// The process-wide update window: the one the main window made, or one
// without a main window made on first use.
TFormUpdate* FormUpdate();
