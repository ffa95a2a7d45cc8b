// The emulated keyboard's memory file, kept in the data folder between runs.
// An input of a file's length gets a matching check sum first, so the
// emulator's use of an accepted memory is reached too.
#include "FuzzSupport.h"
#include "sim/EmulatorMemoryFile.h"
#include "sim/KeyboardEmulator.h"

namespace {
void MendCrc(QByteArray& bytes)
{
    const int length = int(bytes.size());
    if (length != kEmulatorMemoryFileLength && length != kEmulatorMemoryFileLengthV1)
        return;
    const uint16_t crc = qChecksum(QByteArrayView(bytes.constData(), length - 2), Qt::ChecksumIso3309);
    bytes[length - 2] = char(crc & 0xFF);
    bytes[length - 1] = char(crc >> 8);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzz::Bytes(data, size);
    MendCrc(bytes);
    const auto state = DecodeEmulatorMemory(bytes);
    if (!state)
        return 0;
    // Whatever was accepted is written back as the same state: byte for byte
    // in the current format, and a file of the first format in the current one.
    const QByteArray written = EncodeEmulatorMemory(*state);
    if (bytes.size() == kEmulatorMemoryFileLength ? written != bytes : DecodeEmulatorMemory(written) != state)
        __builtin_trap();
    // The keyboard works from that memory.
    const QString path = fuzz::WriteScratchFile(QStringLiteral("emulatedKeyboard.mem"),
                                                reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    KeyboardEmulator keyboard;
    if (!keyboard.KeepMemoryIn(path) || keyboard.Memory() != state->memory)
        __builtin_trap();
    keyboard.StopKeepingMemory();
    (void)keyboard.StoredSumsValid();
    (void)keyboard.EffectiveSettings();
    (void)keyboard.EffectiveColourMap();
    (void)keyboard.LedSnapshotAt(1234);
    return 0;
}
