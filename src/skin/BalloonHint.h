#pragma once
// The balloon hint shared by all skin pages: a small frameless window with a
// bold title, anchored at a point and opening upward or downward to the right.
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>

class TBalloonHint {
public:
    // Shows the title at a screen anchor; downward opens below the anchor.
    void show(const QPoint& anchor, bool downward, const QString& title);
    void cancel();
    bool isShowing() const;
    QString title() const { return title_; }
    QPoint anchor() const { return anchor_; }
    bool opensDownward() const { return downward_; }

private:
    QLabel* label();

    QPointer<QLabel> label_; // deleted when the application quits
    QString title_;
    QPoint anchor_;
    bool downward_ = false;
    bool showing_ = false;
};

// The process-wide balloon (the main window hands it out as its hint component).
TBalloonHint& SkinBalloonHint();
