#include "quiz/TimerText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace qw {

std::string FormatTimerText(float seconds) {
    const double milliseconds = std::round(static_cast<double>(seconds) * 1000.0);
    // Beyond this the value is no time a game can hold; it also keeps the conversion defined.
    constexpr double kLimit = 9.0e15;
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > kLimit) return "00:00";
    const std::int64_t total = static_cast<std::int64_t>(std::fabs(milliseconds));
    const int minutes = static_cast<int>(total / 60000 % 60);
    const int secs = static_cast<int>(total / 1000 % 60);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, secs);
    return text;
}

}  // namespace qw
