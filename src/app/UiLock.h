#pragma once
// Nested disabling of a window's controls: the outermost disable remembers
// which direct child controls were enabled and disables them all; the
// matching enable puts each back as it was.
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

class TUiLock {
public:
    enum class Change { None, Locked, Unlocked };

    explicit TUiLock(QWidget* window) : window_(window) {}

    // Locked or Unlocked only on the outermost transition.
    Change SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    int Depth() const { return depth_; }

private:
    void Lock();
    void Unlock();

    QWidget* window_;
    bool enabled_ = true;
    int depth_ = 0;
    std::vector<std::pair<QPointer<QWidget>, bool>> remembered_;
};
