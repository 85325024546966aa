#pragma once

#include <string>
#include <vector>

// Faults found at start-up (broken content, a set-aside save file, a bad setting): printed to
// stderr at once and kept for the window's error screen.
namespace qw::engine {

class StartupFaults {
  public:
    // A message reported before is not repeated.
    static void Report(std::string message);
    static const std::vector<std::string>& All();
    static void Clear();
};

}  // namespace qw::engine
