#pragma once
// Large blocks whose pages are all present from the start. The first touch of
// each 4 KiB page of a plain allocation traps into the kernel, and a
// virtualised processor pays dearly for every trap: decoding a page-sized
// picture into fresh memory cost more in traps than in copying. One call maps
// and fills the whole block here instead.
#include <cstddef>
#include <cstdint>
#include <memory>

struct PrefaultedFree {
    size_t mappedBytes = 0; // 0: the block came from the ordinary heap
    void operator()(uint8_t* block) const;
};

using PrefaultedBytes = std::unique_ptr<uint8_t[], PrefaultedFree>;

// An uninitialised block of bytes (zeroed when large); small blocks come from
// the heap. Throws std::bad_alloc as new does.
PrefaultedBytes AllocatePrefaulted(size_t bytes);
