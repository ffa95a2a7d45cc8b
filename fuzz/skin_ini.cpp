// Skin description files: the SCREEN values and every BUTTONPOS line, with
// the element geometry they give on a page.
#include "FuzzSupport.h"
#include "skin/SkinFile.h"
#include "util/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile ini;
    ini.parse(fuzz::Bytes(data, size));
    (void)ParseTransparentColor(ini.value(QStringLiteral("SCREEN"), QStringLiteral("TransparentColor")));
    const int offsetX = ini.value(QStringLiteral("SCREEN"), QStringLiteral("OffsetX")).toInt();
    const int offsetY = ini.value(QStringLiteral("SCREEN"), QStringLiteral("OffsetY")).toInt();
    for (const auto& [key, value] : ini.entries(QStringLiteral("BUTTONPOS"))) {
        const auto pos = ParseButtonPos(value);
        if (!pos)
            continue;
        if (pos->w <= 0 || pos->h <= 0)
            __builtin_trap();
        const ButtonGeometry g = ComputeButtonGeometry(*pos, offsetX % 4096, offsetY % 4096, 800, 600);
        (void)g.elementRect.intersected(g.textRect);
    }
    return 0;
}
