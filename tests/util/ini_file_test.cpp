#include "util/IniFile.h"
#include "util/FileIo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString WriteText(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}
} // namespace

TEST(IniFile, ReadsWithWindowsProfileSemantics)
{
    IniFile ini;
    ini.parse("; comment\r\n[Setting]\r\n  Language = 2052 \r\nQuoted=\"a b\"\r\nlanguage=9\r\n[setting]\r\nOther=1\r\n");
    EXPECT_EQ(ini.value("SETTING", "language"), "2052");  // case-insensitive, first wins, trimmed
    EXPECT_EQ(ini.value("Setting", "Quoted"), "a b");      // one pair of quotes removed
    EXPECT_EQ(ini.value("Setting", "Other", "x"), "x");    // a second section of the same name is not read
    EXPECT_EQ(ini.value("Missing", "Key", "fallback"), "fallback");
    EXPECT_EQ(ini.keys("Setting"), QStringList({"Language", "Quoted"}));
    using Entries = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(ini.entries("setting"), (Entries{{"Language", "2052"}, {"Quoted", "a b"}}));
    EXPECT_TRUE(ini.entries("Missing").empty());
}

TEST(IniFile, WritingKeepsOtherLinesAndAddsKeysToTheirSection)
{
    QTemporaryDir dir;
    QString path = WriteText(dir, "a.ini", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    IniFile ini(path);
    ini.setValue("a", "z", "3");
    ini.setValue("B", "Y", "4");
    ini.setValue("C", "w", "5");
    ASSERT_TRUE(ini.save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\nY=4\r\n[C]\r\nw=5\r\n"));
}

TEST(IniNumber, HexAndDecimalReadsWriteTheDefaultBackOnlyIntoAnExistingFile)
{
    QTemporaryDir dir;
    QString path = WriteText(dir, "n.ini", "[S]\r\nHex=1F\r\nDec=42\r\nEmpty=\r\nBad=zz\r\n");
    EXPECT_EQ(ReadIniNumber(path, "S", "Hex", 0, true), 31);
    EXPECT_EQ(ReadIniNumber(path, "S", "Dec", 0, false), 42);
    EXPECT_EQ(ReadIniNumber(path, "S", "Bad", 7, false), 7);
    EXPECT_EQ(ReadIniNumber(path, "S", "Empty", 10, true), 10);
    EXPECT_EQ(IniFile(path).value("S", "Empty"), "000A");
    EXPECT_EQ(ReadIniNumber(path, "S", "Missing", 5, false), 5);
    EXPECT_EQ(IniFile(path).value("S", "Missing"), "5");

    QString absent = dir.filePath("absent.ini");
    EXPECT_EQ(ReadIniNumber(absent, "S", "K", 3, false), 3);
    EXPECT_FALSE(QFile::exists(absent));
}

#include "util/FileIo.h"
#include <sys/stat.h>

namespace {
ino_t Inode(const QString& path)
{
    struct stat info{};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
}
} // namespace

// A replacement is a new file renamed over the old one (new inode); identical
// content is not rewritten at all.
TEST(WriteFileAtomic, ReplacesContentAndLeavesAnIdenticalFileUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    ASSERT_TRUE(WriteFileAtomic(path, QByteArray("first")));
    const ino_t first = Inode(path);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(WriteFileAtomic(path, QByteArray("first")));
    EXPECT_EQ(Inode(path), first);
    EXPECT_TRUE(WriteFileAtomic(path, QByteArray("second!")));
    EXPECT_NE(Inode(path), first);
    EXPECT_EQ(ReadWholeFile(path).value_or(QByteArray()), QByteArray("second!"));
    EXPECT_FALSE(ReadWholeFile(dir.filePath("missing")).has_value());
}

#include "util/Utf16Text.h"

TEST(Utf16Text, StopsAtTheTerminatorOrTheFieldEndAndReadsUnalignedUnits)
{
    // One byte of padding puts the units at an odd address, as in packed records.
    const uint8_t bytes[] = {0xEE, 'A', 0, 0xB4, 0x03, 'c', 0, 0, 0, 'z', 0};
    EXPECT_EQ(Utf16Text(bytes + 1, 10), QString::fromUtf16(u"A\u03B4c"));
    EXPECT_EQ(Utf16Text(bytes + 1, 2), QString::fromUtf16(u"A\u03B4")); // no terminator within the field
    EXPECT_EQ(Utf16Text(nullptr, 5), QString());
    EXPECT_EQ(Utf16Text(bytes + 1, 0), QString());
}

// A settings file of the program that is not text (or far too large) is kept
// aside as damaged and named, and the setting reads and writes as for a new file.
TEST(IniNumber, ADamagedSettingsFileIsKeptAsideAndNamed)
{
    QTemporaryDir dir;
    const QByteArray binary("\x00\x01\xFF[Setting]\x00Language=\x02", 22);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool damaged;
    } cases[] = {
        {"binary bytes", binary, true},
        {"oversized", QByteArray(2 << 20, 'x'), true},
        {"text in another encoding", QByteArray("[Setting]\r\nName=Caf\xE9\r\nLanguage=2\r\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteText(dir, "config_main.ini", c.bytes);
        QFile::remove(DamagedCopyPath(path));
        (void)TakeDataFileNotices();
        const int value = ReadIniNumber(path, "Setting", "Language", 7, false);
        const DataFileNotices notices = TakeDataFileNotices();
        if (!c.damaged) {
            EXPECT_EQ(value, 2);
            EXPECT_TRUE(notices.replacedFiles.isEmpty());
            continue;
        }
        EXPECT_EQ(value, 7);
        EXPECT_EQ(notices.replacedFiles, QStringList{path});
        QFile copy(DamagedCopyPath(path));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), c.bytes);
        EXPECT_EQ(ReadIniNumber(path, "Setting", "Language", 7, false), 7); // a whole file with the default now
        EXPECT_TRUE(TakeDataFileNotices().replacedFiles.isEmpty());
    }
}
