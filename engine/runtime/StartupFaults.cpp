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
