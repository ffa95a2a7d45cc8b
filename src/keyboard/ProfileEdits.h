#pragma once
// Edits of the five profile records as the windows make them. Each goes
// through the record's named edit functions, which keep its sums right, and
// is announced once as a ProfileChange: the windows follow it to show the
// change, then the keyboard follows it to preview the change.
#include "device/ClassDevice.h"
#include "keyboard/ProfileRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// What an edit changed in a profile.
enum ProfilePart : uint32_t {
    kPartLighting = 0x001,    // effect, side effect, user mode, effect colour
    kPartLightLevel = 0x002,  // brightness and effect speed
    kPartKeyMode = 0x004,     // 16-key or N-key rollover
    kPartGameMode = 0x008,    // game mode and its options
    kPartPaintColour = 0x010, // the colour keys are painted with
    kPartKeyColours = 0x020,  // the key colour map
    kPartRepeatDelay = 0x040,
    kPartRepeatRate = 0x080,
    kPartKeySlot = 0x100,     // a G key's function, launch path or text
};
// The parts the keyboard's settings block holds.
constexpr uint32_t kSettingsParts = kPartLighting | kPartLightLevel | kPartKeyMode | kPartGameMode;

struct ProfileChange {
    int profile = -1;
    uint32_t parts = 0;
    int key = -1; // the G key of a kPartKeySlot change
};

class ProfileEdits {
public:
    using Follower = std::function<void(const ProfileChange&)>;
    // The windows show an edit before the keyboard previews it: what showing
    // settles (the key selection, lock-key overrides) goes with the preview.
    enum class Stage { Show, Preview };

    explicit ProfileEdits(std::array<ProfileRecord, kProfileCount>& records) : records_(records) {}
    ProfileEdits(const ProfileEdits&) = delete;
    ProfileEdits& operator=(const ProfileEdits&) = delete;

    // A follower is told of every change until it stops following.
    int Follow(Stage stage, Follower follower);
    void Unfollow(int id);

    void SetEffect(int profile, int group, int variant);
    void SetSideEffect(int profile, int sideEffect);
    void SetUserMode(int profile, bool on);
    void SetEffectColour(int profile, int colour);
    void SetBrightness(int profile, int level);
    void SetEffectSpeed(int profile, int speed);
    void SetRolloverMode(int profile, bool nKey);
    void SetGameMode(int profile, bool on);
    void SetGameOption(int profile, uint8_t option, bool on);
    void SetRepeatDelay(int profile, int delay);
    void SetRepeatRate(int profile, int rate);
    // Keys by matrix code (codes that name no key are passed over).
    void SetKeyColours(int profile, const std::vector<int>& matrixCodes, int value);
    // Chooses the painting colour and paints keys with value, as one change.
    void PaintKeys(int profile, int paintColour, const std::vector<int>& matrixCodes, int value);
    // An edit of a G key made by a dialog through the record's edit functions;
    // announced when it returns true (the user may cancel).
    bool EditKeySlot(int profile, int key, const std::function<bool(ProfileRecord&)>& edit);

private:
    // Runs edit on the profile's record and announces what it changed.
    void Edit(int profile, uint32_t parts, const std::function<void(ProfileRecord&)>& edit);
    void Announce(const ProfileChange& change);
    void DropUnfollowed();

    struct Following {
        int id;
        Stage stage;
        Follower follower; // empty once unfollowed during an announcement
    };
    std::array<ProfileRecord, kProfileCount>& records_;
    std::vector<Following> followers_;
    int nextId_ = 1;
    int announcing_ = 0;
};
