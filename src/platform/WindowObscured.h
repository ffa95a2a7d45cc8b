#pragma once
// Whether a window lies wholly under others, as the X server reports it
// (visibility notifications of the window). Unknown counts as not covered:
// before the first report, away from X, or under a compositing window manager,
// which never reports a window covered.
class QWindow;

bool IsWindowFullyCovered(const QWindow* window);
