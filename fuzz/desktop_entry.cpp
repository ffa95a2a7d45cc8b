// Desktop launchers chosen as programs: the Exec line is split into a
// program and its arguments; whatever the bytes, the result is either nothing
// or a program name that is not empty.
#include "FuzzSupport.h"
#include "util/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList command = DesktopEntryCommand(fuzz::Bytes(data, size));
    if (!command.isEmpty() && command.constFirst().isEmpty())
        __builtin_trap();
    return 0;
}
