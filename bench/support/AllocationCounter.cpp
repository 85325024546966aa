/*
 * Puts the program's own malloc family in front of the C library's: the allocating functions pass
 * through Count() and forward to a __libc_ function, while free forwards uncounted. Count raises
 * one atomic total for the process and one plain counter for the calling thread, then runs that
 * thread's hook if one is set. Calls are counted before they are forwarded, so one that then fails
 * still counts.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// The C library's own allocator under its internal names, which our definitions forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<std::uint64_t> gAllocations{0};
// Initial-exec TLS: reading it allocates nothing, even in a library's first call.
thread_local std::uint64_t tAllocations __attribute__((tls_model("initial-exec"))) = 0;
thread_local qw::bench::AllocationHook tHook __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local bool tInHook __attribute__((tls_model("initial-exec"))) = false;

// tInHook is up while the hook runs, so an allocation made by the hook comes back here and returns
// at once instead of recursing.
inline void Count() noexcept {
    // What the hook itself allocates is the tracer's, not the traced code's.
    if (tInHook) return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
    if (tHook) {
        tInHook = true;
        tHook();
        tInHook = false;
    }
}
}  // namespace

std::uint64_t qw::bench::AllocationCount() noexcept {
    return gAllocations.load(std::memory_order_relaxed);
}

std::uint64_t qw::bench::ThreadAllocationCount() noexcept {
    return tAllocations;
}

void qw::bench::SetThreadAllocationHook(AllocationHook hook) noexcept {
    tHook = hook;
}

extern "C" {
void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    // One call counts once, even when it shrinks the block or resizes it in place.
    Count();
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // Rejected before counting: 24 fails because 24 & 23 is 16, while 16 passes because 16 & 15 is
    // 0.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    // The error is the return value; *out is written only on success.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) {
    Count();
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
    Count();
    return __libc_pvalloc(size);
}
}
