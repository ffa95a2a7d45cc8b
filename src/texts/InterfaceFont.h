#pragma once
// The interface font that goes with the language: the face of the current
// table if installed (or installable from the "font" folder), else a chain of
// fallbacks, and the character set the windows pass to their fonts.
#include <QString>
#include <QStringList>

struct TextTable;

// Used by name when no face of the chain is installed.
inline constexpr char kLastResortFontFace[] = "Arial Unicode MS";

// The face to use when the preferred one is missing: the first installed of
// alt, sysFace, sysAlt (exact, case-sensitive names), else the last resort.
QString FallbackFontFace(const QString& alt, const QString& sysFace, const QString& sysAlt,
                         const QStringList& installedFamilies);

// Installed font families, without foundry suffixes; empty without a GUI application.
QStringList InstalledFontFamilies();

// Adds a font file to the program's fonts for the rest of the run (or until
// RemoveAddedInterfaceFont); false if it is missing or not a usable font.
bool AddInterfaceFontFile(const QString& path);
// Removes the font added above, if any.
void RemoveAddedInterfaceFont();
QString AddedInterfaceFontFile();

// Chooses the font for the current table and hands it to every registered
// font applier. While the application terminates it only removes an added font.
void ChooseInterfaceFont();
// The face the main window uses (set by ChooseInterfaceFont).
QString InterfaceFontName();
// Character set for the interface font.
int GetMainFontCharset();
// The rule behind it: the current table's character set, unless the window
// uses a face of neither that table nor the last resort on a Chinese system,
// which then gets the system table's set; no table gives the default set.
int FontCharsetFor(const TextTable* current, const TextTable* system, const QString& fontName);

// Back to no font chosen and none added (tests only).
void ResetInterfaceFont();
