// Profile files, as imported by the user or found in the data folder.
#include "FuzzSupport.h"
#include "keyboard/ProfileFiles.h"
#include "util/ProcessState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool foldersSet = [] {
        SetProgramFolders(fuzz::ScratchFolder(), fuzz::ScratchFolder(), fuzz::ScratchFolder() + "config/");
        return true;
    }();
    (void)foldersSet;
    const QString path = fuzz::WriteScratchFile(QStringLiteral("import.VX70LUM"), data, size);
    if (ImportProfile(0, path)) {
        if (!HasValidRecordSum(profileRecords[0]))
            __builtin_trap();
        CopyProfileToKeyboardImage(profileRecords[0]);
        (void)profileRecords[0].profileName.Text();
    }
    return 0;
}
