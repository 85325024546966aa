#pragma once

#include <string_view>

// The engine log: plain, warning and error lines, and a switch that turns its output off.
namespace qw {

class Log {
  public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Switched off, no line is output any more. A development run (tests, scripted sessions)
    // keeps its output on and notes the request instead.
    static void SetOutputEnabled(bool enabled);
    static bool OutputEnabled();
};

}  // namespace qw
