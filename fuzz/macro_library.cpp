// The macro library file macro.qam in the data folder. An input of the
// library's size gets a matching checksum first, so the store's handling of
// an accepted library is reached too.
#include "FuzzSupport.h"
#include "macro/MacroStore.h"
#include "util/ProcessState.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseScratchProgramFolders();
    const QByteArray bytes = fuzz::WithMendedSum<MacroLibraryImage>(fuzz::Bytes(data, size), [](MacroLibraryImage& r) { r.checksum = MacroLibraryChecksum(r); });
    const auto library = ParseMacroLibrary(bytes);
    if (!library)
        return 0;
    if (library->count > kMaxMacros || library->checksum != MacroLibraryChecksum(*library))
        __builtin_trap();
    for (int i = 0; i < library->count; ++i)
        (void)library->records[i].name.Text();

    // The store as the macro window uses it.
    fuzz::WriteScratchFile(QStringLiteral("config/macro.qam"), reinterpret_cast<const uint8_t*>(bytes.constData()),
                           size_t(bytes.size()));
    static MacroStore store;
    store.Load(false);
    if (store.Count() != library->count)
        __builtin_trap();
    for (int i = 0; i < store.Count(); ++i) {
        (void)store.FindByName(store.NameAt(i));
        (void)store.FindByEvents(store.Slot(i).data, 0);
    }
    store.NameUnnamed(true);
    (void)store.NewName();
    return 0;
}
