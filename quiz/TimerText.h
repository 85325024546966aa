#pragma once

#include <string>

namespace qw {

// The timer label's text for a remaining time in seconds: rounded to the nearest millisecond
// (halves away from zero), then the minutes of the hour and the seconds of the minute, two digits
// each, without a sign: 59.7 shows "00:59", 130 "02:10", -1.5 "00:01". A value that is not a
// finite number shows "00:00".
std::string FormatTimerText(float seconds);

}  // namespace qw
