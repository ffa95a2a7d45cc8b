#pragma once
// The assignment page: the functions of G1..G10 and the game mode with its
// options.
#include "skin/Skin.h"

class TClassDevice5172;
class TKeyboardPages;
class IMainWindow;

class TAssignmentPage {
public:
    explicit TAssignmentPage(TKeyboardPages& pages);

    void Build(TSkin* page);
    void ApplyTexts();
    void Refresh();
    // The caption of G key `key` from the selected profile.
    void ShowKeyCaption(int key);
    void OnClick(TSkin* page, const QString& name);

private:
    TSkin* Page() const;

    TKeyboardPages& pages_;
    TClassDevice5172& device_;
    IMainWindow& main_;
};
