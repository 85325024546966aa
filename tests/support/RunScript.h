#pragma once

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/session/SessionRunner.h"

// Session scripts run from a test, as `quizworld session` runs them.
namespace qw::test {

// Runs a session script; returns its exit code and appends the JSON lines it printed.
inline int RunScript(const std::string& script, std::vector<nlohmann::json>& lines) {
    std::ostringstream out;
    std::istringstream in(script);
    app::SessionRunner runner(out);
    const int code = runner.Run(in, "test");
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);)
        lines.push_back(nlohmann::json::parse(line));
    return code;
}

}  // namespace qw::test
