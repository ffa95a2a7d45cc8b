#pragma once
// The macro manager's insert page: recording into the event list before or
// after the chosen entry, or inserting a delay there, with its own delay
// settings. Cancel restores the macro as it was when the page opened.
#include "dialogs/FormSetupInternal.h"

#include <optional>
#include <vector>

class TSetupInsertPage {
public:
    explicit TSetupInsertPage(setup::SetupParts& parts);

    void SetUpMenu();
    void CreatePages(const TSkin* mainPage);
    void ReleasePages();
    bool HasPages() const { return insertPage_ && insertDelayPage_; }
    // The open page (null when closed); the delay page only for a delay choice.
    TSkin* Page() const;
    TSkin* DelayPage() const;
    bool IsOpen() const { return open_; }
    // The delay settings recording uses while the page is open.
    const MacroRecord& Header() const { return header_; }

    void Open(int choice);
    void Close();
    // Forgets an open page and its snapshot without touching the pages (a new opening of the window).
    void Forget();
    void DropSnapshot() { snapshot_.reset(); }
    void PickChoice(int choice);
    // The main page's insert toggle.
    void OnToggleClick(const QString& name);
    void ClickElement(const QString& name);
    void Update();

private:
    struct Snapshot {
        MacroRecord record;
        int topRow = 0;
        std::vector<int> selection;
        int focus = -1;
        int count = 0;
    };

    void StyleCaptions(TSkin* page);
    void OnClick(TSkin* page, TSkinButton* button);
    void StartRecord();
    void Ok();
    void Cancel();

    setup::SetupParts& s_;
    TSkinPtr insertPage_;
    TSkinPtr insertDelayPage_;
    bool open_ = false;
    int choice_ = 1;
    MacroRecord header_;
    std::optional<Snapshot> snapshot_;
};
