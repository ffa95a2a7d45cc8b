/*
 * Shows the shared balloon as a single tooltip-style label that is created on first use and then
 * only hidden and reused, while the title, anchor and direction are kept for queries.
 */
#include "skin/BalloonHint.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kDisplayMs = 5000;
}

QLabel* TBalloonHint::label()
{
    if (!label_) {
        label_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        label_->setStyleSheet(QStringLiteral(
            "QLabel { background: #ffffe1; color: black; border: 1px solid #767676; padding: 4px; font-weight: bold; }"));
        // The static hint outlives the application object, so the label is deleted at quit.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, label_.data(), &QObject::deleteLater);
    }
    return label_;
}

void TBalloonHint::show(const QPoint& anchor, bool downward, const QString& title)
{
    title_ = title;
    anchor_ = anchor;
    downward_ = downward;
    showing_ = true;
    QLabel* l = label();
    l->setText(title);
    l->adjustSize();
    // The size must be settled first: opening upward from y 200 with height 26 puts the top at
    // 174.
    l->move(downward ? anchor : QPoint(anchor.x(), anchor.y() - l->height()));
    l->show();
    // The balloon goes away by itself after a while, like a tooltip.
    QTimer::singleShot(kDisplayMs, l, [this, shown = title] {
        // A timer left from an earlier title must not hide a newer one.
        if (showing_ && title_ == shown)
            cancel();
    });
}

void TBalloonHint::cancel()
{
    showing_ = false;
    if (label_)
        label_->hide();
}

bool TBalloonHint::isShowing() const
{
    return showing_;
}

TBalloonHint& SkinBalloonHint()
{
    static TBalloonHint hint;
    return hint;
}
