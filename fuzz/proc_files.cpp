// What process watching reads from /proc: a command line (another program's
// arguments) split into script names, and the newest process id of
// /proc/loadavg. Every name is absolute and comes from one of the first two
// arguments; an id is positive or -1.
#include "FuzzSupport.h"
#include "platform/ProcessWatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    for (const QString& folder : {QString(), QStringLiteral("/home/user")}) {
        const QStringList names = ScriptCandidates(bytes, folder);
        if (names.size() > 2)
            __builtin_trap();
        for (const QString& name : names)
            if (!name.startsWith(u'/'))
                __builtin_trap();
    }
    const pid_t pid = LastCreatedPidIn(bytes);
    if (pid == 0 || pid < -1)
        __builtin_trap();
    return 0;
}
