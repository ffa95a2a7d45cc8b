// The macro modes' naming: in the list's own editor or in the page's name field.
#include "dialogs/FormSetupMacros.h"

#include "dialogs/FormSetupInternal.h"
#include "dialogs/MacroLists.h"

#include <QLineEdit>
#include <algorithm>

using namespace setup;

// Visibility alone does not count as open: a field that merely stays on show is open only while it
// has the focus.
bool TSetupMacroMode::NameEditorOpen() const
{
    return s_.nameEdit->isVisible() && s_.nameEdit->hasFocus();
}

void TSetupMacroMode::OnMacroRowClicked(int row)
{
    // The commit writes to the selected macro, so it has to run before the click moves the
    // selection.
    if (NameEditorOpen() && !namePermanent_)
        CommitMacroName();
    SelectMacroRow(row);
    ShowDropDownName(row >= 0 ? GetMacroStore().NameAt(row) : QString());
}

void TSetupMacroMode::OpenNameEditor(int row)
{
    if (row < 0 || row >= s_.macroList->count() || s_.recorder.recording)
        return;
    SelectMacroRow(row);
    // Kept for CancelMacroName, which goes back to this row after deleting a macro that never got
    // a name.
    listReturnIndex_ = row;
    if (!namePermanent_) {
        const QRect r = s_.macroList->visualItemRect(s_.macroList->item(row));
        // The item's rectangle is in viewport coordinates, so its corner is mapped to the window
        // before it can place the editor over the row.
        s_.nameEdit->setGeometry(QRect(s_.macroList->viewport()->mapTo(s_.window, r.topLeft()), r.size()));
        QPalette p = s_.nameEdit->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        s_.nameEdit->setPalette(p);
        s_.nameEdit->show();
        s_.nameEdit->raise();
    }
    s_.nameEdit->setText(GetMacroStore().NameAt(row));
    s_.nameEdit->setFocus();
    s_.nameEdit->selectAll();
}

void TSetupMacroMode::TypeMacroName(const QString& text)
{
    s_.nameEdit->setText(text.left(kMacroNameUnits));
    // Passes on the field's text, not the argument, so the name check sees the name as cut to the
    // limit.
    OnNameTextChanged(s_.nameEdit->text());
}

void TSetupMacroMode::OnNameTextChanged(const QString& text)
{
    const MacroStore& store = GetMacroStore();
    const int found = store.FindByName(text);
    // A macro's own name is not a clash: with macro 2 selected, a match at 2 keeps the normal
    // colour and a match at 5 turns the text magenta.
    const bool taken = !text.isEmpty() && found >= 0 && found != selectedMacro_;
    QPalette p = s_.nameEdit->palette();
    p.setColor(QPalette::Text, taken ? QColor(255, 0, 255) : (namePermanent_ ? QColor(Qt::white) : QColor(Qt::black)));
    s_.nameEdit->setPalette(p);
}

void TSetupMacroMode::HideNameEditor()
{
    if (!namePermanent_)
        s_.nameEdit->hide();
}

void TSetupMacroMode::CommitMacroName()
{
    MacroStore& store = GetMacroStore();
    const QString text = s_.nameEdit->text().left(kMacroNameUnits);
    HideNameEditor();
    if (selectedMacro_ < 0 || s_.recorder.recording)
        return;
    const int found = store.FindByName(text);
    // An empty entry never erases a name; only a macro that has none yet is handed to NameUnnamed.
    if (text.isEmpty()) {
        if (store.NameAt(selectedMacro_).isEmpty())
            store.NameUnnamed(false);
    } else if (found < 0) {
        store.Rename(selectedMacro_, text, true);
        RebuildMacroMenu();
    } else if (found != selectedMacro_) {
        // The name belongs to another macro, so that one gets selected and nothing is renamed. A
        // selected macro without a name is deleted first, which moves later ones up: with 2
        // selected and the match at 5, the target becomes 4, while a match at 1 stays 1.
        int target = found;
        if (store.NameAt(selectedMacro_).isEmpty()) {
            store.Delete(selectedMacro_);
            if (found > selectedMacro_)
                --target;
        }
        RebuildMacroMenu();
        SelectMacroRow(target);
    }
    // Looked up afresh, since the branches above can change both the name and the selection.
    ShowDropDownName(selectedMacro_ >= 0 ? store.NameAt(selectedMacro_) : QString());
    UpdateMacroButtons();
    FlushImage(s_.page.get(), false);
}

void TSetupMacroMode::CancelMacroName()
{
    MacroStore& store = GetMacroStore();
    HideNameEditor();
    if (selectedMacro_ >= 0 && store.NameAt(selectedMacro_).isEmpty()) {
        store.Delete(selectedMacro_);
        RebuildMacroMenu();
        // The deletion may have removed the last row: with return row 3 and three macros left, row
        // 2 is selected, and an empty library gives -1.
        SelectMacroRow(std::min(listReturnIndex_, store.Count() - 1));
    } else if (namePermanent_) {
        s_.nameEdit->setText(selectedMacro_ >= 0 ? store.NameAt(selectedMacro_) : QString());
    }
}
