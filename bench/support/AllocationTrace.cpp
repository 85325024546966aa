/*
 * Records the call stacks of one thread's allocations in a fixed array, then groups them, names
 * their addresses and prints three tables. Start installs Record as the thread's allocation hook,
 * Stop removes it, and Print reads the array. Print allocates a great deal itself, so it belongs
 * after Stop, or it would record new stacks while reading. The array and its counters are globals
 * without a lock, so only one thread may trace at a time.
 */
#include "support/AllocationTrace.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/AllocationCounter.h"

namespace qw::bench {

namespace {
// Callers further out are cut off, so stacks that differ only beyond 24 frames are counted as one.
constexpr int kDepth = 24;
// Skipped at the top of every stack: the hook, the counter and the allocation function.
constexpr int kSkipped = 3;
constexpr std::size_t kMaxStacks = 1 << 16;

struct Stack {
    std::array<void*, kDepth> pcs;
    int depth;
};
// Filled from inside malloc: preallocated, so recording allocates nothing.
Stack gStacks[kMaxStacks];
std::size_t gRecorded = 0;
std::size_t gDropped = 0;

void Record() noexcept {
    // When the array is full the earliest 65536 stacks stay and later ones are only counted, so
    // the tables cover the recorded part alone.
    if (gRecorded == kMaxStacks) {
        ++gDropped;
        return;
    }
    Stack& s = gStacks[gRecorded++];
    void* pcs[kDepth + kSkipped];
    const int n = backtrace(pcs, kDepth + kSkipped);
    // 27 frames found leave 24 to keep; with 3 or fewer the depth is 0 and nothing is copied.
    s.depth = std::max(0, n - kSkipped);
    std::copy(pcs + kSkipped, pcs + kSkipped + s.depth, s.pcs.begin());
}

// For each address (a return address, so one byte back is the call): "function at file:line",
// innermost first, with the functions inlined there.
std::map<void*, std::vector<std::string>> Symbolize(const std::vector<void*>& pcs) {
    // Grouped by module so that addr2line starts once for each module, not once for each address.
    std::map<std::string, std::vector<std::pair<void*, std::uintptr_t>>> byModule;
    std::map<void*, std::vector<std::string>> names;
    for (void* pc : pcs) {
        Dl_info info{};
        if (!dladdr(pc, &info) || !info.dli_fname) {
            names[pc] = {"?"};
            continue;
        }
        // A return address 0x1235 above the module's load address becomes 0x1234, which lies
        // within the call and not on the instruction after it, possibly another line's.
        const auto offset = reinterpret_cast<std::uintptr_t>(pc) -
                            reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
        std::string module = info.dli_fname;
        if (module.empty() || module.find('/') == std::string::npos) module = "/proc/self/exe";
        byModule[module].push_back({pc, offset});
        // Stands if addr2line cannot be started or gives no answer. With the "?" above, it gives
        // every address an entry, which Print's all.at() relies on to not throw.
        names[pc] = {module.substr(module.rfind('/') + 1)};
    }
    for (const auto& [module, entries] : byModule) {
        std::string command = "addr2line -C -f -p -i -a -e '" + module + "'";
        char hex[32];
        for (const auto& [pc, offset] : entries) {
            std::snprintf(hex, sizeof hex, " 0x%zx", static_cast<std::size_t>(offset));
            command += hex;
        }
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) continue;
        char line[2048];
        std::size_t i = 0;
        std::vector<std::string> chain;
        const std::string base = module.substr(module.rfind('/') + 1);
        // Stores the lines gathered for one address. i counts the address lines seen so far, and
        // the answers come in the order of the arguments, so the chain belongs to entries[i - 1].
        auto finish = [&] {
            if (i > 0 && !chain.empty()) {
                const bool unknown = chain.front().rfind("?? ", 0) == 0;
                // A stripped library: addr2line names the nearest exported symbol, which says
                // nothing, so the place is its offset in the library (one function's offsets lie
                // together).
                const bool stripped = chain.front().ends_with(" at ??:?");
                if (stripped || unknown) {
                    // Offset 0x1234 in libx.so is named "libx.so+0x1234".
                    std::snprintf(hex, sizeof hex, "+0x%zx",
                                  static_cast<std::size_t>(entries[i - 1].second));
                    names[entries[i - 1].first] = {base + hex};
                } else {
                    names[entries[i - 1].first] = chain;
                }
            }
            chain.clear();
        };
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text = line;
            while (!text.empty() && text.back() == '\n') text.pop_back();
            // With -a an answer opens with its address, so such a line closes the previous chain
            // and starts the next; "0x1234: f at a.cpp:5" leaves "f at a.cpp:5".
            if (text.rfind("0x", 0) == 0) {
                finish();
                // Keeps entries[i - 1] in range should more answers come than addresses were asked
                // for.
                if (i == entries.size()) break;
                ++i;
                const std::size_t colon = text.find(": ");
                chain.push_back(colon == std::string::npos ? text : text.substr(colon + 2));
            } else if (text.rfind(" (inlined by) ", 0) == 0) {
                // 14 is the length of the " (inlined by) " prefix.
                chain.push_back(text.substr(14));
            }
        }
        // No address line follows the last answer, so its chain is stored here.
        finish();
        pclose(pipe);
    }
    return names;
}
}  // namespace

bool AllocationTrace::Requested() {
    const char* value = std::getenv("QW_TRACE_ALLOCATIONS");
    // Unset, empty and "0" mean no; any other value, even "no", means yes.
    return value && *value && std::strcmp(value, "0") != 0;
}

void AllocationTrace::Start() {
    // backtrace loads the unwinder on its first call, which allocates: done before recording.
    void* warm[2];
    backtrace(warm, 2);
    // Old stacks remain in the array but are out of reach, since Print stops at gRecorded.
    gRecorded = gDropped = 0;
    SetThreadAllocationHook(Record);
}

void AllocationTrace::Stop() {
    SetThreadAllocationHook(nullptr);
}

// Counts are divided by `per`, which must not be 0: 720 equal stacks over 360 frames print as
// 2.00.
void AllocationTrace::Print(std::FILE* out, double per, int top, int depth) {
    // The key is the whole list of return addresses, so two calls from different places in one
    // function make two stacks.
    std::map<std::vector<void*>, std::size_t> counts;
    for (std::size_t i = 0; i < gRecorded; ++i)
        ++counts[std::vector<void*>(gStacks[i].pcs.begin(),
                                    gStacks[i].pcs.begin() + gStacks[i].depth)];
    std::vector<std::pair<std::size_t, std::vector<void*>>> sorted;
    for (auto& [stack, n] : counts) sorted.push_back({n, stack});
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    // Only this list is cut; counts keeps every distinct stack for the two tables by call site.
    if (sorted.size() > static_cast<std::size_t>(top)) sorted.resize(static_cast<std::size_t>(top));
    std::fprintf(out, "%zu allocations traced (%zu not recorded), %zu distinct stacks\n",
                 gRecorded + gDropped, gDropped, counts.size());

    // By call site: the innermost place in our own code (the source tree this file is in, the
    // benchmarks left out) on the way to the allocation.
    std::vector<void*> every;
    for (const auto& [stack, n] : counts) every.insert(every.end(), stack.begin(), stack.end());
    // Stacks share most of their outer frames; sorting and removing repeats asks for each address
    // once.
    std::sort(every.begin(), every.end());
    every.erase(std::unique(every.begin(), every.end()), every.end());
    const std::map<void*, std::vector<std::string>> all = Symbolize(every);
    const std::string file = __FILE__;
    // For a __FILE__ of /src/qw/bench/support/AllocationTrace.cpp the root is " at /src/qw/" and
    // the benchmarks' prefix " at /src/qw/bench/".
    const std::string root = " at " + file.substr(0, file.rfind("/bench/") + 1);
    const std::string benches = root + "bench/";
    std::map<std::string, std::size_t> bySite;
    // The same, each with the place that called the allocator, for allocations made inside a
    // library (a driver's, named by its offset when stripped).
    std::map<std::pair<std::string, std::string>, std::size_t> byCaller;
    for (const auto& [stack, n] : counts) {
        std::string site = "(outside our code)";
        for (void* pc : stack) {
            // The names at one address run from the innermost inlined function outwards, so the
            // first match is the innermost.
            for (const std::string& name : all.at(pc))
                if (name.find(root) != std::string::npos &&
                    name.find(benches) == std::string::npos) {
                    site = name;
                    break;
                }
            if (site.front() != '(') break;
        }
        // A stack adds its full count to a single site, so the sites add up to all recorded
        // allocations.
        bySite[site] += n;
        // The first address is what called the allocation function, the frames above it having
        // been skipped. An empty stack has no caller and is left out of this table.
        if (!stack.empty() && !all.at(stack.front()).empty())
            byCaller[{site, all.at(stack.front()).front()}] += n;
    }
    std::vector<std::pair<std::size_t, std::string>> sites;
    for (const auto& [site, n] : bySite) sites.push_back({n, site});
    std::sort(sites.begin(), sites.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(out, "\nby call site in our code:\n");
    for (const auto& [n, site] : sites)
        std::fprintf(out, "%8.2f per frame  %s\n", static_cast<double>(n) / per, site.c_str());
    std::vector<std::tuple<std::size_t, std::string, std::string>> callers;
    for (const auto& [key, n] : byCaller) callers.push_back({n, key.first, key.second});
    std::sort(callers.begin(), callers.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    // Unlike the table of sites, which is printed whole, this one stops at `top` rows.
    if (callers.size() > static_cast<std::size_t>(top))
        callers.resize(static_cast<std::size_t>(top));
    std::fprintf(out, "\nby call site and the allocator's caller:\n");
    for (const auto& [n, site, caller] : callers)
        std::fprintf(out, "%8.2f per frame  %s\n                  <- %s\n",
                     static_cast<double>(n) / per, site.c_str(), caller.c_str());
    std::fprintf(out, "\nthe most frequent stacks:\n");
    for (const auto& [n, stack] : sorted) {
        std::fprintf(out, "\n%.2f per frame (%zu):\n", static_cast<double>(n) / per, n);
        // `depth` limits addresses, not printed lines: an address with inlined functions prints a
        // line for each.
        for (int f = 0; f < std::min<int>(depth, static_cast<int>(stack.size())); ++f)
            for (const std::string& name : all.at(stack[static_cast<std::size_t>(f)]))
                std::fprintf(out, "    %s\n", name.c_str());
    }
}

}  // namespace qw::bench
