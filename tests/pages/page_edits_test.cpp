// A click on a page changes the selected profile through the record's edits:
// the record keeps its own sums, and the keyboard gets one preview of exactly
// what the record holds.
#include "PagesFixture.h"
#include "skin/SkinKinds.h"
#include "texts/TextTables.h"

#include <cstring>

namespace {
using P = TKeyboardPages;

int CountCode(const std::vector<SentCommand>& commands, int code)
{
    int n = 0;
    for (const SentCommand& c : commands)
        n += c.code == code;
    return n;
}

// The map holds the matrix code plus one: code 20 is searched for as 21. The result is -1 if the
// layout has no such key, so check it before using it as an index.
int KeyWithMatrixCode(const KeyboardLayout& layout, int code)
{
    for (int i = 0; i < kKeyListSize; ++i)
        if (layout.keyMatrixMap[size_t(i)] == code + 1)
            return i;
    return -1;
}
} // namespace

TEST_F(PagesTest, ASliderClickSendsOnePreviewOfTheRecordsOwnSettingsBlock)
{
    TSkin* page = Page(P::kBacklightPage);
    const TRect track = FindButton(page, "Brightness")->main.rect;
    const size_t mark = Mark();
    // Two pixels inside the left end, at mid height, is position 0 of the slider.
    ClickAt(page, QPoint(track.left + 2, (track.top + track.bottom) / 2));
    const auto commands = Commands(mark);
    EXPECT_EQ(CountCode(commands, kbd::kBeginPreview), 1);
    EXPECT_EQ(CountCode(commands, kbd::kWriteSettingsMemory), 1);
    const QByteArray sent = LastSettingsWrite(mark);
    // The whole block is sent, not just the changed byte; the comparison with the held block below
    // relies on that.
    ASSERT_EQ(sent.size(), 24);
    const SettingsBlock& held = Selected().deviceSettings;
    EXPECT_EQ(held.settings.brightness, 0);
    // The record's sum is right without the preview mending it.
    EXPECT_TRUE(HasValidBlockSum(held));
    // Equal bytes, the sum included, mean that the preview sends the record's block as it is and
    // corrects nothing on the way.
    EXPECT_EQ(sent, QByteArray(reinterpret_cast<const char*>(&held), sizeof held));
    // The record has a sum of its own besides that of the block, and an edit must leave both
    // valid.
    EXPECT_TRUE(HasValidRecordSum(Selected()));
}

TEST_F(PagesTest, PaintingSelectedKeysIsOneColourMapPreviewAndTheMapKeepsItsSum)
{
    ProfileRecord& record = Selected();
    record.deviceSettings.settings.userMode = 1;
    pages->RefreshPages();
    TSkin* picture = pages->Picture();
    const int a = KeyWithMatrixCode(device->Layout(), 20), b = KeyWithMatrixCode(device->Layout(), 21);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Setting the buttons on selects both keys without drawing a band.
    FindButton(picture, QString::fromLatin1(kKeyList[a]))->on = 1;
    FindButton(picture, QString::fromLatin1(kKeyList[b]))->on = 1;
    const size_t mark = Mark();
    Click(Page(P::kBacklightPage), "Basic Color6");
    const auto commands = Commands(mark);
    // Two keys painted still make one preview. The settings did not change, so no settings write
    // stands between the two commands; the colour map itself does not go out as a command.
    EXPECT_EQ(Codes(commands), (std::vector<int>{kbd::kBeginPreview, kbd::kPreviewState}));
    EXPECT_EQ(record.userColour, 5);
    // "Basic Color6" is index 5, and keys store the index plus one, as 0 is unlit.
    EXPECT_EQ(pages->KeyColour(record, a), 6);
    EXPECT_EQ(pages->KeyColour(record, b), 6);
    EXPECT_TRUE(HasValidBlockSum(record.keyColourMap));
    EXPECT_TRUE(HasValidRecordSum(record));
    EXPECT_EQ(emulator.EffectiveColourMap()[size_t(ColourMapIndex(21))], 6);
}

TEST_F(PagesTest, AnAssignedKeyWaitsForApplyWithItsSlotImageAlreadySummed)
{
    // The fixture hands this item to the click below as the choice made in the menu.
    chosenItem = FindMenuItem("Mute");
    ASSERT_TRUE(chosenItem);
    const size_t mark = Mark();
    Click(Page(P::kAssignmentPage), "Macro Button5");
    EXPECT_TRUE(Commands(mark).empty());
    const ProfileRecord& record = Selected();
    // Buttons count from 1 and slots from 0, so "Macro Button5" fills slot 4.
    EXPECT_EQ(std::memcmp(&record.slotImages[4].data, &chosenItem->assignment, sizeof(AssignmentData)), 0);
    // The sums are already valid before Apply, so nothing later has to complete the edit.
    EXPECT_TRUE(HasValidBlockSum(record.slotImages[4]));
    EXPECT_TRUE(HasValidRecordSum(record));
    EXPECT_EQ(FindButton(Page(P::kAssignmentPage), "Macro Button5")->caption, GetText(TextId::Mute));
}
