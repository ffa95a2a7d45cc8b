// Exported single macros (.macro files) as the user imports them. An input of
// the file's size gets a matching checksum first, so importing an accepted
// macro into the library is reached too.
#include "FuzzSupport.h"
#include "macro/MacroStore.h"
#include "util/ProcessState.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseScratchProgramFolders();
    const QByteArray bytes = fuzz::WithMendedSum<MacroFileImage>(fuzz::Bytes(data, size), [](MacroFileImage& r) { r.checksum = MacroFileChecksum(r.record); });
    const QString path = fuzz::WriteScratchFile(QStringLiteral("import.macro"), reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                size_t(bytes.size()));
    FileRefusal why = FileRefusal::None;
    const auto record = ReadMacroFile(path, &why);
    if (bool(record) != (why == FileRefusal::None))
        __builtin_trap();
    if (!record)
        return 0;
    (void)record->name.Text();
    // What was accepted must come back unchanged when exported again.
    const QString again = fuzz::ScratchFolder() + QStringLiteral("export.macro");
    if (!WriteMacroFile(again, *record))
        __builtin_trap();
    const auto reread = ReadMacroFile(again);
    if (!reread || std::memcmp(&*reread, &*record, sizeof *record) != 0)
        __builtin_trap();
    // And it imports into a library, which keeps its limit.
    static MacroStore store;
    if (store.IsFull()) {
        QFile::remove(MacroStore::LibraryPath());
        store.Load(false); // an empty library again
    }
    const int index = store.ImportMacroFromFile(path);
    if (index >= store.Count() || store.Count() > kMaxMacros)
        __builtin_trap();
    return 0;
}
