#pragma once
// The skinned message box: one modal, borderless window that shows questions
// and notices. The skin file decides its look and which buttons exist.
#include "skin/MainWindowAccess.h"
#include "skin/Skin.h"

#include <QDialog>
#include <functional>

class TSkinImage;

// Skin files of the two kinds of box.
inline const QString kMessageSkin = QStringLiteral("skin_message.ini");
inline const QString kMessageHintSkin = QStringLiteral("skin_message_hint.ini");

constexpr int MESSAGE_CONFIRM = 1;
constexpr int MESSAGE_CANCEL = 2;

class TFormHint : public QDialog {
    Q_OBJECT
public:
    // `main` may be null: the box is then centred on the primary screen.
    explicit TFormHint(IMainWindow* main, QWidget* parent = nullptr);
    ~TFormHint() override;

    // 1 when the user chose "Ok", otherwise 2 (also when the skin fails to load).
    int ShowMessageBox(const QString& skinFile, const QString& message, const QString& title, const QString& note);

    TSkin* page() const { return page_.get(); }
    TSkinImage* Image1 = nullptr;

    // Closing without a choice (Escape, window close) answers cancel.
    void reject() override;

private:
    void OnSkinClick(TSkin* page, TSkinButton* button);
    void StyleElements(const QString& message, const QString& title, const QString& note);

    IMainWindow* main_;
    TSkinPtr page_;
};

// Tests answer boxes through this hook: it runs once the box is up, inside its
// modal loop, and must close it (by clicking an element or calling done()).
// Without a hook on a platform without a display, the box is not shown: its
// texts go to standard error and the answer is confirm, so an unattended run
// never blocks.
void SetMessageBoxTestHook(std::function<void(TFormHint*)> hook);

// The process-wide box: the one the main window made, or one without a main
// window made on first use.
TFormHint* MessageBoxForm();
int ShowMessageBox(const QString& skinFile, const QString& message, const QString& title, const QString& note);
