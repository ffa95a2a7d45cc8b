// The macro library file macro.qam in the data folder.
#include "FuzzSupport.h"
#include "macro/MacroStore.h"
#include "util/FileIo.h"
#include "util/ProcessState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool foldersSet = [] {
        SetProgramFolders(fuzz::ScratchFolder(), fuzz::ScratchFolder(), fuzz::ScratchFolder());
        return true;
    }();
    (void)foldersSet;
    fuzz::WriteScratchFile(QStringLiteral("macro.qam"), data, size);
    MacroStore store;
    store.Load(false);
    if (store.Count() < 0 || store.Count() > kMaxMacros)
        __builtin_trap();
    for (int i = 0; i < store.Count(); ++i)
        (void)store.NameAt(i);
    (void)store.NewName();
    (void)TakeDataFileNotices();
    return 0;
}
