// The emulated keyboard's memory file, kept in the data folder between runs.
#include "FuzzSupport.h"
#include "sim/EmulatorMemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const auto state = DecodeEmulatorMemory(bytes);
    if (!state)
        return 0;
    // Whatever was accepted is written back as the same state: byte for byte
    // in the current format, and a file of the first format in the current one.
    const QByteArray written = EncodeEmulatorMemory(*state);
    if (bytes.size() == kEmulatorMemoryFileLength ? written != bytes : DecodeEmulatorMemory(written) != state)
        __builtin_trap();
    return 0;
}
