#pragma once
// Acting on a pop-up menu that the next call opens and runs modally. The
// menu may take a while to appear on a loaded machine, so this waits for it
// instead of guessing a delay.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRect>
#include <QTimer>

#include <functional>
#include <vector>

inline void WhenPopupShows(std::function<void(QMenu*)> act)
{
    constexpr int kPollMs = 5;
    constexpr int kGiveUpMs = 10000;
    auto* poll = new QTimer(qApp);
    poll->setInterval(kPollMs);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act), waited = 0, seen = (QMenu*)nullptr]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        waited += kPollMs;
        // Acted on at its second sighting, once the menu has settled.
        const bool settled = menu && menu == seen && menu->isVisible();
        seen = menu;
        if (!settled && waited < kGiveUpMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (settled)
            act(menu);
    });
    poll->start();
}

// Picks item `index` of the next menu (an index out of range just closes it
// with Return); `opened` receives where the menu was shown.
inline void ChooseInNextMenu(int index, QRect* opened = nullptr)
{
    WhenPopupShows([index, opened](QMenu* menu) {
        if (opened)
            *opened = menu->geometry();
        const QList<QAction*> actions = menu->actions();
        if (index >= 0 && index < actions.size())
            menu->setActiveAction(actions[index]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
}

// Indices of the items of the next menu that carry a check mark, then closes it.
inline void CheckedInNextMenu(std::vector<int>* checked)
{
    WhenPopupShows([checked](QMenu* menu) {
        checked->clear();
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i]->isChecked())
                checked->push_back(i);
        menu->close();
    });
}

inline void CloseNextPopup()
{
    WhenPopupShows([](QMenu* menu) { menu->close(); });
}
