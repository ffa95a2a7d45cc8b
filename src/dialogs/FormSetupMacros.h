#pragma once
// The macro modes: the manager (the library with its names, repeat and
// delay settings, import and export) and picking a macro with its repeat
// mode. The mode shows the library's names to the store as its list view.
#include "dialogs/FormSetupInternal.h"
#include "macro/MacroStore.h"

class TSetupMacroMode : public IMacroListView {
public:
    explicit TSetupMacroMode(setup::SetupParts& parts);

    void SetUpManager();
    void SetUpSelect();
    void OnClick(const QString& name);
    void PickMacro(int index);

    // IMacroListView
    void SetMacroNames(const QStringList& names) override;
    void AppendMacroName(const QString& name) override;
    void SetMacroName(int index, const QString& name) override;
    void RemoveMacroName(int index) override;
    int SelectedMacro() const override { return selectedMacro_; }
    void SelectMacro(int index) override;
    void RebuildMacroMenu() override;
    void StoreChanged() override;

    void SelectMacroRow(int index);
    void UpdateMacroButtons();
    // Writes the event list and repeat settings into the library; false when they do not fit.
    bool WriteBack(bool save);
    void ShowDropDownName(const QString& name);

    // Naming, in the list or the name field.
    void OpenNameEditor(int row);
    void TypeMacroName(const QString& text);
    void CommitMacroName();
    void CancelMacroName();

private:
    void PlaceLists(TSkin* page);
    void ShowWorking();
    void NewMacro();
    // At the 100-macro limit: says so and returns true. An unnamed macro
    // counts as room when `unnamedSlotCounts` (New reuses it).
    bool SayIfLibraryFull(bool unnamedSlotCounts);
    void DeleteMacro();
    void CopyMacro();
    void ImportMacro();
    void ExportMacro();
    void ReloadStore();
    // The library, repeat, delay and record-mode commands of the page; false for another element.
    bool OnSettingsClick(const QString& name);
    void OnMacroRowClicked(int row);
    void OnNameTextChanged(const QString& text);
    bool NameEditorOpen() const;
    void HideNameEditor();

    setup::SetupParts& s_;
    int selectedMacro_ = -1;
    int listReturnIndex_ = -1;
    bool namePermanent_ = false;
};
