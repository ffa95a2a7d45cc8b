// The macro library file macro.qam in the data folder.
#include "FuzzSupport.h"
#include "macro/MacroStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto library = ParseMacroLibrary(fuzz::Bytes(data, size));
    if (!library)
        return 0;
    if (library->count > kMaxMacros || library->checksum != MacroLibraryChecksum(*library))
        __builtin_trap();
    for (int i = 0; i < library->count; ++i)
        (void)library->records[i].name.Text();
    return 0;
}
