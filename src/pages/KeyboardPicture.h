#pragma once
// The keyboard picture laid over the pages at the backlight page's
// "Keyboard Pos": painted from the keyboard's LED snapshot, and in user mode
// the keys to select and paint.
#include "skin/Skin.h"

#include <cstdint>
#include <vector>

class TClassDevice5172;
class TKeyboardPages;
struct ProfileRecord;

class TKeyboardPicture {
public:
    explicit TKeyboardPicture(TKeyboardPages& pages);

    // Made over the backlight page at its "Keyboard Pos" (none without one).
    void Build(TSkin* backlightPage, QWidget* form, const QString& skinFolder, int left, int top);
    void Reset();
    TSkin* Skin() const { return picture_.get(); }
    // The picture's page file.
    static QString SkinFile();

    // Paints the picture from the LED snapshot: read afresh when read is set
    // (drawn only where it can be seen), else the one at hand, seen or not.
    void Refresh(bool read);
    void ClearKeySelection();
    // Keys take clicks and selections in user mode only; leaving it drops
    // the selection and the lock-key overrides.
    void EnableKeys(bool user);
    // Key list indices of the selected keys.
    std::vector<int> SelectedKeys() const;

    // The matrix code of key i of the key list, -1 when it has no light.
    int MatrixCodeOf(int key) const;
    // The matrix code of key i about to be painted (-1 without a light);
    // painting a lock key notes its override for the preview.
    int PaintedCode(int key);
    void SetKeyColour(ProfileRecord& record, int key, int value);
    int KeyColour(const ProfileRecord& record, int key) const;

private:
    void OnClick(TSkin* picture, TSkinButton* button);
    // Gives light (index in lights_) a colour and tint strength.
    void ShowLight(size_t light, uint32_t colour, int tint);
    bool CanBeSeen() const;

    TKeyboardPages& pages_;
    TClassDevice5172& device_;
    TSkinPtr picture_;
    // The picture's keys (in key list order), state LEDs and side LEDs, found
    // once: the picture is painted twenty times a second.
    std::vector<TSkinButton*> pictureLights_;
    // What each light of the picture was last given: its colour, and its tint
    // strength above it; none yet is a value no light is given.
    static constexpr uint64_t kNoLightGiven = ~uint64_t(0);
    std::vector<uint64_t> lightsGiven_;
    bool refreshingPicture_ = false;
};
