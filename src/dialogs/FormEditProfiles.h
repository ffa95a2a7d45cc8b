#pragma once
// The editor window's profile manager: names of the five profiles and the
// program whose start makes each one active, applied through the main
// window's exchange.
#include "dialogs/ProfileExchangeBlock.h"

#include <QRect>
#include <QString>

class TFormEdit;

class TEditProfileMode {
public:
    explicit TEditProfileMode(TFormEdit& form) : form_(form) {}

    // Works on a copy of block; on 1 the block gets the copy.
    int Run(const QString& skinFile, ProfileExchangeBlock* block, const QRect& placement);
    const ProfileExchangeBlock& Block() const { return block_; }
    bool OnClick(const QString& name);

private:
    void ChooseProfile(int index, bool name, bool path);
    void BuildPage();
    void CommitName();
    void CommitPath();
    void ShowName();
    void ShowPath();
    void ApplyProfiles();
    void ImportProfile();

    TFormEdit& form_;
    ProfileExchangeBlock block_{};
    ProfileExchangeBlock* callerBlock_ = nullptr;
};
