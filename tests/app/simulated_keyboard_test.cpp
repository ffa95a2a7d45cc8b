// The emulated keyboard that "Simulate" plugs in keeps its memory in the data
// folder, so what was applied is still there when the program starts again.
#include "MainWindowFixture.h"

using namespace apptest;

TEST_F(MainWindowTest, AppliedSettingsSurviveARestartWithTheSimulatedKeyboard)
{
    Start();
    ProfileRecord& applied = profileRecords[size_t(keyboard().selectedProfile)];
    applied.deviceSettings.settings.gameMode = 1;
    applied.deviceSettings.settings.sideEffect = 9;
    applied.keySlots[4].data.caption = 37;
    ASSERT_TRUE(Click("Apply"));
    ASSERT_EQ(emulator().Memory()[emu::kGameMode], 1);

    // At attach the program takes over what the keyboard holds.
    form.reset();
    Start();
    EXPECT_EQ(emulator().Memory()[emu::kGameMode], 1);
    const ProfileRecord& active = profileRecords[size_t(keyboard().activeProfile)];
    EXPECT_EQ(active.deviceSettings.settings.gameMode, 1);
    EXPECT_EQ(active.deviceSettings.settings.sideEffect, 9);
    EXPECT_EQ(active.keySlots[4].data.caption, 37);
}
