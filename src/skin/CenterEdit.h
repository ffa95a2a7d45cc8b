#pragma once
// Edit controls laid over skin pictures: no frame, text centred horizontally.
// TCenterEdit is used for numbers, TTntCenterEdit for key names; both hold
// Unicode text here.
#include <QLineEdit>

class TCenterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCenterEdit(QWidget* owner = nullptr);
};

class TTntCenterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTntCenterEdit(QWidget* owner = nullptr);
};
