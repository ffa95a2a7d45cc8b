/*
 * Turns a packed version number into text, one hexadecimal digit per four bits, and supplies the
 * program's own version, or 0.0.0 without VX_VERSION.
 */
#include "util/VersionText.h"

QString FormatVersion(uint16_t v)
{
    QString text;
    if (v >= 0x1000)
        text += QString::number(v >> 12, 16).toUpper();
    text += QString::number((v >> 8) & 0xF, 16).toUpper();
    text += u'.';
    text += QString::number((v >> 4) & 0xF, 16).toUpper();
    text += QString::number(v & 0xF, 16).toUpper();
    return text;
}

QString ProgramFileVersion()
{
#ifdef VX_VERSION
    return QStringLiteral(VX_VERSION);
#else
    return QStringLiteral("0.0.0");
#endif
}
