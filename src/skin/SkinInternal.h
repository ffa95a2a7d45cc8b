#pragma once
// Helpers shared by the skin toolkit's own files.
#include "skin/Skin.h"

class QPainter;

// Lays out the caption and hit area after the caption, style or rectangle changed.
void ApplyCaption(TSkin* page, TSkinButton* button, const QString& text, bool forceRedraw);
// Draws an element with its hidden look even when alwaysDraw is clear.
void DrawHiddenButton(TSkin* page, TSkinButton* button);
// Pages made while draws are deferred (SkinDeferredDraws.h): a draw of such
// a page is only noted (true), until the deferral ends.
void NoteNewPage(TSkin* page);
void ForgetPage(const TSkin* page);
bool DeferDraw(TSkin* page, TSkinButton* button, bool hidden);
// Sets on; for a grouped toggle the others of the group that are on go off.
// Redraws what changed, without flushing.
void SwitchButtonOn(TSkin* page, TSkinButton* button, bool on);
// Mouse-leave timer tick.
void OnLeaveTimer(TSkin* page);
// The font of a caption look on the page's canvas.
QFont LookFont(const TSkin* page, const TCaptionLook& look);
// Draws a caption of the given look into a rectangle (single line with
// ellipsis, or word wrap) clipped to clip.
void DrawCaptionText(QPainter& painter, const TSkin* page, const TSkinButton* button, const QString& text,
                     const TCaptionLook& look, const TRect& rect, const TRect& clip);
QRect ToQRect(const TRect& r);
// Kind-specific parts of the mouse update, drawing and clicks.
bool UpdateKindParts(TSkin* page, TSkinButton* button, int x, int y, bool down, bool foreground);
void DrawKindElement(TSkin* page, TSkinButton* button); // spin, slider, progress
void DrawKindExtras(TSkin* page, TSkinButton* button);  // swatch fill, tint
void TintRect(TSkin* page, TSkinButton* button, const TRect& rect);
// Tints an element again over the look it was last drawn with: only the
// pixels its tint colours are taken from the look. False when the page has
// no colour mask (the element is then drawn whole).
bool RetintFromLook(TSkin* page, TSkinButton* button, const TSkinLook& look);
// A slider's thumb and fill, which may reach beyond its track.
QRect SliderDrawnArea(const TSkinButton* button);
// Whether a click on a spin box or slider is an event (the value changes here).
bool KindClickIsEvent(TSkin* page, TSkinButton* button, bool down, bool foreground);
// Updates one part with the state machine of the main part.
bool UpdatePart(TSkinButton* button, TSkinPart& part, int x, int y, bool down, bool foreground, bool isSubPart);
