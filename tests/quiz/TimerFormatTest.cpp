#include <gtest/gtest.h>

#include <limits>

#include "quiz/TimerText.h"

namespace qw {
namespace {

TEST(TimerFormatTest, MinutesAndSecondsOfTheRoundedTimeWithoutSign) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {60.0f, "01:00"},
        {59.7f, "00:59"},
        {130.0f, "02:10"},
        {-0.4f, "00:00"},
        {-1.5f, "00:01"},
        {0.0f, "00:00"},
        {9.5f, "00:09"},
        // Rounded to the millisecond first: just below a whole second shows that second.
        {59.9996f, "01:00"},
        {59.9994f, "00:59"},
        {-59.9996f, "01:00"},
        // Minutes of the hour: an hour and more wraps.
        {3600.0f, "00:00"},
        {3661.0f, "01:01"},
        {5999.0f, "39:59"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00"},
        {std::numeric_limits<float>::infinity(), "00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatTimerText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace qw
