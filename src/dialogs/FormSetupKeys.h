#pragma once
// The macro window's key modes: a key combination, and a repeated mouse click
// or key (fire). Both write their assignment into the store's working record.
#include "dialogs/FormSetupInternal.h"

// What the key modes share: the key field, which names the last key pressed.
class TSetupKeyMode {
public:
    explicit TSetupKeyMode(setup::SetupParts& parts) : s_(parts) {}
    virtual ~TSetupKeyMode() = default;

    virtual void SetUp() = 0;
    // Writes the assignment into the working record; false when it names no key.
    virtual bool Ok() = 0;
    void SetKeyField(uint16_t word);

protected:
    setup::SetupParts& s_;
    uint16_t keyWord_ = 0;
};

class TSetupComboMode : public TSetupKeyMode {
public:
    using TSetupKeyMode::TSetupKeyMode;
    void SetUp() override;
    bool Ok() override;
    void OnClick(const QString& name);

private:
    void Show();
};

// Both fire modes: a mouse button (chosen from a menu) or a key, repeated.
class TSetupFireMode : public TSetupKeyMode {
public:
    using TSetupKeyMode::TSetupKeyMode;
    void SetUp() override;
    bool Ok() override;
    void OnClick(const QString& name);
    void PickButton(int index);

private:
    void Show();

    int fireChoice_ = 0;
};

namespace setup {
// The caption of a key-mode assignment (a combination, a mouse button or a key).
QString KeyModeText(int mode, const MacroRecord& record);
} // namespace setup
