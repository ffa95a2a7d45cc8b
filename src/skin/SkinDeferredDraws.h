#pragma once
// While a start builds its windows, element draws are only noted: before
// anyone can see them, most elements would be drawn several times over
// (built, given their texts and font, given the keyboard's settings). Each
// page made meanwhile is drawn once, in full, when the deferral ends: at the
// latest when the first window is about to be shown.
void BeginDeferredDraws();
// Draws every page made since BeginDeferredDraws; nothing when none waits.
void EndDeferredDraws();
