// The first letter of a skinned menu's item selects it: the next item with
// that letter is highlighted, and the only one is chosen at once.
#include "skin/SkinKeyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// Doubled ampersands are parked as \x01 while the single mnemonic marks are removed, then return
// as one literal ampersand: "&save" gives S, "&&x" gives an ampersand. Empty text gives a null
// QChar, which matches no typed letter or digit.
QChar FirstLetter(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.trimmed();
    return text.isEmpty() ? QChar() : text.front().toUpper();
}

class TMenuLetterKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier) || key->text().size() != 1 ||
            !key->text().front().isLetterOrNumber())
            return false;
        const QChar letter = key->text().front().toUpper();
        QList<QAction*> matches;
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->isEnabled() && !action->isSeparator() && FirstLetter(action->text()) == letter)
                matches << action;
        if (matches.isEmpty())
            return false;
        // indexOf gives -1 when the active item is no match, so the next index is 0; with three
        // matches and the last active, (2 + 1) % 3 wraps to the first.
        const qsizetype at = matches.indexOf(menu->activeAction());
        menu->setActiveAction(matches[(at + 1) % matches.size()]);
        if (matches.size() == 1) {
            // This Return passes through the same filter, but its text is empty, so it goes on to
            // the menu.
            QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &choose);
        }
        return true;
    }
};

} // namespace

void InstallMenuLetterKeys(QMenu* menu)
{
    // One filter serves all menus; the QPointer turns null if the application deletes it.
    static QPointer<TMenuLetterKeys> keys;
    if (!keys)
        keys = new TMenuLetterKeys(QCoreApplication::instance());
    if (menu)
        menu->installEventFilter(keys);
}
