#include "util/PrefaultedMemory.h"

#include <sys/mman.h>

namespace {
// Below this the heap hands out memory it already has.
constexpr size_t kMappedFrom = 256 * 1024;
} // namespace

void PrefaultedFree::operator()(uint8_t* block) const
{
    if (!block)
        return;
    if (mappedBytes)
        ::munmap(block, mappedBytes);
    else
        delete[] block;
}

PrefaultedBytes AllocatePrefaulted(size_t bytes)
{
    if (bytes >= kMappedFrom) {
        void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block != MAP_FAILED)
            return PrefaultedBytes(static_cast<uint8_t*>(block), PrefaultedFree{bytes});
    }
    return PrefaultedBytes(new uint8_t[bytes > 0 ? bytes : 1], PrefaultedFree{});
}
