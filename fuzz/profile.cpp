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
    static KeyboardProfiles profiles;
    const QString path = fuzz::WriteScratchFile(QStringLiteral("import.VX70LUM"), data, size);
    if (profiles.ImportProfile(0, path)) {
        if (!HasValidRecordSum(profiles.records[0]))
            __builtin_trap();
        profiles.CopyProfileToKeyboardImage(profiles.records[0]);
        (void)profiles.records[0].profileName.Text();
    }
    return 0;
}
