#pragma once
// Keyboard operation of skinned windows. Tab and Shift+Tab move the keyboard
// focus over the shown, enabled elements of every page of a window, and over
// the edit boxes and lists laid on them, in reading order (or the order a
// page gives); the skin marks the focused element with a ring in its accent
// colour, and a mouse click takes the mark away again. Space and Enter press
// the focused element through the same path as a click; arrows, Page Up/Down
// and Home/End move sliders and spin boxes and step through a toggle group;
// Escape presses a dialog's Cancel. Keys the recorder swallows never get here.
#include "skin/Skin.h"

#include <QStringList>
#include <functional>
#include <vector>

class QKeyEvent;
class QMenu;
class QWidget;

// Installs the application-wide key handling and the skin pages'
// accessibility once; every skin image control calls it.
void InstallSkinKeyboard();

// One stop of a window's Tab order: an element of a page, or a widget of the window.
struct TFocusStop {
    TSkinImage* image = nullptr;
    TSkinButton* button = nullptr;
    QWidget* widget = nullptr;
};
// The window's Tab order as it is now.
std::vector<TFocusStop> FocusOrder(QWidget* window);

// The element that has the keyboard focus in the window; null when none has
// (or an edit box or list has it).
TSkinButton* FocusedElement(const QWidget* window, TSkin** page = nullptr);
// Gives an element the keyboard focus, marked and announced.
void FocusElement(TSkin* page, TSkinButton* button);
// Takes the keyboard focus and its mark away from the window's elements.
void ClearSkinFocus(QWidget* window);

// Presses an element as a mouse click on it would.
void PressElement(TSkin* page, TSkinButton* button);

// Keys a window handles before its pages (switching pages); true when used.
using TWindowKeys = std::function<bool(const QKeyEvent& key)>;
void SetWindowKeys(QWidget* window, TWindowKeys keys);

// What a page gives: its Tab order (elements named come first, in order),
// the element Escape presses, and names and roles for its elements.
void SetTabOrder(TSkin* page, const QStringList& elements);
void SetCancelElement(TSkin* page, const QString& element);
void SetElementName(TSkin* page, const QString& element, const QString& name, const QString& description = {});
void SetElementRole(TSkin* page, const QStringList& elements, int accessibleRole);
// The whole page is one picture for keyboard and assistive tools.
void MakePageGraphic(TSkin* page, const QString& name, const QString& description);

// The first letter of an item selects it in a skinned menu.
void InstallMenuLetterKeys(QMenu* menu);

// The colour of the focus mark (0x00BBGGRR).
constexpr uint32_t kFocusRingColour = 0x2A1EDE;
