#pragma once

#include <cstdint>

// Counts the heap allocations of the process: the whole malloc family (malloc, calloc, realloc,
// aligned_alloc, posix_memalign, memalign, valloc, pvalloc), which operator new and every shared
// library (SDL, the GL driver, SQLite) allocate through. The benchmark program's own definitions
// of those functions take the place of the C library's for everything loaded into it.
namespace qw::bench {
// Every allocation of every thread so far.
std::uint64_t AllocationCount() noexcept;
// The allocations of the calling thread so far: the main thread's, with the drivers' own
// threads left out.
std::uint64_t ThreadAllocationCount() noexcept;

// Called on each of the calling thread's allocations while set (nullptr: none), from inside the
// allocating call; what the hook allocates itself is neither counted nor passed to it.
using AllocationHook = void (*)() noexcept;
void SetThreadAllocationHook(AllocationHook hook) noexcept;
}  // namespace qw::bench
