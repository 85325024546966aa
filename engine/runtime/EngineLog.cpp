/*
 * Sends log messages through one Write function that applies the output switch, optionally echoes
 * to stderr and keeps a bounded capture. The state is process-wide and does not depend on a
 * runtime, so logging works before one exists. TakeCaptured empties the capture, and a development
 * run refuses to turn output off.
 */
#include "engine/runtime/EngineLog.h"

#include <cstdio>
#include <deque>
#include <string>

#include "engine/runtime/Runtime.h"
#include "platform/Log.h"

namespace qw {
namespace {
struct LogState {
    bool outputEnabled = true;
    bool echo = false;
    std::deque<engine::LogLine> captured;
};
LogState& State() {
    static LogState state;
    return state;
}
// With no engine running (the content check), the log behaves as in a development run.
bool DevelopmentRun() {
    const engine::Runtime* runtime = engine::Runtime::Current();
    return !runtime || runtime->developmentRun();
}

// A long game run must not grow the capture without bound.
constexpr std::size_t kMaxCaptured = 10000;

void Write(engine::LogLevel level, std::string_view message) {
    LogState& s = State();
    // With output off a message is dropped entirely: it reaches neither stderr nor the capture.
    if (!s.outputEnabled) return;
    if (s.echo) {
        // A string_view need not end in a null character, so the length is passed along with the
        // pointer.
        std::fprintf(stderr, "[%s] %.*s\n", engine::LogLevelName(level),
                     static_cast<int>(message.size()), message.data());
    }
    s.captured.push_back({level, std::string(message)});
    // Message 10001 pushes out the oldest, so the capture holds the latest lines.
    if (s.captured.size() > kMaxCaptured) s.captured.pop_front();
}
}  // namespace

void Log::Info(std::string_view message) {
    Write(engine::LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(engine::LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(engine::LogLevel::Error, message);
}

void Log::SetOutputEnabled(bool enabled) {
    // Only switching off is refused; switching on works in any run.
    if (!enabled && DevelopmentRun()) {
        Write(engine::LogLevel::Info, "log output stays on in a development run");
        return;
    }
    State().outputEnabled = enabled;
}
bool Log::OutputEnabled() {
    return State().outputEnabled;
}

namespace engine {
const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enum.
    return "info";
}

std::vector<LogLine> EngineLog::TakeCaptured() {
    auto& captured = State().captured;
    std::vector<LogLine> lines(std::make_move_iterator(captured.begin()),
                               std::make_move_iterator(captured.end()));
    // Moving the lines out leaves empty shells in the deque, so it still has to be cleared.
    captured.clear();
    return lines;
}
void EngineLog::SetEchoToStderr(bool echo) {
    State().echo = echo;
}
// The echo setting survives a reset.
void EngineLog::Reset() {
    State().captured.clear();
    State().outputEnabled = true;
}
}  // namespace engine

}  // namespace qw
