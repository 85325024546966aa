#include "engine/runtime/StartupFaults.h"

#include <cstdio>

namespace qw::engine {
namespace {
std::vector<std::string>& Faults() {
    static std::vector<std::string> faults;
    return faults;
}
}  // namespace

void StartupFaults::Report(std::string message) {
    // A setting checked at start and read again later is one fault, said once.
    for (const std::string& known : Faults())
        if (known == message) return;
    std::fprintf(stderr, "quizworld: %s\n", message.c_str());
    Faults().push_back(std::move(message));
}
const std::vector<std::string>& StartupFaults::All() {
    return Faults();
}
void StartupFaults::Clear() {
    Faults().clear();
}

}  // namespace qw::engine
