#pragma once
// The macro window: one modal, skinned window that edits what a macro key
// does. Five modes share the frame: a key combination, a repeated mouse
// click, a repeated key, the macro manager (library, recording, event list,
// insert pages) and picking a macro with its repeat mode.
#include "macro/MacroEventList.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroStore.h"
#include "skin/MainWindowAccess.h"
#include "skin/Skin.h"

#include <QDialog>
#include <QRegion>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QListWidget;
class QMenu;
class TCenterEdit;
class TKeyTap;
class TMacroDataList;
class TMacroNameList;
class TSkinImage;
class TTntCenterEdit;
struct TapKey;

enum DialogMode : int { ComboKey = 0, FireButton = 1, FireKey = 2, MacroManager = 3, MacroSelect = 4 };

class TFormSetup : public QDialog, public IMacroListView {
    Q_OBJECT
public:
    // `main` may be null: the window is then centred on the primary screen.
    explicit TFormSetup(IMainWindow* main, QWidget* parent = nullptr);
    ~TFormSetup() override;

    // 1 after OK (the record then holds the new assignment), 2 otherwise.
    int ShowKeyFunction(int mode, MacroRecord& record);
    // The caption a key with this assignment shows.
    QString KeyFunctionText(int mode, const MacroRecord& record);

    // IMacroListView
    void SetMacroNames(const QStringList& names) override;
    void AppendMacroName(const QString& name) override;
    void SetMacroName(int index, const QString& name) override;
    void RemoveMacroName(int index) override;
    int SelectedMacro() const override { return selectedMacro_; }
    void SelectMacro(int index) override;
    void RebuildMacroMenu() override;
    void StoreChanged() override;

    // What the window shows and holds, for tests and the user-interface driver.
    TSkin* Page() const { return page_.get(); }
    TSkin* InsertPage() const;
    TSkin* InsertDelayPage() const; // shown over the insert page for a delay choice
    int Mode() const { return mode_; }
    bool IsRecording() const { return recorder_.recording; }
    bool KeyTapWanted() const;
    const MacroEventList& Events() const { return events_; }
    MacroEventList& EventsForEdit() { return events_; }
    QString KeyFieldText() const;
    // A click on an element of the main page (or the open insert page), as the mouse gives it.
    void ClickElement(const QString& name);
    void ClickInsertElement(const QString& name);
    // A keystroke from the tap; returns whether it is swallowed.
    bool HandleKeystroke(const TapKey& key);
    // Name field: typed text and Enter / Escape.
    void TypeMacroName(const QString& text);
    void CommitMacroName();
    void CancelMacroName();
    void OpenNameEditor(int row);
    // Event list commands by menu name (StartRecordBefore, InsertDelay, ...).
    void RunEditCommand(const QString& command);
    void PickInsertChoice(int choice);
    void PickMenuItem(int index); // TntPopupMenu
    void StartDelayEdit(int row);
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
    struct Snapshot {
        MacroRecord record;
        int topRow = 0;
        std::vector<int> selection;
        int focus = -1;
        int count = 0;
    };

    // Frame.
    bool OpenPage(int mode);
    void ClosePages();
    void StyleFrame();
    void FocusOnOpening();
    void OnPageClick(TSkin* page, TSkinButton* button);
    void OnInsertPageClick(TSkin* page, TSkinButton* button);
    void HideControls();
    void PlaceOn(TSkin* page, const QString& element, QWidget* control, bool focus = false);
    void LayOutNumberField(TSkin* page, const QString& field, const QString& caption, const QString& picture,
                           QWidget* control);
    TCenterEdit* NumberEdit(const QString& field) const;
    int FieldValue(TCenterEdit* edit, int fallback) const;
    void ClampField(TCenterEdit* edit);

    // Macro modes.
    void SetUpManager();
    void SetUpSelect();
    void ShowWorking();
    void SelectMacroRow(int index);
    void UpdateMacroButtons();
    void UpdateEditButtons();
    void SetMainControlsEnabled(bool enabled);
    bool WriteBack(bool save);
    void NewMacro();
    // At the 100-macro limit: says so and returns true. An unnamed macro
    // counts as room when `unnamedSlotCounts` (New reuses it).
    bool SayIfLibraryFull(bool unnamedSlotCounts);
    void DeleteMacro();
    void CopyMacro();
    void ImportMacro();
    void ExportMacro();
    void ReloadStore();
    void ShowDropDownName(const QString& name);
    void OnMacroRowClicked(int row);
    void OnNameTextChanged(const QString& text);
    bool NameEditorOpen() const;
    void HideNameEditor();

    // Recording.
    void ToggleRecording();
    void StartRecording();
    void StopRecording();
    void ShowRecordingState();
    RecordDelays DelaysInForce() const;
    void OnTapSuspended();
    void RefreshEventList();
    void OnEventSelectionChanged();
    void OnEventContextMenu(const QPoint& pos);

    // Insert pages.
    void CreateInsertPages(const TSkin* mainPage);
    void OpenInsertPage(int choice);
    void CloseInsertPage();
    void InsertPageStartRecord();
    void InsertPageOk();
    void InsertPageCancel();
    void UpdateInsertPage();
    void ApplyDelayRadio(TSkin* page, MacroRecord& header, const QString& name);
    void ShowDelayRadios(TSkin* page, const MacroRecord& header);
    static void ChooseRadio(TSkin* page, const QStringList& names, int chosen);

    // Key modes.
    void SetUpCombo();
    void SetUpFire();
    void ShowKeyModes();
    void OnComboClick(const QString& name);
    bool KeyModeOk();
    void SetKeyField(uint16_t word);
    bool KeyCaptureActive() const;

    int mode_ = MacroManager;
    bool shown_ = false;
    int pendingReloads_ = 0;
    int selectedMacro_ = -1;
    int listReturnIndex_ = -1;
    bool namePermanent_ = false;
    uint16_t keyWord_ = 0;
    int fireChoice_ = 0;

    TSkinPtr page_;
    TSkinPtr insertPage_;
    TSkinPtr insertDelayPage_;
    TSkinImage* image_ = nullptr;
    TSkinImage* insertImage_ = nullptr;
    TSkinImage* insertDelayImage_ = nullptr;

    TMacroNameList* macroList_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    TMacroDataList* eventList_ = nullptr;
    QLineEdit* delayEdit_ = nullptr;
    int delayEditRow_ = -1;
    TCenterEdit* repeatEdit_ = nullptr;
    TCenterEdit* fixedDelayEdit_ = nullptr;
    TCenterEdit* speedEdit_ = nullptr;
    TCenterEdit* fixedDelay1Edit_ = nullptr;
    TCenterEdit* insertDelayEdit_ = nullptr;
    TTntCenterEdit* keyEdit_ = nullptr;
    QMenu* popup_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* insertMenu_ = nullptr;

    MacroEventList events_;
    MacroRecorder recorder_;
    TKeyTap* tap_ = nullptr;

    bool insertOpen_ = false;
    int insertChoice_ = 1;
    MacroRecord insertHeader_;
    std::optional<Snapshot> snapshot_;
    IMainWindow* main_;
};

// The process-wide macro window: the one the main window made, or one
// without a main window made on first use.
TFormSetup* FormSetup();
