#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Component.h"

// The scripted-session runner: reads one command a line, drives the headless engine with a fixed
// frame delta, and prints one JSON object per output line. The format is in docs/sessions.md.
namespace qw::app {

class SessionRunner {
  public:
    // At most `longestRun` seconds (and a thousand frames a second) per `frames` or `run`.
    static constexpr double kLongestRun = 3600;
    explicit SessionRunner(std::ostream& out, double longestRun = kLongestRun)
        : out_(out), longestRun_(longestRun) {}

    // Runs a whole script; 0 when every line ran, 2 at the first bad line (reported on `out`
    // as {"error": ..., "line": N} and on stderr).
    int Run(std::istream& script, std::string_view scriptName);

    // Runs one line; false with `error` set when the line is bad.
    bool RunLine(std::string_view line, std::string& error);

    // Adds what `describe` says of a component to the dump of its object, when it applies.
    // Returns false when the component is not of the describer's kind.
    using Describer = std::function<bool(const Component&, nlohmann::json&)>;
    static void AddDescriber(Describer describe);

    // What `quizworld session --help` prints: the usage and every command with its arguments.
    static std::string Help();
    // "frames N [DT]": each command with its arguments.
    static std::vector<std::string> CommandSynopses();

  private:
    std::ostream& out_;
    double longestRun_;
};

}  // namespace qw::app
