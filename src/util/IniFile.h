#pragma once
// Ini files with the semantics of the Windows profile functions: sections and
// keys match case-insensitively, the first occurrence wins, values are trimmed
// and lose one pair of enclosing quotes, a missing key reads as the default.
// Writing keeps every other line of the file as it was.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path) { load(path); }

    // Reads the file; a missing file gives an empty ini. False if it was missing.
    bool load(const QString& path);
    void parse(const QByteArray& text);
    // Writes the file atomically; false on failure.
    bool save() const;
    bool saveAs(const QString& path) const;

    const QString& path() const { return path_; }
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Keys of a section in file order (first occurrence of each).
    QStringList keys(const QString& section) const;
    // Key and value pairs of a section in file order (first occurrence of
    // each key), in one pass over the section.
    std::vector<std::pair<QString, QString>> entries(const QString& section) const;

private:
    struct Line {
        QString text;  // the line as read (or written)
        QString key;   // trimmed key of a "key=value" line, else empty
        QString value; // trimmed, unquoted value
        bool isSection = false;
    };
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    int sectionEnd(int sectionLine) const;

    QString path_;
    std::vector<Line> lines_;
};

// A settings file of the program's own: one that is not plain text or is
// oversized is set aside as damaged (KeepDamagedCopy) and reads as empty.
IniFile LoadDataIni(const QString& path);

// Integer values in the program's settings files (through LoadDataIni). Hex mode writes "%04X" and reads the value as
// hexadecimal; an empty or missing key writes the default back when the file
// exists. A value that is not a number reads as the default.
void WriteIniNumber(const QString& file, const QString& section, const QString& key, int value, bool hex);
int ReadIniNumber(const QString& file, const QString& section, const QString& key, int fallback, bool hex);
