// The emulated keyboard that "Simulate" plugs in keeps its memory in the data
// folder, so what was applied is still there when the program starts again.
#include "MainWindowFixture.h"
#include "texts/TextTables.h"

#include <cstring>

using namespace apptest;

TEST_F(MainWindowTest, AppliedSettingsSurviveARestartWithTheSimulatedKeyboard)
{
    Start();
    ProfileRecord& applied = keyboard().Profiles().records[size_t(keyboard().selectedProfile)];
    applied.deviceSettings.settings.gameMode = 1;
    applied.deviceSettings.settings.sideEffect = 9;
    applied.keySlots[4].data.caption = 37;
    ASSERT_TRUE(Click("Apply"));
    ASSERT_EQ(emulator().Memory()[emu::kGameMode], 1);

    // At attach the program takes over what the keyboard holds.
    form.reset();
    Start();
    EXPECT_EQ(emulator().Memory()[emu::kGameMode], 1);
    const ProfileRecord& active = keyboard().Profiles().records[size_t(keyboard().activeProfile)];
    EXPECT_EQ(active.deviceSettings.settings.gameMode, 1);
    EXPECT_EQ(active.deviceSettings.settings.sideEffect, 9);
    EXPECT_EQ(active.keySlots[4].data.caption, 37);
}

// The user presses SAVE, the keyboard is pulled out half-way through, comes
// back and SAVE is pressed once more: the keyboard ends equal to the profile,
// and the user was told once that it did not take everything.
TEST_F(MainWindowTest, ASaveCutOffByAnUnplugIsToldAndFinishedByTheNextSave)
{
    QStringList told;
    SetMessageBoxTestHook([&](TFormHint* box) {
        const TSkinButton* message = FindButton(box->page(), "Caption Message");
        told << (message ? message->caption : QString());
        box->done(MESSAGE_CONFIRM);
    });
    Start();
    ProfileRecord& saved = keyboard().Profiles().records[size_t(keyboard().selectedProfile)];
    saved.deviceSettings.settings.brightness = 1;
    saved.deviceSettings.settings.sideEffect = 9;
    saved.keyColourMap.colours[30] = 4;
    saved.keySlots[6].data.caption = 37;
    emulator().InjectFault({EmulatorFault::Kind::UnplugAtTransfer, 6, 1, 0, 0});
    ASSERT_TRUE(Click("Apply"));
    ASSERT_TRUE(PumpUntil([&] { return !told.isEmpty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(told, QStringList{GetText(TextId::SettingsNotTaken)});

    emulator().ClearFaults();
    if (!controller().DeviceOf(&emulator()))
        controller().PlugIn(&emulator());
    ASSERT_TRUE(PumpUntil([&] { return keyboard().IsConnected() && !keyboard().busy; }, std::chrono::seconds(5)));
    WaitPumping(200);
    ASSERT_TRUE(Click("Apply"));
    WaitPumping(100);

    const ProfileRecord& profile = keyboard().Profiles().records[size_t(keyboard().activeProfile)];
    EXPECT_EQ(profile.deviceSettings.settings.brightness, 1);
    EXPECT_EQ(profile.keyColourMap.colours[30], 4);
    const uint8_t* memory = emulator().Memory().data();
    EXPECT_EQ(std::memcmp(memory, &profile.deviceSettings, sizeof profile.deviceSettings), 0);
    EXPECT_EQ(std::memcmp(memory + 256, &profile.keyColourMap, sizeof profile.keyColourMap), 0);
    EXPECT_EQ(std::memcmp(memory + 384, profile.slotImages, sizeof profile.slotImages), 0);
    EXPECT_TRUE(emulator().StoredSumsValid());
    EXPECT_EQ(told.size(), 1);
}
