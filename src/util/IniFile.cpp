/*
 * Holds an ini file as a vector with one Line per text line, each keeping its original text beside
 * the key and value parsed from it. Lookups scan that vector from the top through findSection and
 * findKey and work with line indexes, while saving joins the stored texts again, so comments and
 * unparsed lines survive. The functions at the end load the file anew on each call, and a numeric
 * write saves the whole file.
 */
#include "util/IniFile.h"
#include "util/FileIo.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace {
QString DecodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // The error state is known only after the conversion above. One invalid byte sequence makes
    // the whole file read as Latin-1, where each byte maps to a character.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString Unquote(QString value)
{
    // The size check keeps a lone quote character from counting as its own closing quote. Only the
    // outer pair goes: "'x'" becomes 'x'.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}
} // namespace

bool IniFile::load(const QString& path)
{
    // Kept even when reading fails, so that a later save() still writes to this path.
    path_ = path;
    lines_.clear();
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return false;
    parse(*bytes);
    return true;
}

void IniFile::parse(const QByteArray& bytes)
{
    lines_.clear();
    const QString text = DecodeText(bytes);
    for (QStringView raw : QStringView(text).split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line;
        line.text = raw.toString();
        QStringView trimmed = raw.trimmed();
        if (trimmed.startsWith('[')) {
            // [Main] and an unclosed [Main both give the key Main; text after the bracket survives
            // only in line.text.
            int close = trimmed.indexOf(']');
            line.isSection = true;
            line.key = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed().toString();
        } else if (!trimmed.startsWith(';')) {
            int eq = trimmed.indexOf('=');
            // The first '=' splits, so a=b=c gives key a and value b=c. A line starting with '='
            // gets no key and is only carried along as text.
            if (eq > 0) {
                line.key = trimmed.left(eq).trimmed().toString();
                line.value = Unquote(trimmed.mid(eq + 1).trimmed().toString());
            }
        }
        lines_.push_back(std::move(line));
    }
    // Splitting "a\r\n" yields "a" and an empty piece; if kept, that piece would add a blank line
    // at each save.
    if (!lines_.empty() && lines_.back().text.isEmpty())
        lines_.pop_back();
}

bool IniFile::save() const { return saveAs(path_); }

bool IniFile::saveAs(const QString& path) const
{
    QString text;
    for (const Line& line : lines_)
        text += line.text + "\r\n";
    return WriteFileAtomic(path, text.toUtf8());
}

int IniFile::findSection(const QString& section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && lines_[i].key.compare(section, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    size_t i = sectionLine + 1;
    while (i < lines_.size() && !lines_[i].isSection)
        ++i;
    return static_cast<int>(i);
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    int end = sectionEnd(sectionLine);
    // Blank lines and comments have an empty key, so the check keeps a search for an empty key
    // from matching one.
    for (int i = sectionLine + 1; i < end; ++i)
        if (!lines_[i].key.isEmpty() && lines_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IniFile::hasSection(const QString& section) const { return findSection(section) >= 0; }

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    int s = findSection(section);
    int k = s < 0 ? -1 : findKey(s, key);
    return k < 0 ? fallback : lines_[k].value;
}

std::vector<std::pair<QString, QString>> IniFile::entries(const QString& section) const
{
    std::vector<std::pair<QString, QString>> result;
    const int s = findSection(section);
    if (s < 0)
        return result;
    QSet<QString> seen;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        const Line& line = lines_[i];
        if (line.key.isEmpty())
            continue;
        const QString folded = line.key.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        result.emplace_back(line.key, line.value);
    }
    return result;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    for (const auto& entry : entries(section))
        result << entry.first;
    return result;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Line line;
    line.key = key;
    line.value = value;
    // text is what gets saved, key and value are what lookups read, so all three must be set
    // together.
    line.text = key + "=" + value;
    int s = findSection(section);
    if (s < 0) {
        Line head;
        head.isSection = true;
        head.key = section;
        head.text = "[" + section + "]";
        lines_.push_back(head);
        lines_.push_back(line);
        return;
    }
    int k = findKey(s, key);
    if (k >= 0) {
        lines_[k] = line;
        return;
    }
    // Append after the section's last non-blank line.
    int at = sectionEnd(s);
    // For [A], x=1, blank, [B] the section ends at index 3 and at steps back to 2, which leaves
    // the blank line before [B].
    while (at > s + 1 && lines_[at - 1].text.trimmed().isEmpty())
        --at;
    lines_.insert(lines_.begin() + at, line);
}

namespace {
// A settings file this big or holding binary bytes was not written by us.
constexpr qint64 kMaxDataIniSize = 1 << 20;

bool IsPlainText(const QByteArray& bytes)
{
    for (char c : bytes) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // letters would fail the test.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            return false;
    }
    return true;
}
} // namespace

IniFile LoadDataIni(const QString& path)
{
    IniFile ini;
    if (!QFileInfo::exists(path)) {
        // There is nothing to read here, but load() records the path, which WriteIniNumber needs
        // to save a new file.
        ini.load(path);
        return ini;
    }
    const auto bytes = ReadWholeFile(path, kMaxDataIniSize);
    if (!bytes || !IsPlainText(*bytes))
        KeepDamagedCopy(path);
    ini.load(path);
    return ini;
}

void WriteIniNumber(const QString& file, const QString& section, const QString& key, int value, bool hex)
{
    IniFile ini = LoadDataIni(file);
    QString text = hex ? QString::asprintf("%04X", static_cast<unsigned>(value)) : QString::number(value);
    ini.setValue(section, key, text);
    ini.save();
}

int ReadIniNumber(const QString& file, const QString& section, const QString& key, int fallback, bool hex)
{
    if (!QFileInfo::exists(file))
        return fallback;
    const IniFile ini = LoadDataIni(file);
    QString text = ini.value(section, key);
    if (text.isEmpty()) {
        WriteIniNumber(file, section, key, fallback, hex);
        return fallback;
    }
    bool ok = false;
    int value;
    // toUInt accepts FFFFFFFF, the written form of -1, and the cast turns it back into -1; toInt
    // would reject it as out of range.
    if (hex)
        value = static_cast<int>(text.toUInt(&ok, 16));
    else
        value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}
