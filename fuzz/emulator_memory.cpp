// The emulated keyboard's memory file, kept in the data folder between runs.
#include "FuzzSupport.h"
#include "sim/EmulatorMemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const auto memory = DecodeEmulatorMemory(bytes);
    if (!memory)
        return 0;
    // Whatever was accepted is written back as the very same bytes.
    if (EncodeEmulatorMemory(*memory) != bytes)
        __builtin_trap();
    return 0;
}
