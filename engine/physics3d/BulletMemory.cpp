#include "engine/physics3d/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace qw::engine {

namespace {
// Size classes of 32 << i bytes, header included; larger blocks come from the heap.
constexpr std::size_t kClasses = 10;
constexpr std::size_t kSmallest = 32;
constexpr std::size_t kSlabBytes = 256 * 1024;
// Before each block: its class, padded so the block keeps the heap's 16-byte alignment.
constexpr std::size_t kHeader = 16;

struct Pool {
    std::mutex mutex;
    void* free[kClasses] = {};
    std::vector<std::pair<char*, char*>> slabs;  // [begin, end) of each slab carved from
    char* cursor = nullptr;
    char* end = nullptr;

    bool Owns(const char* p) const {
        for (const auto& [begin, stop] : slabs)
            if (p >= begin && p < stop) return true;
        return false;
    }
};

// Never destroyed: Bullet objects of statics may free their memory after our statics are gone.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

// Unused in sanitizer builds, which leave Bullet on the heap the address checker watches.
[[maybe_unused]] void* Allocate(std::size_t size) {
    std::size_t c = 0;
    while (c < kClasses && (kSmallest << c) < size + kHeader) ++c;
    if (c == kClasses) return std::malloc(size);
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    char* block = static_cast<char*>(pool.free[c]);
    if (block) {
        pool.free[c] = *reinterpret_cast<void**>(block + kHeader);
    } else {
        const std::size_t bytes = kSmallest << c;
        if (!pool.cursor || static_cast<std::size_t>(pool.end - pool.cursor) < bytes) {
            auto* slab = static_cast<char*>(std::malloc(kSlabBytes));
            if (!slab) return nullptr;
            pool.slabs.emplace_back(slab, slab + kSlabBytes);
            pool.cursor = slab;
            pool.end = slab + kSlabBytes;
        }
        block = pool.cursor;
        pool.cursor += bytes;
        *reinterpret_cast<std::size_t*>(block) = c;
    }
    return block + kHeader;
}

[[maybe_unused]] void Free(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - kHeader;
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    // Blocks from the heap: large ones, and any Bullet took before the pool was installed.
    if (!pool.Owns(block)) {
        std::free(p);
        return;
    }
    const std::size_t c = *reinterpret_cast<std::size_t*>(block);
    *reinterpret_cast<void**>(block + kHeader) = pool.free[c];
    pool.free[c] = block;
}
}  // namespace

RecyclingBulletMemory::RecyclingBulletMemory() noexcept {
#ifndef QW_SANITIZE
    static std::once_flag installed;
    std::call_once(installed, [] { btAlignedAllocSetCustom(Allocate, Free); });
#endif
}

}  // namespace qw::engine
