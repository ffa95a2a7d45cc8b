#pragma once
// The editor window's text dialog: a program to launch or a string to type.
#include <QString>

class TFormEdit;

class TEditTextMode {
public:
    explicit TEditTextMode(TFormEdit& form) : form_(form) {}

    // 1 OK, 2 cancel.
    int Run(const QString& skinFile, const QString& initialText, const QString& title, const QString& hint,
            const QString& secondHint);
    // The text as last committed (after OK: the result).
    QString Committed() const { return committedText_; }
    void OnClick(const QString& name);

private:
    void CommitText();
    void ShowText();

    TFormEdit& form_;
    QString committedText_;
};
