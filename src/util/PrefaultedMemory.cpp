#include "util/PrefaultedMemory.h"

#include <cstdint>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define VX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ADDRESS_SANITIZER 1
#endif
#endif

namespace {
// Below this the heap hands out memory it already has. Under the address
// sanitizer every block stays on the heap, where it watches the edges.
#if defined(VX_ADDRESS_SANITIZER)
constexpr size_t kMappedFrom = SIZE_MAX;
#else
constexpr size_t kMappedFrom = 256 * 1024;
#endif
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
