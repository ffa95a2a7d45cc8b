#pragma once
// The small skinned window of a start without a keyboard: says that none was
// found and what to check (the cable; the access rule and group when a
// keyboard is present but cannot be opened). It has a task-bar entry, so
// minimising it keeps it reachable; the main window takes its place as soon
// as the keyboard arrives.
#include "skin/Skin.h"

#include <QWidget>

class TSkinImage;

inline const QString kNoKeyboardSkin = QStringLiteral("skin_no_keyboard.ini");

class TNoKeyboardWindow : public QWidget {
    Q_OBJECT
public:
    explicit TNoKeyboardWindow(QWidget* parent = nullptr);
    ~TNoKeyboardWindow() override;

    // Shows (or raises) the window; accessDenied picks what to check, hasTray
    // how to open it again.
    bool ShowNotice(bool accessDenied, bool hasTray);
    TSkin* page() const { return page_.get(); }
    TSkinImage* Image() const { return image_; }

private:
    void OnSkinClick(TSkin* page, TSkinButton* button);
    void ApplyTexts(bool accessDenied, bool hasTray);

    TSkinImage* image_ = nullptr;
    TSkinPtr page_;
};
