#pragma once
// What the main skin page's elements do, and "Apply" and "Reset" across
// every device.
class TForm1;

class TMainPageActions {
public:
    explicit TMainPageActions(TForm1& form) : form_(form) {}

    // An element's action (index in the main layout's action table), or a page tab when action < 0.
    void Run(int action, int tab);
    // Every device's edits made active and saved, or thrown away.
    void ApplyChanges();
    void DiscardChanges();
    bool HasUnappliedChanges() const;

private:
    void ResetDefaultClicked();

    TForm1& form_;
};
