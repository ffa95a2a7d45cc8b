/*
 * Changes a record in place and then calls the followers before returning, those of the Show stage
 * ahead of those of the Preview stage. The setters differ in the record function they call and the
 * part bits they announce; an index outside the profiles changes and announces nothing. Followers
 * may come and go while an announcement runs, so removal is put off until the outermost one has
 * ended.
 */
#include "keyboard/ProfileEdits.h"

#include <algorithm>

namespace {
bool IsProfile(int profile) { return profile >= 0 && profile < kProfileCount; }
} // namespace

int ProfileEdits::Follow(Stage stage, Follower follower)
{
    // Ids count upwards and are not reused, so a late Unfollow with an old id finds nothing.
    followers_.push_back({nextId_, stage, std::move(follower)});
    return nextId_++;
}

void ProfileEdits::Unfollow(int id)
{
    // The entry is emptied, not erased: erasing would shift the positions an Announce further up
    // the stack is counting through.
    for (Following& f : followers_)
        if (f.id == id)
            f.follower = nullptr;
    if (announcing_ == 0)
        DropUnfollowed();
}

void ProfileEdits::DropUnfollowed()
{
    std::erase_if(followers_, [](const Following& f) { return !f.follower; });
}

// A follower may pump events (a preview waits for replies), during which
// others may start or stop following: each is looked up afresh and called
// through a copy.
void ProfileEdits::Announce(const ProfileChange& change)
{
    // A counter, because a follower may make an edit that announces in turn. Going from 2 to 1
    // leaves the list alone; going from 1 to 0 cleans it.
    ++announcing_;
    for (Stage stage : {Stage::Show, Stage::Preview})
        for (size_t i = 0; i < followers_.size(); ++i)
            if (followers_[i].stage == stage && followers_[i].follower) {
                // Without the copy, a follower that unfollows itself would destroy the function it
                // is running in.
                const Follower follower = followers_[i].follower;
                follower(change);
            }
    if (--announcing_ == 0)
        DropUnfollowed();
}

void ProfileEdits::Edit(int profile, uint32_t parts, const std::function<void(ProfileRecord&)>& edit)
{
    if (!IsProfile(profile))
        return;
    // The record is changed before the announcement, so followers read the new values. Setting a
    // value it already has is announced as well.
    edit(records_[size_t(profile)]);
    Announce({profile, parts});
}

void ProfileEdits::SetEffect(int profile, int group, int variant)
{
    Edit(profile, kPartLighting, [&](ProfileRecord& r) { r.SetEffect(group, variant); });
}

void ProfileEdits::SetSideEffect(int profile, int sideEffect)
{
    Edit(profile, kPartLighting, [&](ProfileRecord& r) { r.SetSideEffect(sideEffect); });
}

void ProfileEdits::SetUserMode(int profile, bool on)
{
    Edit(profile, kPartLighting, [&](ProfileRecord& r) { r.SetUserMode(on); });
}

void ProfileEdits::SetEffectColour(int profile, int colour)
{
    Edit(profile, kPartLighting, [&](ProfileRecord& r) { r.SetEffectColour(colour); });
}

void ProfileEdits::SetBrightness(int profile, int level)
{
    Edit(profile, kPartLightLevel, [&](ProfileRecord& r) { r.SetBrightness(level); });
}

void ProfileEdits::SetEffectSpeed(int profile, int speed)
{
    Edit(profile, kPartLightLevel, [&](ProfileRecord& r) { r.SetEffectSpeed(speed); });
}

void ProfileEdits::SetRolloverMode(int profile, bool nKey)
{
    Edit(profile, kPartKeyMode, [&](ProfileRecord& r) { r.SetRolloverMode(nKey); });
}

void ProfileEdits::SetGameMode(int profile, bool on)
{
    Edit(profile, kPartGameMode, [&](ProfileRecord& r) { r.SetGameMode(on); });
}

void ProfileEdits::SetGameOption(int profile, uint8_t option, bool on)
{
    Edit(profile, kPartGameMode, [&](ProfileRecord& r) { r.SetGameOption(option, on); });
}

void ProfileEdits::SetRepeatDelay(int profile, int delay)
{
    Edit(profile, kPartRepeatDelay, [&](ProfileRecord& r) { r.SetRepeatDelay(delay); });
}

void ProfileEdits::SetRepeatRate(int profile, int rate)
{
    Edit(profile, kPartRepeatRate, [&](ProfileRecord& r) { r.SetRepeatRate(rate); });
}

void ProfileEdits::SetKeyColours(int profile, const std::vector<int>& matrixCodes, int value)
{
    Edit(profile, kPartKeyColours, [&](ProfileRecord& r) {
        // The loop sits inside one Edit, so painting many keys gives a single announcement.
        for (int code : matrixCodes)
            r.SetKeyColour(code, value);
    });
}

void ProfileEdits::PaintKeys(int profile, int paintColour, const std::vector<int>& matrixCodes, int value)
{
    // Without keys the parts are 0x010, with keys 0x030, so followers are not told of a colour map
    // change that did not happen.
    const uint32_t parts = kPartPaintColour | (matrixCodes.empty() ? 0u : uint32_t(kPartKeyColours));
    Edit(profile, parts, [&](ProfileRecord& r) {
        r.SetPaintColour(paintColour);
        for (int code : matrixCodes)
            r.SetKeyColour(code, value);
    });
}

bool ProfileEdits::EditKeySlot(int profile, int key, const std::function<bool(ProfileRecord&)>& edit)
{
    // The edit stands last so that it runs with valid indexes only. Returning false skips the
    // announcement, so edit must then leave the record as it was.
    if (!IsProfile(profile) || key < 0 || key >= kKeySlotCount || !edit(records_[size_t(profile)]))
        return false;
    Announce({profile, kPartKeySlot, key});
    return true;
}
