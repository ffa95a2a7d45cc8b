#include "texts/InterfaceFont.h"
#include "util/FileIo.h"
#include "texts/Language.h"
#include "texts/TextAppliers.h"
#include "util/ProcessState.h"
#include "texts/TextId.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <vector>

namespace {
QString interfaceFontName;
QString addedFontFile;
// Below zero means no file is added; it changes together with addedFontFile.
int addedFontId = -1;

// Qt lists a family offered by several foundries as "Family [Foundry]".
QString FamilyWithoutFoundry(const QString& family)
{
    // "Arimo [Foundry]" becomes "Arimo", which can then match a plain face name.
    int bracket = family.indexOf(QStringLiteral(" ["));
    return bracket < 0 ? family : family.left(bracket);
}

// The interface faces the text tables name are desktop fonts of another
// platform; these installed faces stand in for them (metric-compatible first).
struct FaceStandIn {
    const char* face;
    QStringList standIns;
};
const std::vector<FaceStandIn>& FaceStandIns()
{
    static const std::vector<FaceStandIn> table = {
        {"Arial", {"Liberation Sans", "Arimo"}},
        {kLastResortFontFace, {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"}},
        {"微软雅黑体", {"WenQuanYi Micro Hei", "Noto Sans CJK SC"}}, // Simplified table's face
        {"Microsoft YaHei", {"WenQuanYi Micro Hei", "Noto Sans CJK SC"}},
        {"微軟正黑體", {"WenQuanYi Micro Hei", "Noto Sans CJK TC"}}, // Traditional table's face
        {"Microsoft JhengHei", {"WenQuanYi Micro Hei", "Noto Sans CJK TC"}},
    };
    return table;
}

// Makes QFont(face) render with the first installed stand-in; once.
void RegisterFaceStandIns()
{
    // A static initialiser runs once, so repeated calls do not insert the same substitutions
    // again.
    static const bool registered = [] {
        for (const FaceStandIn& entry : FaceStandIns())
            QFont::insertSubstitutions(QString::fromUtf8(entry.face), entry.standIns);
        return true;
    }();
    Q_UNUSED(registered);
}

bool IsChineseTable(const TextTable* table)
{
    return table && (table->tag == kTableSimplifiedChinese || table->tag == kTableTraditionalChinese);
}
} // namespace

QString FallbackFontFace(const QString& alt, const QString& sysFace, const QString& sysAlt,
                         const QStringList& installedFamilies)
{
    // The order is the preference: the table's second face, then the system table's two faces.
    for (const QString& face : {alt, sysFace, sysAlt}) {
        if (!face.isEmpty() && installedFamilies.contains(face, Qt::CaseSensitive))
            return face;
    }
    // Returned without a check that it is installed.
    return QString::fromLatin1(kLastResortFontFace);
}

QStringList InstalledFontFamilies()
{
    // QFontDatabase needs a QGuiApplication; without one the list is empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        families.append(FamilyWithoutFoundry(family));
    // A face counts as installed when one of its stand-ins is.
    RegisterFaceStandIns();
    for (const FaceStandIn& entry : FaceStandIns()) {
        const QString face = QString::fromUtf8(entry.face);
        const bool standInPresent = std::any_of(entry.standIns.begin(), entry.standIns.end(),
                                                [&](const QString& standIn) { return families.contains(standIn); });
        if (standInPresent && !families.contains(face))
            families.append(face);
    }
    return families;
}

bool AddInterfaceFontFile(const QString& path)
{
    if (!QFileInfo(path).isFile() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Read through the regular-file reader: a pipe in its place must not block.
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return false;
    // The old font goes after the new file has been read, so an unreadable file leaves it in
    // place. Data that Qt rejects leaves no added font.
    RemoveAddedInterfaceFont();
    int id = QFontDatabase::addApplicationFontFromData(*bytes);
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
    QString fontFile = TableText(table, TextId::FontFile);
    QString face = TableText(table, TextId::FontFace);

    // Qt tells its windows about the changed font list itself.
    RemoveAddedInterfaceFont();
    if (IsTerminating())
        return;

    // Listed after the added font was removed, so its families do not count as installed.
    QStringList installed = InstalledFontFamilies();
    if (!installed.contains(face, Qt::CaseSensitive)) {
        bool added = !fontFile.isEmpty() && AddInterfaceFontFile(dataDir + QStringLiteral("font/") + fontFile);
        // Reached when the table names no font file or the file could not be added.
        if (!added)
            face = FallbackFontFace(TableText(table, TextId::SecondFontFace), TableText(system, TextId::FontFace),
                                    TableText(system, TextId::SecondFontFace), installed);
    }
    if (face.isEmpty())
        return;
    // Must be set before the next line, because GetMainFontCharset reads it.
    interfaceFontName = face;
    ApplyInterfaceFont(face, GetMainFontCharset());
}

QString InterfaceFontName() { return interfaceFontName; }

int GetMainFontCharset() { return FontCharsetFor(CurrentTextTable(), SystemTextTable(), interfaceFontName); }

int FontCharsetFor(const TextTable* current, const TextTable* system, const QString& fontName)
{
    if (!current)
        return kDefaultCharset;
    // The last-resort face counts as the table's own. With another face and a Chinese system
    // table, the face may have come from that table, so its charset is used.
    bool ownFace = fontName == TableText(current, TextId::FontFace) || fontName == QLatin1String(kLastResortFontFace);
    if (!ownFace && IsChineseTable(system))
        return system->charset;
    return current->charset;
}

void ResetInterfaceFont()
{
    RemoveAddedInterfaceFont();
    interfaceFontName.clear();
}
