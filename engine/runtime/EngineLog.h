#pragma once

#include <string>
#include <vector>

// The engine log's capture, for tests and scripted sessions, and its stderr output.
namespace qw::engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

const char* LogLevelName(LogLevel level);

class EngineLog {
  public:
    // Lines that were output (with the switch on) since the last take.
    static std::vector<LogLine> TakeCaptured();
    // Whether output lines also go to stderr (off in tests and sessions, which read the capture).
    static void SetEchoToStderr(bool echo);
    static void Reset();
};

}  // namespace qw::engine
