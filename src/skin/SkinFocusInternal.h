#pragma once
// Shared by the skin's keyboard operation and its accessibility.
#include "skin/SkinKeyboard.h"

#include <QString>

// What assistive tools call an element: the name a page gave it, its
// caption, a text of the name table for an element that shows a picture
// only, its hint, and at last its name in the skin file.
QString ElementAccessName(const TSkin* page, const TSkinButton* button);
QString ElementAccessDescription(const TSkinButton* button);
// A QAccessible::Role.
int ElementAccessRole(const TSkinButton* button);
// An element of the skin set that opens a menu.
bool OpensMenu(const QString& element);

// Moves a slider or spin box as a key does (arrows, Page Up/Down, Home/End);
// false for another key.
bool StepElement(TSkin* page, TSkinButton* button, int key);

// Announcements to assistive tools (nothing while none listens).
void AnnounceFocus(TSkin* page, TSkinButton* button);
void AnnounceValue(TSkin* page, TSkinButton* button);
void AnnounceState(TSkin* page, TSkinButton* button);
void InstallSkinAccessibility();
