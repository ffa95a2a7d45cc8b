#pragma once
// Shared by the files of the macro window: element names, text indices,
// small helpers and the parts every mode works on.
#include "dialogs/FormSetup.h"
#include "macro/MacroEventList.h"
#include "macro/MacroRecorder.h"
#include "skin/Skin.h"

#include <QString>

class QLineEdit;
class QMenu;
class QWidget;
class TCenterEdit;
class TKeyTap;
class TMacroDataList;
class TMacroNameList;
class TSkinImage;
class TTntCenterEdit;
class TSetupMacroMode;
class TSetupRecorder;
class TSetupInsertPage;
class TSetupComboMode;
class TSetupFireMode;

namespace setup {

inline QString S(const char* latin1) { return QString::fromLatin1(latin1); }

// What the modes of the window share: the frame's page and controls, the
// recording, and the modes themselves, which call on one another.
struct SetupParts {
    TFormSetup* window = nullptr;
    int mode = MacroManager;
    bool shown = false;
    TSkinPtr page;
    TSkinImage* image = nullptr;
    TSkinImage* insertImage = nullptr;
    TSkinImage* insertDelayImage = nullptr;

    TMacroNameList* macroList = nullptr;
    QLineEdit* nameEdit = nullptr;
    TMacroDataList* eventList = nullptr;
    QLineEdit* delayEdit = nullptr;
    int delayEditRow = -1;
    TCenterEdit* repeatEdit = nullptr;
    TCenterEdit* fixedDelayEdit = nullptr;
    TCenterEdit* speedEdit = nullptr;
    TCenterEdit* fixedDelay1Edit = nullptr;
    TCenterEdit* insertDelayEdit = nullptr;
    TTntCenterEdit* keyEdit = nullptr;
    QMenu* popup = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* insertMenu = nullptr;

    MacroEventList events;
    MacroRecorder recorder;
    TKeyTap* tap = nullptr;

    TSetupMacroMode* macros = nullptr;
    TSetupRecorder* recording = nullptr;
    TSetupInsertPage* insert = nullptr;
    TSetupComboMode* combo = nullptr;
    TSetupFireMode* fire = nullptr;
};

bool IsMacroMode(int mode);

// Captions: labels are inert, buttons react.
void Label(TSkin* page, const QString& name, const QString& text, int size = 10, int align = -1, bool bold = false);
void ButtonCaption(TSkin* page, const QString& name, const QString& text, int size = 10);
// A click on an element as the mouse gives it: a toggle flips (or joins its group's choice) first.
void PressElement(TSkin* page, const QString& name);

// Controls over page elements, in the element's font and colours.
void PlaceOn(TSkin* page, const QString& element, QWidget* control, bool focus = false);
void LayOutNumberField(TSkin* page, const QString& field, const QString& caption, const QString& picture,
                       QWidget* control);
// The part of the page's picture that a list covers.
QImage PageUnder(const TSkin* page, const TSkinButton* area);

// Number fields by the names tests and the driver use ("repeat", "fixed", ...).
TCenterEdit* NumberEdit(const SetupParts& parts, const QString& field);
int FieldValue(const TCenterEdit* edit, int fallback);
// Numbers only, clamped to the field's range on every change.
void ClampField(const SetupParts& parts, TCenterEdit* edit);

// The delay and repeat radio groups, on the main page and on the insert page.
void ShowDelayRadios(TSkin* page, const MacroRecord& header);
void ApplyDelayRadio(TSkin* page, MacroRecord& header, const QString& name);
// One radio of a group on (switching one off would clear the whole group).
void ChooseRadio(TSkin* page, const QStringList& names, int chosen);

} // namespace setup
