#pragma once
// The macro window: one modal, skinned window that edits what a macro key
// does. Five modes share the frame: a key combination, a repeated mouse
// click, a repeated key, the macro manager (library, recording, event list,
// insert pages) and picking a macro with its repeat mode. The frame opens the
// mode's page and hands clicks on; each mode lives in a class of its own
// (FormSetupKeys.h, FormSetupMacros.h, FormSetupEvents.h, FormSetupInsert.h).
#include "macro/MacroEventList.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroStore.h"
#include "skin/MainWindowAccess.h"
#include "skin/Skin.h"

#include <QDialog>
#include <QRegion>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TSetupComboMode;
class TSetupFireMode;
class TSetupInsertPage;
class TSetupMacroMode;
class TSetupRecorder;
struct TapKey;
namespace setup {
struct SetupParts;
}

enum DialogMode : int { ComboKey = 0, FireButton = 1, FireKey = 2, MacroManager = 3, MacroSelect = 4 };

class TFormSetup : public QDialog {
    Q_OBJECT
public:
    // `main` may be null: the window is then centred on the primary screen.
    explicit TFormSetup(IMainWindow* main, QWidget* parent = nullptr);
    ~TFormSetup() override;

    // 1 after OK (the record then holds the new assignment), 2 otherwise.
    int ShowKeyFunction(int mode, MacroRecord& record);
    // The caption a key with this assignment shows.
    QString KeyFunctionText(int mode, const MacroRecord& record);

    // The macro list's choice, and a change of the library made elsewhere.
    int SelectedMacro() const;
    void StoreChanged();

    // What the window shows and holds, for tests and the user-interface driver.
    TSkin* Page() const;
    TSkin* InsertPage() const;
    TSkin* InsertDelayPage() const; // shown over the insert page for a delay choice
    int Mode() const;
    bool IsRecording() const;
    bool KeyTapWanted() const;
    const MacroEventList& Events() const;
    QString KeyFieldText() const;
    // A click on an element of the main page (or the open insert page), as the mouse gives it.
    void ClickElement(const QString& name);
    void ClickInsertElement(const QString& name);
    // A keystroke from the tap; returns whether it is swallowed.
    bool HandleKeystroke(const TapKey& key);
    // Name field: typed text and Enter.
    void TypeMacroName(const QString& text);
    void CommitMacroName();
    // Event list commands by menu name (StartRecordBefore, InsertDelay, ...).
    void RunEditCommand(const QString& command);
    void PickInsertChoice(int choice);
    void PickMenuItem(int index); // TntPopupMenu
    void FinishDelayEdit(bool commit, const QString& text);
    void SelectEvents(const std::vector<int>& rows, int focus);
    void SetNumberField(const QString& field, const QString& text); // "repeat", "fixed", "speed", "times", "fixed1", "insert"
    QString NumberField(const QString& field) const;

    // Runs once the window is up, inside its modal loop (tests).
    static void SetTestHook(std::function<void(TFormSetup*)> hook);

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OpenPage(int mode);
    void SetUpMode(int mode);
    void ClosePages();
    void StyleFrame();
    void FocusOnOpening();
    void OnPageClick(TSkin* page, TSkinButton* button);
    void HideControls();

    IMainWindow* main_;
    std::unique_ptr<setup::SetupParts> parts_;
    std::unique_ptr<TSetupMacroMode> macros_;
    std::unique_ptr<TSetupRecorder> recording_;
    std::unique_ptr<TSetupInsertPage> insert_;
    std::unique_ptr<TSetupComboMode> combo_;
    std::unique_ptr<TSetupFireMode> fire_;
};

// The process-wide macro window: the one the main window made, or one
// without a main window made on first use.
TFormSetup* FormSetup();
