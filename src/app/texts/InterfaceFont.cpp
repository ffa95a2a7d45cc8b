/*
 * Picks the interface's font face from the current text table and applies it with a fitting
 * charset. ChooseInterfaceFont drives the rest: it drops the font file loaded earlier, then tries
 * the table's face among the installed families, the table's font file, and last the fallback
 * faces. The chosen name and the loaded file are kept in file-level variables, so one added font
 * at most is registered at a time.
 */
#include "app/texts/InterfaceFont.h"
#include "app/texts/Language.h"
#include "app/texts/TextAppliers.h"
#include "util/ProcessState.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {
QString interfaceFontName;
QString addedFontFile;
// -1 means that no font file is loaded; addedFontFile is then empty too.
int addedFontId = -1;

// Qt lists a family offered by several foundries as "Family [Foundry]".
QString FamilyWithoutFoundry(const QString& family)
{
    // "Sans [Acme]" becomes "Sans"; a bracket without a space before it is left in the name.
    int bracket = family.indexOf(QStringLiteral(" ["));
    return bracket < 0 ? family : family.left(bracket);
}

bool IsChineseTable(const TextTable* table)
{
    return table && (table->tag == kTableSimplifiedChinese || table->tag == kTableTraditionalChinese);
}
} // namespace

QString FallbackFontFace(const QString& alt, const QString& sysFace, const QString& sysAlt,
                         const QStringList& installedFamilies)
{
    // The first non-empty installed face wins, compared with case. If `alt` is empty, `sysFace` is
    // not installed and `sysAlt` is, `sysAlt` is returned. The last resort is returned without
    // looking it up.
    for (const QString& face : {alt, sysFace, sysAlt}) {
        if (!face.isEmpty() && installedFamilies.contains(face, Qt::CaseSensitive))
            return face;
    }
    return QString::fromLatin1(kLastResortFontFace);
}

QStringList InstalledFontFamilies()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        families.append(FamilyWithoutFoundry(family));
    return families;
}

bool AddInterfaceFontFile(const QString& path)
{
    if (!QFileInfo(path).isFile() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // The old font goes first because just one id is remembered. If loading then fails, no added
    // font is left.
    RemoveAddedInterfaceFont();
    int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return false;
    addedFontId = id;
    addedFontFile = path;
    return true;
}

void RemoveAddedInterfaceFont()
{
    if (addedFontId < 0)
        return;
    QFontDatabase::removeApplicationFont(addedFontId);
    addedFontId = -1;
    addedFontFile.clear();
}

QString AddedInterfaceFontFile() { return addedFontFile; }

void ChooseInterfaceFont()
{
    const TextTable* table = CurrentTextTable();
    const TextTable* system = SystemTextTable();
    QString fontFile = TableText(table, kTextFontFile);
    QString face = TableText(table, kTextFontFace);

    // Qt tells its windows about the changed font list itself.
    RemoveAddedInterfaceFont();
    if (IsTerminating())
        return;

    // Listed after the removal above, so a face that came only from the previously added file does
    // not count as installed.
    QStringList installed = InstalledFontFamilies();
    if (!installed.contains(face, Qt::CaseSensitive)) {
        bool added = !fontFile.isEmpty() && AddInterfaceFontFile(exeDir + QStringLiteral("font/") + fontFile);
        // A file that loaded keeps the table's own face name; the fallbacks serve a missing file
        // name or a failed load.
        if (!added)
            face = FallbackFontFace(TableText(table, kTextSecondFontFace), TableText(system, kTextFontFace),
                                    TableText(system, kTextSecondFontFace), installed);
    }
    if (face.isEmpty())
        return;
    // Stored before the next call, because GetMainFontCharset reads it to choose the charset.
    interfaceFontName = face;
    ApplyInterfaceFont(face, GetMainFontCharset());
}

QString InterfaceFontName() { return interfaceFontName; }

int GetMainFontCharset() { return FontCharsetFor(CurrentTextTable(), SystemTextTable(), interfaceFontName); }

int FontCharsetFor(const TextTable* current, const TextTable* system, const QString& fontName)
{
    if (!current)
        return kDefaultCharset;
    // A face that is neither the current table's own nor the last resort takes the system table's
    // charset if that table is Chinese. With any other system table, or none, the current table's
    // charset stands.
    bool ownFace = fontName == TableText(current, kTextFontFace) || fontName == QLatin1String(kLastResortFontFace);
    if (!ownFace && IsChineseTable(system))
        return system->charset;
    return current->charset;
}

void ResetInterfaceFont()
{
    RemoveAddedInterfaceFont();
    interfaceFontName.clear();
}
