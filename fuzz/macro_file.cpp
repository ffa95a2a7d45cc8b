// Exported single macros (.macro files) as the user imports them.
#include "FuzzSupport.h"
#include "macro/MacroStore.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::WriteScratchFile(QStringLiteral("import.macro"), data, size);
    if (const auto record = ReadMacroFile(path)) {
        (void)record->name.Text();
        // What was accepted must come back unchanged when exported again.
        const QString again = fuzz::ScratchFolder() + QStringLiteral("export.macro");
        if (!WriteMacroFile(again, *record))
            __builtin_trap();
        const auto reread = ReadMacroFile(again);
        if (!reread || std::memcmp(&*reread, &*record, sizeof *record) != 0)
            __builtin_trap();
    }
    return 0;
}
