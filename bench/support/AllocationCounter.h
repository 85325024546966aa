#pragma once

#include <cstdint>

// Counts every global operator new of the process, so a benchmark can report allocations per
// iteration.
namespace qw::bench {
std::uint64_t AllocationCount() noexcept;
}
