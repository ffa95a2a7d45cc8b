/*
 * Reads the line-based text that describes a page and fills a PageSource from it. Each line loses
 * its comment, is split into words, and its first word decides who handles the rest: a page
 * setting, a row of keys, a decoration or a single element. The helpers append to the page and
 * report only the reason for a failure; ParsePageSource adds file and line and stops at the first
 * bad one. Whether names and rectangles make sense on the page is not checked here but when the
 * page is rendered.
 */
#include "PageSource.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <map>

namespace skingen {
namespace {

// Maps the first word of an element line to its look. The table is built on first use and shared
// afterwards; a new look needs an entry here to be usable in a page source.
const std::map<QString, Look>& LookNames()
{
    static const std::map<QString, Look> names = {
        {"button", Look::Button},       {"dropdown", Look::Dropdown},   {"tab", Look::Tab},
        {"check", Look::Check},         {"radio", Look::Radio},         {"slider", Look::Slider},
        {"spin", Look::Spin},           {"progress", Look::Progress},   {"swatch", Look::Swatch},
        {"label", Look::Label},         {"edit", Look::Edit},           {"picture", Look::Picture},
        {"area", Look::Area},           {"key", Look::Key},             {"led", Look::Led},
        {"link", Look::Link},           {"badge", Look::Badge},         {"plate", Look::Plate},         {"linked", Look::LinkedArrow},
        {"winclose", Look::WindowClose}, {"winmin", Look::WindowMin},   {"prev", Look::Prev},
        {"next", Look::Next},           {"help", Look::Help},           {"updatetool", Look::UpdateTool},
        {"device", Look::DeviceIcon},   {"record", Look::RecordDot},    {"stop", Look::StopSquare},
        {"up", Look::ArrowUp},          {"down", Look::ArrowDown},      {"plus", Look::Plus},
        {"trash", Look::Trash},         {"copy", Look::Copy},           {"import", Look::Import},
        {"export", Look::Export},       {"folder", Look::Folder},       {"clock", Look::Clock},
        {"clear", Look::Clear},
    };
    return names;
}

// This table is asked before LookNames, so a word placed in both would be read as a decoration.
const std::map<QString, Decoration>& DecorNames()
{
    static const std::map<QString, Decoration> names = {
        {"panel", Decoration::Panel}, {"header", Decoration::Header}, {"rule", Decoration::Rule},
        {"accent", Decoration::Accent}, {"logo", Decoration::Logo}, {"chassis", Decoration::Chassis},
        {"chevron", Decoration::Chevron}, {"well", Decoration::Well},
    };
    return names;
}

// Splits a line into words; a double-quoted word may hold blanks.
QStringList Words(const QString& line)
{
    // inWord is kept apart from the word's text so that an empty pair of quotes still counts as a
    // word, for example to give an empty legend.
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (QChar c : line) {
        if (c == '"') {
            // Quotes are dropped and may begin in the middle of a word: ab"c d"e becomes the
            // single word abc de.
            quoted = !quoted;
            inWord = true;
            continue;
        }
        if (c.isSpace() && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        word += c;
        inWord = true;
    }
    // A word that runs to the end of the line has no blank after it to finish it.
    if (inWord)
        words << word;
    return words;
}

// Reads count whole numbers starting at word from. Further words are not an error, so a caller
// that wants an exact number must check the size itself. After a failure out may be only partly
// filled.
bool ToInts(const QStringList& words, int from, int count, int* out)
{
    if (words.size() < from + count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = words[from + i].toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// One row of keys: "keys x y unit : NAME/WxH=Legend +gap ...".
bool ParseKeyRow(const QStringList& words, PageSource& page, int lineNo, QString& error)
{
    int head[3];
    // The colon must stand as a word of its own, with blanks around it.
    if (!ToInts(words, 1, 3, head) || words.size() < 5 || words[4] != ":") {
        error = "keys needs x y unit :";
        return false;
    }
    const double unit = head[2];
    // The position stays a fraction along the row and is rounded only for each key, so rounding
    // errors do not add up.
    double x = head[0];
    const int y = head[1];
    // Name, optional width and height in units, optional legend. "A" is one unit each way,
    // "TAB/1.5" is wider, "ENTER/1.5x2" is also taller. The legend is all that follows the first
    // equals sign, so "EQ==" has the legend "=".
    static const QRegularExpression token(R"(^([A-Z0-9_]+)(?:/([0-9.]+)(?:x([0-9.]+))?)?(?:=(.*))?$)");
    for (int i = 5; i < words.size(); ++i) {
        const QString& w = words[i];
        // A gap only moves the position: "+0.5" with a unit of 40 skips 20 pixels. Names cannot
        // start with a plus, so the two do not clash.
        if (w.startsWith('+')) {
            x += w.mid(1).toDouble() * unit;
            continue;
        }
        const auto m = token.match(w);
        if (!m.hasMatch()) {
            error = "bad key token " + w;
            return false;
        }
        const double wu = m.captured(2).isEmpty() ? 1.0 : m.captured(2).toDouble();
        const double hu = m.captured(3).isEmpty() ? 1.0 : m.captured(3).toDouble();
        Element e;
        e.look = Look::Key;
        e.name = m.captured(1);
        // Both edges are rounded from the running position, so a key starts exactly where its
        // neighbour ended. With unit 41 and two keys of 1.25 from x 0, the edges fall on 0, 51 and
        // 103.
        const int left = int(std::lround(x));
        const int right = int(std::lround(x + wu * unit));
        // Each key gives up one pixel on every side, which leaves 2 pixels between neighbours.
        // With unit 40 at (10, 20), a key of 1.5 units spans 10 to 70 and gets x 11, y 21, width
        // 58 and height 38.
        e.rect = QRect(left + 1, y + 1, right - left - 2, int(std::lround(hu * unit)) - 2);
        e.legend = m.captured(4);
        // Words are split at blanks, so a tilde stands for a blank inside a legend.
        e.legend.replace('~', ' ');
        e.line = lineNo;
        page.elements.push_back(e);
        x += wu * unit;
    }
    return true;
}

// Word 0 is the look, word 1 the name, words 2 to 5 the rectangle, and options follow from word 6
// in any order. The element is added only once all its options have been read.
bool ParseElement(const QStringList& words, Look look, PageSource& page, int lineNo, QString& error)
{
    Element e;
    e.look = look;
    e.line = lineNo;
    if (words.size() < 6) {
        error = "element needs a name and x y w h";
        return false;
    }
    e.name = words[1];
    int r[4];
    if (!ToInts(words, 2, 4, r)) {
        error = "bad rectangle";
        return false;
    }
    e.rect = QRect(r[0], r[1], r[2], r[3]);
    for (int i = 6; i < words.size(); ++i) {
        const QString& option = words[i];
        if (option == "once") {
            e.once = true;
        } else if (option == "text") {
            int t[4];
            if (!ToInts(words, i + 1, 4, t)) {
                error = "text needs a b c d";
                return false;
            }
            // The caption uses page coordinates like the element itself, since the renderer
            // requires it to lie within the element's rectangle.
            e.captionRect = QRect(t[0], t[1], t[2], t[3]);
            // Steps over the four numbers just read; the loop then moves on to the next option.
            i += 4;
        } else if (option == "as" && i + 1 < words.size()) {
            e.variant = words[++i];
        } else if (option == "legend" && i + 1 < words.size()) {
            e.legend = words[++i];
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    page.elements.push_back(e);
    return true;
}

} // namespace

bool ParsePageSource(const QString& path, PageSource& page, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = path + ": cannot open";
        return false;
    }
    // Clears whatever the caller's page held, so nothing from an earlier source carries over.
    // After a failure the page may hold the lines read up to then.
    page = PageSource{};
    page.sourceFile = path;
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        QString line = in.readLine();
        ++lineNo;
        // a comment starts with '#' at the beginning of a word (a key legend may be '#')
        for (int i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1].isSpace())) {
                line.truncate(i);
                break;
            }
        // Blank lines and those holding only a comment give no words and are skipped, but they
        // have been counted, so reported line numbers match the file.
        const QStringList words = Words(line);
        if (words.isEmpty())
            continue;
        const QString& verb = words[0];
        QString why;
        bool ok = true;
        if (verb == "page") {
            int s[2];
            // ToInts accepts surplus words, so the exact count is tested separately.
            ok = words.size() == 4 && ToInts(words, 2, 2, s);
            if (ok) {
                page.iniPath = words[1];
                page.size = QSize(s[0], s[1]);
            } else {
                why = "page needs file width height";
            }
        } else if (verb == "window") {
            int r[1];
            ok = ToInts(words, 1, 1, r);
            page.cornerRadius = r[0];
        } else if (verb == "colormask") {
            page.colorMask = true;
        } else if (verb == "base" && words.size() == 2) {
            page.base = words[1];
        } else if (verb == "keys") {
            ok = ParseKeyRow(words, page, lineNo, why);
        } else if (DecorNames().count(verb)) {
            int r[4];
            ok = ToInts(words, 1, 4, r);
            if (ok)
                page.decor.push_back({DecorNames().at(verb), QRect(r[0], r[1], r[2], r[3])});
            else
                why = "decoration needs x y w h";
        } else if (LookNames().count(verb)) {
            ok = ParseElement(words, LookNames().at(verb), page, lineNo, why);
        } else {
            ok = false;
            why = "unknown word " + verb;
        }
        if (!ok) {
            // The handlers that give no reason of their own, such as the window line, are reported
            // as "syntax".
            error = QString("%1:%2: %3").arg(path).arg(lineNo).arg(why.isEmpty() ? "syntax" : why);
            return false;
        }
    }
    // The page line may stand anywhere in the file, so its absence shows only at the end. A width
    // or height of zero or less is rejected here too, since QSize then counts as empty.
    if (page.iniPath.isEmpty() || page.size.isEmpty()) {
        error = path + ": no page line";
        return false;
    }
    return true;
}

} // namespace skingen
