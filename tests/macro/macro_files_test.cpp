// macro.qam and .macro files: sizes, sums, replacement of damaged files and
// saves that are cut off part-way.
#include "macro/failing_write.h"
#include "macro/macro_test_support.h"
#include "util/Checksum.h"

#include <QDir>
#include <cstring>

namespace {

// Tests the two macro file formats by building images in memory, writing them as raw bytes and
// letting the store load or import them. A damaged library file is replaced by an empty one during
// Load, whereas a damaged single macro file is refused with a reason and changes nothing. Saving
// is tested as well, including a write that fails part-way, after which the previous file must
// still be complete. Files are compared byte for byte.
QByteArray LibraryBytes(const MacroLibraryImage& image)
{
    return QByteArray(reinterpret_cast<const char*>(&image), sizeof image);
}

// A valid library of `count` macros named M0, M1 ...
MacroLibraryImage SampleLibrary(int count)
{
    // The braces zero the whole image, so unused records are zero and the sum comes out the same
    // every time.
    MacroLibraryImage image{};
    image.count = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i)
        image.records[i] = MacroWithEvents(QStringLiteral("M%1").arg(i), {0x0004, 0x4004, uint16_t(0xC000 | i)});
    // Computed last, as it covers the count and all the records.
    image.checksum = MacroLibraryChecksum(image);
    return image;
}

bool IsEmptyLibraryFile(const QByteArray& bytes)
{
    // A two-byte count, 100 records of 300 bytes and a two-byte sum make 30004 bytes.
    if (bytes.size() != 30004)
        return false;
    for (int i = 0; i < 30002; ++i)
        if (bytes[i] != 0)
            return false;
    // The casts are needed because char may be signed, and 0xDB would then compare as a negative
    // number.
    return uint8_t(bytes[30002]) == 0xDB && uint8_t(bytes[30003]) == 0xDB;
}

} // namespace

using MacroLibraryFile = MacroFolderTest;

TEST_F(MacroLibraryFile, DamagedFilesAreReplacedByAnEmptyLibrary)
{
    const QByteArray valid = LibraryBytes(SampleLibrary(3));
    QByteArray overFull = LibraryBytes(SampleLibrary(3));
    // Overwrites the low byte of the count, making it one more than the 100 records there is room
    // for; the sum no longer fits either.
    overFull[0] = char(101);
    MacroLibraryImage fixedSum = SampleLibrary(0);
    // Here the sum is renewed afterwards, so only a check of the count itself can reject this
    // file.
    fixedSum.count = 101;
    fixedSum.checksum = MacroLibraryChecksum(fixedSum); // sum is right, count is not
    QByteArray badSum = valid;
    badSum[30002] = char(badSum[30002] ^ 1);
    QByteArray flipped = valid;
    flipped[100] = char(flipped[100] ^ 0x40);

    struct Case {
        const char* what;
        // Keeps a file that does not exist apart from one that exists with no bytes.
        std::optional<QByteArray> content; // nullopt = no file
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"30003 bytes", valid.left(30003)},
        {"30005 bytes", valid + QByteArray(1, '\0')},
        {"count 101, sum stale", overFull},
        {"count 101, sum right", LibraryBytes(fixedSum)},
        {"bad checksum", badSum},
        {"one byte changed", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file that the previous case left behind; otherwise the missing case and the
        // replacement check could depend on it.
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/config"));
        if (c.content) {
            ASSERT_TRUE(WriteBytes(ConfigFile("macro.qam"), *c.content));
        }
        store.Load(true);
        EXPECT_EQ(store.Count(), 0);
        EXPECT_TRUE(list.names.isEmpty());
        // Load itself must have written the replacement, since nothing here calls Save.
        EXPECT_TRUE(IsEmptyLibraryFile(FileBytes(ConfigFile("macro.qam"))));
    }
}

TEST_F(MacroLibraryFile, ValidFileLoadsAndFillsTheList)
{
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/config"));
    MacroLibraryImage image = SampleLibrary(3);
    image.records[3] = MacroWithEvents("stale", {0x0005}); // beyond count: ignored, kept
    // The sum covers records beyond the count as well, so it must be renewed after the leftover
    // record is put in.
    image.checksum = MacroLibraryChecksum(image);
    ASSERT_TRUE(WriteBytes(ConfigFile("macro.qam"), LibraryBytes(image)));

    store.Load(true);
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(list.names, QStringList({"M0", "M1", "M2"}));
    ASSERT_TRUE(store.Save());
    // Save writes the image back whole, so even the unused record 3 comes out unchanged.
    EXPECT_EQ(FileBytes(ConfigFile("macro.qam")), LibraryBytes(image));
}

TEST_F(MacroLibraryFile, LoadWithoutListLeavesTheListAlone)
{
    list.names = {"keep"};
    store.Load(false);
    EXPECT_EQ(list.names, QStringList({"keep"}));
}

TEST_F(MacroLibraryFile, SaveCreatesTheFolderAndWritesTheSum)
{
    EXPECT_FALSE(QDir(dir.path() + "/config").exists());
    store.AddWithData("Attack", MacroWithEvents("x", {0x0004}));
    ASSERT_TRUE(store.Save());
    QByteArray bytes = FileBytes(ConfigFile("macro.qam"));
    ASSERT_EQ(bytes.size(), 30004);
    // The sum is stored low byte first; each byte goes through uint8_t so that a signed char
    // cannot spread its sign into the result.
    uint16_t stored = uint16_t(uint8_t(bytes[30002]) | uint8_t(bytes[30003]) << 8);
    EXPECT_EQ(stored, Sum16(checksum::kMacroLibrary, bytes.constData(), 30002));
    EXPECT_EQ(uint8_t(bytes[0]), 1);
}

TEST_F(MacroLibraryFile, SaveCutOffPartWayKeepsThePreviousFile)
{
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/config"));
    const QByteArray before = LibraryBytes(SampleLibrary(2));
    ASSERT_TRUE(WriteBytes(ConfigFile("macro.qam"), before));
    store.Load(false);
    store.AddWithData("Third", MacroWithEvents("", {0x0006}));

    {
        // The limit is far below the 30004 bytes of a library, so the write must fail. It ends
        // with this block, which lets the later Save succeed.
        FileSizeLimit limit(4096); // the new file cannot grow past 4 KiB
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(store.Save());
    }
    EXPECT_EQ(FileBytes(ConfigFile("macro.qam")), before);
    // The failed save must not leave a partly written file beside the old one.
    EXPECT_EQ(QDir(dir.path() + "/config").entryList(QDir::Files), QStringList({"macro.qam"}));

    // A second store reads what is really on disk, because the first one still holds the third
    // macro in memory.
    MacroStore reread;
    reread.Load(false);
    EXPECT_EQ(reread.Count(), 2); // the old library still verifies
    // The failed save has not lost the added macro, so trying again without the limit stores all
    // three.
    EXPECT_TRUE(store.Save());
    reread.Load(false);
    EXPECT_EQ(reread.Count(), 3);
}

TEST_F(MacroLibraryFile, MacroFileRoundTripIsByteForByte)
{
    MacroRecord record = MacroWithEvents("Attack", {0x0004, 0xC014, 0x4004}, 3);
    record.comboCtrl = 1;
    const QString path = TempFile("Attack.macro");
    ASSERT_TRUE(WriteMacroFile(path, record));
    QByteArray bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 302);
    // The first 300 bytes of the file are the record exactly as it lies in memory; the last two
    // hold the sum, low byte first.
    EXPECT_EQ(std::memcmp(bytes.constData(), &record, 300), 0);
    EXPECT_EQ(uint16_t(uint8_t(bytes[300]) | uint8_t(bytes[301]) << 8), MacroFileChecksum(record));

    std::optional<MacroRecord> read = ReadMacroFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::memcmp(&*read, &record, 300), 0);
    ASSERT_TRUE(WriteMacroFile(TempFile("again.macro"), *read));
    EXPECT_EQ(FileBytes(TempFile("again.macro")), bytes);
}

TEST_F(MacroLibraryFile, DamagedMacroFilesAreRefused)
{
    MacroRecord record = MacroWithEvents("Attack", {0x0004});
    const QString good = TempFile("good.macro");
    ASSERT_TRUE(WriteMacroFile(good, record));
    const QByteArray bytes = FileBytes(good);
    QByteArray badSum = bytes;
    // Byte 301 is the high byte of the stored sum, so the record itself is intact and only the
    // comparison of sums can fail.
    badSum[301] = char(badSum[301] ^ 0x10);
    struct Case {
        const char* what;
        QByteArray content;
        FileRefusal refusal; // what the user is told
    } cases[] = {
        {"301 bytes", bytes.left(301), FileRefusal::WrongSize},
        {"303 bytes", bytes + QByteArray(1, '\0'), FileRefusal::WrongSize},
        {"oversized", QByteArray(1 << 20, 'm'), FileRefusal::WrongSize},
        {"bad sum", badSum, FileRefusal::Damaged},
        {"garbage", QByteArray(302, '\x5A'), FileRefusal::Damaged},
        {"empty", QByteArray(), FileRefusal::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = TempFile("bad.macro");
        ASSERT_TRUE(WriteBytes(path, c.content));
        EXPECT_FALSE(ReadMacroFile(path));
        // Starts as None, so the value checked below can only have come from the import.
        FileRefusal why = FileRefusal::None;
        EXPECT_EQ(store.ImportMacroFromFile(path, &why), -1);
        EXPECT_EQ(why, c.refusal);
        // Refused files must not leave a half-added macro in the store.
        EXPECT_EQ(store.Count(), 0);
    }
    // A missing file gives no record here either; only the import reports the reason, Unreadable,
    // which differs from the Empty given for a file of no bytes.
    EXPECT_FALSE(ReadMacroFile(TempFile("missing.macro")));
    FileRefusal why = FileRefusal::None;
    EXPECT_EQ(store.ImportMacroFromFile(TempFile("missing.macro"), &why), -1);
    EXPECT_EQ(why, FileRefusal::Unreadable);
}
