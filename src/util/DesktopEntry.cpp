/*
 * Turns the text of a launcher into a program and its arguments. ReadMainGroup picks Exec and Type
 * out of the main group and undoes the escapes of the Exec value, then SplitExec undoes the
 * quoting of the command line. The order matters, because the first pass leaves the second one's
 * escapes in place. Each refusal comes back as an empty list, so callers need a single test.
 */
#include "util/DesktopEntry.h"
#include "util/FileIo.h"

#include <QList>

namespace {
constexpr qint64 kMaxLauncherSize = 1 << 20;

// The escapes of a value: \s \n \t \r \\; any other stays for the Exec line.
QString UnescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        // Exec backslashes are halved twice: four in the file become two here and one after
        // SplitExec.
        case '\\': out += u'\\'; break;
        default: // the Exec line's own escapes
            out += u'\\';
            out += next;
            break;
        }
    }
    return out;
}

// An empty exec or type means that the group had no such line, or only ones without a value.
struct Entry {
    QString exec, type;
    bool found = false;
};

Entry ReadMainGroup(const QByteArray& text)
{
    Entry entry;
    bool inMain = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        // Trimming also removes the carriage return of a file with CRLF line ends.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Stops at the next header, so the Exec of a later group such as [Desktop Action New]
            // is not taken for the launcher's own.
            if (entry.found && inMain)
                break; // the group ended
            inMain = line == u"[Desktop Entry]";
            entry.found |= inMain;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Drops lines without an equals sign (-1) and lines with an empty key (0).
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // The first value that is not empty wins; later duplicates are ignored.
        if (key == u"Exec" && entry.exec.isEmpty())
            entry.exec = UnescapeValue(value);
        else if (key == u"Type" && entry.type.isEmpty())
            entry.type = value;
    }
    return entry;
}

// A field code's letter: %% is a percent sign, every other code goes.
bool IsFieldCode(QChar c) { return c.isLetter(); }

// Splits an Exec line into arguments: blanks separate, double quotes group
// (inside them \" \` \$ \\ stand for the character), field codes are dropped
// and an argument that was nothing but one is dropped whole.
bool SplitExec(const QString& exec, QStringList& args)
{
    QString current;
    // Both "" and %f leave current empty, and these flags tell them apart. The quotes clear
    // onlyCodes, so finish() keeps an empty argument; a lone %f leaves it set, and the argument is
    // dropped.
    bool inArgument = false, onlyCodes = true, inQuotes = false;
    const auto finish = [&] {
        if (inArgument && !(onlyCodes && current.isEmpty()))
            args << current;
        current.clear();
        inArgument = false;
        onlyCodes = true;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
                onlyCodes = false;
            } else if (c == u'%' && i + 1 < exec.size()) {
                const QChar code = exec[++i];
                if (code == u'%') {
                    current += u'%';
                    onlyCodes = false;
                }
            } else {
                current += c;
                onlyCodes = false;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            finish();
            continue;
        }
        inArgument = true;
        if (c == u'\\' && i + 1 < exec.size()) {
            current += exec[++i]; // a blank or quote taken as it is
            onlyCodes = false;
        } else if (c == u'"') {
            inQuotes = true;
            onlyCodes = false; // "" is an empty argument
        } else if (c == u'%' && i + 1 < exec.size()) {
            const QChar code = exec[++i];
            // Outside quotes, --file=%f becomes --file=, %% becomes one percent sign, and %5 stays
            // as it is because 5 is no letter.
            if (code == u'%' || !IsFieldCode(code)) {
                current += u'%';
                if (code != u'%')
                    current += code;
                onlyCodes = false;
            }
        } else {
            current += c;
            onlyCodes = false;
        }
    }
    // args may already hold earlier arguments at this point, so the result has to be checked
    // before args is used.
    if (inQuotes)
        return false;
    finish();
    return true;
}
} // namespace

QStringList DesktopEntryCommand(const QByteArray& text)
{
    const Entry entry = ReadMainGroup(text);
    // A launcher without a Type is accepted; one that names another kind, such as Link, is
    // refused.
    if (!entry.found || entry.exec.isEmpty() || (!entry.type.isEmpty() && entry.type != u"Application"))
        return {};
    QStringList args;
    // An Exec of "" foo splits into an empty program name and foo, and is refused here.
    if (!SplitExec(entry.exec, args) || args.isEmpty() || args.first().isEmpty())
        return {};
    return args;
}

QStringList DesktopFileCommand(const QString& path)
{
    const std::optional<QByteArray> text = ReadWholeFile(path, kMaxLauncherSize);
    return text ? DesktopEntryCommand(*text) : QStringList();
}

bool IsDesktopFilePath(const QString& path) { return path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive); }
