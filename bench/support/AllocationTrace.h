#pragma once

#include <cstdint>
#include <cstdio>

// Where the calling thread's heap allocations come from: records the call stack of each one
// between Start and Stop (through the allocation counter's hook) and prints the distinct stacks,
// the most frequent first, with their functions and source lines (addr2line). A benchmark turns
// it on when QW_TRACE_ALLOCATIONS is set, so tracing never slows an ordinary run.
namespace qw::bench {

class AllocationTrace {
  public:
    // Whether QW_TRACE_ALLOCATIONS asks for a trace.
    static bool Requested();
    // Forgets what was recorded and records from now on, on the calling thread.
    static void Start();
    static void Stop();
    // The `top` most frequent stacks, each with its count divided by `per` (such as the frames
    // traced), `depth` frames of each at most.
    static void Print(std::FILE* out, double per, int top = 25, int depth = 14);
};

}  // namespace qw::bench
