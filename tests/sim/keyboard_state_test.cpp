// The emulated keyboard's firmware: stored memory and sums, preview and write
// sessions, memory reads, reset, the key matrix, the lights and the changes
// made on the keyboard itself.
#include "sim/KeyboardEmulator.h"
#include "util/EventWait.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using namespace emu;

// Drives an emulated keyboard directly in memory and compares what it stores with what it shows. A
// command goes in as an output report, and its reply comes back through the input sink into a
// shared list, which Send waits on; feature reports are read and written directly. Tests open a
// preview or write session before sending changes, because the session decides whether a settings
// write is only shown or also stored. Light tests decode snapshots taken at chosen times, so
// movement is checked without waiting.
class EmulatorState : public ::testing::Test {
protected:
    // Replies arrive without added latency, and the sink drops the leading byte of each report, so
    // index 0 of a stored input is the command or event code.
    EmulatorState()
    {
        emulator.SetReplyLatency(std::chrono::microseconds(0));
        emulator.SetInputSink([this](const QByteArray& report) { inputs.push_back(report.mid(1)); });
    }

    // Sends one command and returns its reply data (63 bytes), or empty.
    QByteArray Send(uint8_t command, int parameter = 0, const QByteArray& payload = {}, int lengthByte = -1)
    {
        // The parameter travels low byte first and unset bytes are zero. A lengthByte of 0 or more
        // replaces the payload size, which lets a read ask for a count while sending no data. The
        // payload starts at byte 5, so it must not exceed 59 bytes.
        uint8_t report[64] = {8, command, static_cast<uint8_t>(parameter), static_cast<uint8_t>(parameter >> 8),
                              static_cast<uint8_t>(lengthByte >= 0 ? lengthByte : payload.size())};
        std::memcpy(report + 5, payload.constData(), static_cast<size_t>(payload.size()));
        // The count is taken before the write, so a reply that arrives during the call is also
        // noticed.
        const size_t before = inputs.size();
        if (!emulator.WriteOutputReport(report, sizeof report))
            return {};
        if (!PumpUntil([&] { return inputs.size() > before; }, std::chrono::milliseconds(200)))
            return {};
        return inputs.back();
    }

    QByteArray Feature(uint8_t id)
    {
        // The id takes the first byte of the buffer and is cut off the result, so the returned
        // bytes are indexed from the start of the feature's data.
        QByteArray buffer(1 + FeatureLength(id), '\0');
        buffer[0] = static_cast<char>(id);
        if (!emulator.GetFeature(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<size_t>(buffer.size())))
            return {};
        return buffer.mid(1);
    }

    KeyboardEmulator emulator;
    std::vector<QByteArray> inputs;
};

TEST_F(EmulatorState, FactoryDataCarriesValidSumsAndComesBackOnReset)
{
    EXPECT_TRUE(emulator.StoredSumsValid());
    // This is a separate object, so the later write and reset can be compared with the whole
    // factory memory.
    const auto factory = emulator.Memory();
    // Brightness 5, macro keys off, key 0x0C lit white.
    EXPECT_EQ(factory[kSettingsAddress + kBrightness], 5);
    EXPECT_EQ(factory[kSlotsAddress + 9 * kSlotBlockLength], 0x07);
    EXPECT_EQ(factory[kColourMapAddress + ColourMapOffset(0x0C)], 8);

    ASSERT_FALSE(Send(kBeginWrite).isEmpty());
    // Writes 20 bytes of 0x11 at 394 to 413 and leaves the stored sums alone, so they no longer
    // match when the session ends.
    ASSERT_FALSE(Send(kWriteMemory, 384 + 10, QByteArray(20, '\x11')).isEmpty());
    ASSERT_FALSE(Send(kEndWrite).isEmpty());
    EXPECT_FALSE(emulator.StoredSumsValid());
    ASSERT_EQ(static_cast<uint8_t>(Send(kResetProfile)[0]), kResetProfile);
    EXPECT_TRUE(emulator.StoredSumsValid());
    EXPECT_EQ(emulator.Memory(), factory);
}

TEST_F(EmulatorState, PreviewShowsSettingsWithoutStoringThem)
{
    ASSERT_FALSE(Send(kBeginPreview).isEmpty());
    // Address 2 is the brightness byte. In a preview the write changes the effective settings to 1
    // while the stored byte stays 5.
    ASSERT_FALSE(Send(kWriteSettingsMemory, 2, QByteArray(1, '\x01')).isEmpty()); // brightness 1
    EXPECT_EQ(emulator.EffectiveSettings()[kBrightness], 1);
    EXPECT_EQ(emulator.Memory()[2], 5);
    // GetSettings answers with what the keyboard shows.
    EXPECT_EQ(Send(kGetSettings)[1 + kBrightness], 1);
    // The feature report gives the stored value, in contrast to the GetSettings reply. Its index
    // has no extra 1 because Feature has already removed the id, while a command reply still
    // begins with its command byte.
    EXPECT_EQ(Feature(kStoredSettings)[kBrightness], 5);
    ASSERT_FALSE(Send(kPreviewState, 0, QByteArray("\x02\x01", 2)).isEmpty());
    EXPECT_EQ(emulator.PreviewLockOverrides(), 2);
    EXPECT_TRUE(emulator.PreviewOfOtherProfile());
    ASSERT_FALSE(Send(kEndPreview).isEmpty());
    EXPECT_FALSE(emulator.InPreview());
    // Ending the preview drops the shown value 1 and brings back the stored 5.
    EXPECT_EQ(emulator.EffectiveSettings()[kBrightness], 5);

    // Inside a write session the same command stores.
    ASSERT_FALSE(Send(kBeginWrite).isEmpty());
    ASSERT_FALSE(Send(kWriteSettingsMemory, 2, QByteArray(1, '\x03')).isEmpty());
    ASSERT_FALSE(Send(kEndWrite).isEmpty());
    EXPECT_EQ(emulator.Memory()[2], 3);
}

TEST_F(EmulatorState, MemoryReadsEchoAddressAndCount)
{
    emulator.PokeMemory(300, QByteArray("\x01\x02\x03", 3));
    // Reads 299 to 303, one byte to either side of the three poked ones, so an address that is off
    // by one would show.
    const QByteArray reply = Send(kReadMemory, 299, {}, 5);
    ASSERT_EQ(reply.size(), 63);
    // The reply header is command, address low byte first and count: 299 is 0x012B, sent as 2B 01.
    // Explicit lengths are needed here because a zero byte would otherwise end the string.
    EXPECT_EQ(reply.left(4), QByteArray("\x03\x2B\x01\x05", 4));
    EXPECT_EQ(reply.mid(4, 5), QByteArray("\x00\x01\x02\x03\x00", 5));
    // Counts are capped at 59 and at the end of memory.
    EXPECT_EQ(static_cast<uint8_t>(Send(kReadMemory, 0, {}, 200)[3]), 59);
    // Only 4 bytes remain from this address, so a request for 10 is answered with a count of 4.
    EXPECT_EQ(static_cast<uint8_t>(Send(kReadMemory, kMemorySize - 4, {}, 10)[3]), 4);
}

TEST_F(EmulatorState, KeyMatrixGivesEveryMainKeyItsOwnCode)
{
    // Codes below rows times columns, no duplicates and a total equal to that product together
    // mean that every matrix cell belongs to exactly one key.
    std::set<int> codes;
    int withCode = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        const int code = KeyboardEmulator::MatrixCode(key);
        if (code < 0)
            continue;
        ++withCode;
        EXPECT_LT(code, kMatrixRows * kMatrixColumns);
        EXPECT_TRUE(codes.insert(code).second) << "key " << key;
    }
    EXPECT_EQ(withCode, kMatrixRows * kMatrixColumns);
    EXPECT_EQ(KeyboardEmulator::MatrixCode(33), 1);  // Num Lock
    EXPECT_EQ(KeyboardEmulator::MatrixCode(58), 4);  // Caps Lock
    EXPECT_EQ(KeyboardEmulator::MatrixCode(14), 86); // Scroll Lock
    EXPECT_EQ(KeyboardEmulator::MatrixCode(112), -1); // G1 has no light of its own
    // The map holds the code plus one, so that 0 can stand for a key without a light: Caps Lock
    // has code 4 and reads 5, G1 has -1 and reads 0.
    const QByteArray map = Feature(kKeyMatrixMap);
    EXPECT_EQ(static_cast<uint8_t>(map[58]), 5);
    EXPECT_EQ(static_cast<uint8_t>(map[112]), 0);
}

TEST_F(EmulatorState, LedSnapshotFollowsTheShownSettings)
{
    const int cells = kMatrixRows * kMatrixColumns;
    // The snapshot begins with all red values, then all green, then all blue, each cells bytes
    // long. The low three bits of a code are the row and the rest is the column: code 86 gives
    // column 10, row 6, so index 10 + 6 * kMatrixColumns.
    auto keyRgb = [&](const QByteArray& snapshot, int code) {
        const int index = (code >> 3) + (code & 7) * kMatrixColumns;
        return std::array<uint8_t, 3>{static_cast<uint8_t>(snapshot[index]), static_cast<uint8_t>(snapshot[cells + index]),
                                      static_cast<uint8_t>(snapshot[2 * cells + index])};
    };
    auto settings = emulator.EffectiveSettings();

    // The factory effect (flow by direction) moves.
    EXPECT_NE(emulator.LedSnapshotAt(0).left(3 * cells), emulator.LedSnapshotAt(700).left(3 * cells));

    // Constantly bright, green, full brightness: every key the same and still.
    settings[kEffectGroup] = 0;
    // The variants are kept per group from kGroupVariant on, so group 0 uses the first entry.
    settings[kGroupVariant] = 2;
    settings[kEffectColour] = 3;
    emulator.ChangeSettingsOnKeyboard(settings);
    const QByteArray still = emulator.LedSnapshotAt(100);
    EXPECT_EQ(still.size(), kLedSnapshotLength);
    // Only the three key colour planes are compared; the state and side lights behind them are
    // left out.
    EXPECT_EQ(still.left(3 * cells), emulator.LedSnapshotAt(900).left(3 * cells));
    EXPECT_EQ(keyRgb(still, 4), (std::array<uint8_t, 3>{0, 255, 0}));

    // User mode shows the colour map.
    ASSERT_FALSE(Send(kBeginPreview).isEmpty());
    // The 104 bytes do not fit into one report, so they go as 59 bytes at 256 and the remaining 45
    // at 315. User mode is turned on only after both parts have arrived.
    QByteArray map(104, '\0');
    map[ColourMapOffset(4)] = 6; // blue
    ASSERT_FALSE(Send(kWriteSettingsMemory, 256, map.left(59)).isEmpty());
    ASSERT_FALSE(Send(kWriteSettingsMemory, 256 + 59, map.mid(59)).isEmpty());
    ASSERT_FALSE(Send(kWriteSettingsMemory, kUserMode, QByteArray(1, '\x01')).isEmpty());
    const QByteArray user = emulator.LedSnapshotAt(0);
    EXPECT_EQ(keyRgb(user, 4), (std::array<uint8_t, 3>{0, 0, 255}));
    // Key 5 was left at 0 in the map, which shows as black.
    EXPECT_EQ(keyRgb(user, 5), (std::array<uint8_t, 3>{0, 0, 0}));

    // Brightness 0 darkens every key; state LEDs: Num Lock on, backlight off.
    ASSERT_FALSE(Send(kWriteSettingsMemory, kBrightness, QByteArray(1, '\x00')).isEmpty());
    const QByteArray dark = emulator.LedSnapshotAt(0);
    EXPECT_TRUE(std::all_of(dark.begin(), dark.begin() + 3 * cells, [](char c) { return c == 0; }));
    // Five state bytes follow the colour planes; the first is Num Lock and the last is the
    // backlight.
    EXPECT_EQ(dark[3 * cells], 1);
    EXPECT_EQ(dark[3 * cells + 4], 0);
}

TEST_F(EmulatorState, SideLightsFollowTheSideEffect)
{
    // The side lights start after the three key planes and the five state bytes.
    const int side = 3 * kMatrixRows * kMatrixColumns + 5;
    auto settings = emulator.EffectiveSettings();
    settings[kSideEffect] = 9; // blue
    emulator.ChangeSettingsOnKeyboard(settings);
    const QByteArray snapshot = emulator.LedSnapshotAt(0);
    for (int led = 0; led < kSideLedCount; ++led) {
        EXPECT_EQ(static_cast<uint8_t>(snapshot[side + led]), 0);
        EXPECT_EQ(static_cast<uint8_t>(snapshot[side + 32 + led]), 255);
    }
    settings[kSideEffect] = 1; // streamer: moves
    emulator.ChangeSettingsOnKeyboard(settings);
    EXPECT_NE(emulator.LedSnapshotAt(0).mid(side), emulator.LedSnapshotAt(500).mid(side));
}

TEST_F(EmulatorState, FnCombinationStoresAndReportsTheChange)
{
    emulator.PressFnCombination(FnCombination::ToggleGameMode);
    // One combination sends two reports, first the new settings and then the notice that stored
    // data changed, so the test waits for both before indexing.
    ASSERT_TRUE(PumpUntil([&] { return inputs.size() >= 2; }, std::chrono::milliseconds(200)));
    EXPECT_EQ(static_cast<uint8_t>(inputs[0][0]), 0x01);
    EXPECT_EQ(inputs[0][1 + kGameMode], 1);
    EXPECT_EQ(static_cast<uint8_t>(inputs[1][0]), kStoredDataChanged);
    EXPECT_EQ(emulator.Memory()[kGameMode], 1);
    EXPECT_TRUE(emulator.StoredSumsValid());

    // Effects step through the groups.
    emulator.PressFnCombination(FnCombination::NextEffect); // group 3 variant 0 -> variant 1
    EXPECT_EQ(emulator.Memory()[kGroupVariant + 3], 1);
    // Brightness is already at its upper limit, so the step leaves it at 5 and does not wrap
    // round.
    emulator.PressFnCombination(FnCombination::BrightnessUp); // already 5
    EXPECT_EQ(emulator.Memory()[kBrightness], 5);
}

TEST_F(EmulatorState, UploadIsAcknowledgedAfterTheSetDelay)
{
    // With a delay of 2 the first two reads of the acknowledgement give 0 and the third gives 1.
    emulator.SetUploadAckDelay(2);
    // One id byte followed by 104 map bytes, each holding colour 2.
    QByteArray map(1 + 104, '\x02');
    map[0] = static_cast<char>(kUploadColourMap);
    ASSERT_TRUE(emulator.SetFeature(reinterpret_cast<const uint8_t*>(map.constData()), static_cast<size_t>(map.size())));
    EXPECT_EQ(Feature(kUploadAck), QByteArray(1, '\0'));
    EXPECT_EQ(Feature(kUploadAck), QByteArray(1, '\0'));
    EXPECT_EQ(Feature(kUploadAck), QByteArray(1, '\1'));
    // The upload enters the preview without a begin command: the new map is shown while stored
    // memory keeps its 0.
    EXPECT_TRUE(emulator.InPreview());
    EXPECT_EQ(emulator.EffectiveColourMap()[0], 2);
    EXPECT_EQ(emulator.Memory()[256], 0); // not stored
}

} // namespace
