/*
 * Counts nested disable calls and touches the window only when the count leaves zero or returns to
 * it. Lock takes the snapshot that Unlock uses up.
 */
#include "app/UiLock.h"

namespace {
// Controls beyond this many are not remembered and come back enabled.
constexpr int kRememberedControls = 8192;
} // namespace

TUiLock::Change TUiLock::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled) {
        // Two disables and two enables take the depth through 1, 2, 1 and 0: the first call
        // reports Locked, the last Unlocked.
        if (depth_++ != 0)
            return Change::None;
        Lock();
        return Change::Locked;
    }
    // An enable without a matching disable leaves the depth at 0.
    if (depth_ == 0 || --depth_ != 0)
        return Change::None;
    Unlock();
    return Change::Unlocked;
}

void TUiLock::Lock()
{
    window_->setCursor(Qt::WaitCursor);
    remembered_.clear();
    const QList<QWidget*> controls = window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < controls.size(); ++i) {
        if (i < kRememberedControls)
            remembered_.emplace_back(controls[i], controls[i]->isEnabled());
        controls[i]->setEnabled(false);
    }
}

void TUiLock::Unlock()
{
    window_->unsetCursor();
    const QList<QWidget*> controls = window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < controls.size(); ++i)
        if (i >= kRememberedControls)
            controls[i]->setEnabled(true);
    // The guarded pointer is null for a control destroyed meanwhile.
    for (auto& [control, wasEnabled] : remembered_)
        if (control)
            control->setEnabled(wasEnabled);
    remembered_.clear();
}
