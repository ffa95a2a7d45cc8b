// The emulated keyboard keeps its stored memory in a file between runs: what
// is saved when, what a new emulator reads back, and damaged files.
#include "sim/KeyboardEmulator.h"
#include "util/EventWait.h"
#include "util/FileIo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace emu;

// Each test gets its own folder and an emulator whose replies are counted by the input sink. Send
// hands over a command and runs the event loop until the count rises, so a test that reads the
// file afterwards sees what the handled command left there. Tests then start a second emulator on
// the same path to see what a restart would find.
class EmulatorMemoryFile : public ::testing::Test {
protected:
    EmulatorMemoryFile()
    {
        emulator.SetReplyLatency(std::chrono::microseconds(0));
        emulator.SetInputSink([this](const QByteArray&) { ++replies; });
    }

    // Sends one command and waits for its reply.
    void Send(uint8_t command, int address = 0, const QByteArray& payload = {})
    {
        // Report id, command, address with the low byte first, payload length, then the payload
        // from byte 5. Address 0x0102 goes out as 02 01. Of the 64 bytes 59 are left for the
        // payload, and callers must stay within that.
        uint8_t report[64] = {8, command, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                              static_cast<uint8_t>(payload.size())};
        std::memcpy(report + 5, payload.constData(), static_cast<size_t>(payload.size()));
        // Taken before the write, so the reply counts however early it comes.
        const int before = replies;
        // A failed ASSERT leaves only Send; the calling test records the failure and goes on.
        ASSERT_TRUE(emulator.WriteOutputReport(report, sizeof report));
        ASSERT_TRUE(PumpUntil([&] { return replies > before; }, std::chrono::milliseconds(200)));
    }

    // A missing file and an empty one both read as an empty array, so a test that compares
    // contents must first know that the file holds something.
    QByteArray FileBytes() const { return ReadWholeFile(path).value_or(QByteArray()); }

    // The emulator made here is never given a file, so its memory is as built. It is returned by
    // value because that emulator is gone after the call.
    static EmulatorMemory FactoryMemory() { return KeyboardEmulator().Memory(); }

    // Declared before path, whose initialiser uses it, and before the emulator, so the folder is
    // removed only after the emulator is destroyed.
    QTemporaryDir dir;
    // The config folder does not exist yet in the new temporary folder, so the first save has to
    // create it.
    const QString path = dir.filePath("config/") + kEmulatorMemoryFileName;
    KeyboardEmulator emulator;
    int replies = 0;
};

TEST_F(EmulatorMemoryFile, WriteSessionIsSavedWhenItEndsAndANewKeyboardReadsItBack)
{
    // KeepMemoryIn returns true only when it took the memory from the file; false means factory
    // contents, which are written out at once.
    ASSERT_FALSE(emulator.KeepMemoryIn(path)); // no file yet: factory contents, saved
    EXPECT_EQ(emulator.Memory(), FactoryMemory());
    const QByteArray factoryFile = FileBytes();
    EXPECT_EQ(factoryFile.size(), kEmulatorMemoryFileLength);

    Send(kBeginWrite);
    Send(kWriteSettingsMemory, kSettingsAddress + kGameMode, QByteArray(1, '\x01'));
    // The length 4 is given because the payload contains a zero byte, at which a plain literal
    // would end. Its second byte, 0x4C, is looked for at offset 1 of the same block after the
    // restart.
    Send(kWriteMemory, kSlotsAddress + 3 * kSlotBlockLength, QByteArray("\x09\x4C\x00\x01", 4));
    EXPECT_EQ(FileBytes(), factoryFile); // the session is not complete yet
    Send(kEndWrite);
    EXPECT_NE(FileBytes(), factoryFile);

    KeyboardEmulator restarted;
    EXPECT_TRUE(restarted.KeepMemoryIn(path));
    EXPECT_EQ(restarted.Memory(), emulator.Memory());
    EXPECT_EQ(restarted.Memory()[kGameMode], 1);
    EXPECT_EQ(restarted.Memory()[kSlotsAddress + 3 * kSlotBlockLength + 1], 0x4C);
}

TEST_F(EmulatorMemoryFile, ChangesOutsideASessionAreSavedAtOnce)
{
    emulator.KeepMemoryIn(path);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool(const EmulatorMemory&)> seen;
    };
    // The cases build on one another on a single emulator. The reset comes last because it wipes
    // out what the earlier ones changed.
    const Case cases[] = {
        {"Fn combination on the keyboard",
         [&] { emulator.PressFnCombination(FnCombination::ToggleGameMode); },
         [](const EmulatorMemory& m) { return m[kGameMode] == 1; }},
        {"write without a session",
         [&] { Send(kWriteSettingsMemory, kSettingsAddress + kSideEffect, QByteArray(1, '\x05')); },
         [](const EmulatorMemory& m) { return m[kSideEffect] == 5; }},
        {"reset", [&] { Send(kResetProfile); }, [](const EmulatorMemory& m) { return m == FactoryMemory(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        KeyboardEmulator restarted;
        ASSERT_TRUE(restarted.KeepMemoryIn(path));
        // Comparing the two memories alone would also pass if the change had been ignored, so its
        // effect is checked by itself first.
        EXPECT_TRUE(c.seen(restarted.Memory()));
        EXPECT_EQ(restarted.Memory(), emulator.Memory());
    }
}

TEST_F(EmulatorMemoryFile, PreviewIsNotSaved)
{
    emulator.KeepMemoryIn(path);
    const QByteArray saved = FileBytes();
    // Guards the comparison at the end, which two unreadable files would pass as well.
    ASSERT_FALSE(saved.isEmpty());
    Send(kBeginPreview);
    // 1 is not the factory brightness, so a saved preview would show in the file.
    Send(kWriteSettingsMemory, kSettingsAddress + kBrightness, QByteArray(1, '\x01'));
    Send(kEndPreview);
    EXPECT_EQ(FileBytes(), saved);
}

TEST_F(EmulatorMemoryFile, AfterStoppingNothingIsWrittenAgain)
{
    emulator.KeepMemoryIn(path);
    emulator.PressFnCombination(FnCombination::ToggleGameMode);
    ASSERT_TRUE(QFile::remove(path)); // the data files were deleted
    // The file is already gone at this point, so stopping must not save one last time either. The
    // two changes that follow are of the kinds that are otherwise saved at once.
    emulator.StopKeepingMemory();
    emulator.PressFnCombination(FnCombination::ToggleGameMode);
    Send(kResetProfile);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(EmulatorMemoryFile, DamagedFilesGiveFactoryContents)
{
    // A good file holding a changed memory to start from.
    emulator.KeepMemoryIn(path);
    // Makes the good file differ from the factory contents; otherwise a damaged file that was
    // loaded by mistake would look just like one that was refused.
    emulator.PressFnCombination(FnCombination::ToggleGameMode);
    const QByteArray good = FileBytes();
    ASSERT_EQ(good.size(), kEmulatorMemoryFileLength);
    ASSERT_NE(emulator.Memory(), FactoryMemory());

    // With its CRC made to fit again, so only the header field is wrong.
    auto withCrc = [](QByteArray bytes) {
        // The checksum covers everything but the last two bytes, which hold it with the low byte
        // first: 0x1234 is stored as 34 12.
        const uint16_t crc = qChecksum(QByteArrayView(bytes.constData(), bytes.size() - 2), Qt::ChecksumIso3309);
        bytes[bytes.size() - 2] = static_cast<char>(crc & 0xFF);
        bytes[bytes.size() - 1] = static_cast<char>(crc >> 8);
        return bytes;
    };
    auto flipped = [&good](int at) {
        QByteArray bytes = good;
        // Flipping one bit changes the byte whatever value it had.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    struct Case {
        const char* what;
        std::optional<QByteArray> bytes; // nothing: no file
    };
    // The header has its magic at 0, the format version at 4 and the memory length at 6, with the
    // memory from 8 on. Changes there get a fitting CRC, so the field itself must be refused. In
    // the last case four bytes are cut off and two dots added, only as room for withCrc to write
    // the checksum into.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() - 1)},
        {"one byte too long", good + '\0'},
        {"memory byte changed", flipped(8 + kGameMode)},
        {"CRC changed", flipped(good.size() - 1)},
        {"other magic", withCrc(flipped(0))},
        {"other format version", withCrc(flipped(4))},
        {"other memory length", withCrc(flipped(6))},
        {"format 2 without its firmware version", withCrc(good.left(good.size() - 4) + "..")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        // A copy left by the previous case would otherwise pass for this one's.
        QFile::remove(DamagedCopyPath(path));
        if (c.bytes) {
            ASSERT_TRUE(WriteFileAtomic(path, *c.bytes));
        }
        (void)TakeDataFileNotices();
        KeyboardEmulator restarted;
        // Puts the memory away from the factory contents, so finding them later shows that the
        // failed load restored them.
        restarted.PressFnCombination(FnCombination::ToggleRollover); // not factory before loading
        EXPECT_FALSE(restarted.KeepMemoryIn(path));
        // A damaged original is kept and named; a missing file is no damage.
        const DataFileNotices notices = TakeDataFileNotices();
        if (c.bytes) {
            ASSERT_TRUE(QFile::exists(DamagedCopyPath(path)));
            QFile copy(DamagedCopyPath(path));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), *c.bytes);
            EXPECT_EQ(notices.replacedFiles, QStringList{path});
        } else {
            EXPECT_FALSE(QFile::exists(DamagedCopyPath(path)));
            EXPECT_TRUE(notices.replacedFiles.isEmpty());
        }
        EXPECT_EQ(restarted.Memory(), FactoryMemory());
        EXPECT_TRUE(restarted.StoredSumsValid());
        // KeepMemoryIn returned false, yet it has written a fresh file that must load by itself.
        ASSERT_TRUE(LoadEmulatorMemory(path)); // replaced by a whole file
        EXPECT_EQ(LoadEmulatorMemory(path)->memory, FactoryMemory());
    }
    // The untouched file still loads.
    ASSERT_TRUE(WriteFileAtomic(path, good));
    KeyboardEmulator restarted;
    EXPECT_TRUE(restarted.KeepMemoryIn(path));
    EXPECT_EQ(restarted.Memory(), emulator.Memory());
}

TEST_F(EmulatorMemoryFile, KeepsTheFirmwareVersionAndReadsFilesWrittenWithoutIt)
{
    // Set before the file is made, because that first save already records the version.
    emulator.SetVersion(0x0123);
    emulator.KeepMemoryIn(path); // no file: saved with the version the keyboard runs
    emulator.PressFnCombination(FnCombination::ToggleGameMode);
    {
        KeyboardEmulator restarted;
        ASSERT_TRUE(restarted.KeepMemoryIn(path));
        EXPECT_EQ(restarted.Attributes().versionNumber, 0x0123);
        EXPECT_EQ(restarted.Memory(), emulator.Memory());
    }

    // A file of the first format: the same memory, no version field, its own CRC.
    QByteArray old = FileBytes().left(8 + kMemorySize);
    // Byte 4 is the low byte of the format version. The array ends with the memory here, so the
    // checksum runs over the whole of it and is then appended.
    old[4] = 1;
    const uint16_t crc = qChecksum(QByteArrayView(old), Qt::ChecksumIso3309);
    old.append(static_cast<char>(crc & 0xFF));
    old.append(static_cast<char>(crc >> 8));
    ASSERT_EQ(old.size(), kEmulatorMemoryFileLengthV1);
    ASSERT_TRUE(WriteFileAtomic(path, old));
    KeyboardEmulator upgraded;
    // A version unlike the default, so the check below can only pass if loading the old file sets
    // it back.
    upgraded.SetVersion(0x0199);
    ASSERT_TRUE(upgraded.KeepMemoryIn(path));
    EXPECT_EQ(upgraded.Attributes().versionNumber, kDefaultVersion) << "a missing version is the factory one";
    EXPECT_EQ(upgraded.Memory(), emulator.Memory());
}

} // namespace
