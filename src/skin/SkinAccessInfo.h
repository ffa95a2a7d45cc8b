#pragma once
// What a page and its elements tell keyboard users and assistive tools beyond
// what the skin file says: names for elements that show a picture only, the
// role of elements that open a menu, the Tab order a page wants and which
// element Escape presses.
#include <QString>
#include <QStringList>

struct TElementAccess {
    QString name;        // empty: the caption, then the name table
    QString description;
    int role = -1;       // a QAccessible::Role; -1: from the element's kind
};

struct TPageAccess {
    QString name;
    QStringList tabOrder;  // elements named here come first, in this order
    QString cancelElement; // empty: "Cancel", then "Exit"
    bool graphic = false;  // the whole page is one picture: no Tab stops, no children
    QString description;
};
