// Settings files (config_VX70LUM.ini and the like): reading, then writing a
// key back, which must keep every other line.
#include "FuzzSupport.h"
#include "util/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile ini;
    ini.parse(fuzz::Bytes(data, size));
    for (const auto& [key, value] : ini.entries(QStringLiteral("Setting")))
        (void)value.toInt();
    const QString before = ini.value(QStringLiteral("Other"), QStringLiteral("Kept"));
    ini.setValue(QStringLiteral("Setting"), QStringLiteral("ActiveProfile"), QStringLiteral("3"));
    if (ini.value(QStringLiteral("Setting"), QStringLiteral("ActiveProfile")) != QStringLiteral("3"))
        __builtin_trap();
    if (ini.value(QStringLiteral("Other"), QStringLiteral("Kept")) != before)
        __builtin_trap();
    return 0;
}
