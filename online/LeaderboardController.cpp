#include "online/LeaderboardController.h"

#include <cmath>
#include <exception>
#include <limits>

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Online.h"

namespace qw {

std::int64_t LeaderboardController::TimeScore(float timeSpent) {
    // Rounded down to a 32-bit integer first; a time beyond its range saturates instead of
    // wrapping, and NaN counts as no time at all.
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(timeSpent)) return 0;
    const double floored = std::floor(static_cast<double>(timeSpent));
    const auto whole = static_cast<std::int32_t>(floored < kMin   ? kMin
                                                 : floored > kMax ? kMax
                                                                  : floored);
    return whole < 0 ? 0 : static_cast<std::int64_t>(whole);
}

void LeaderboardController::SubmitTimeScore(float timeSpent) {
    // No one waits for the submission; its coroutine keeps this component alive until it ends.
    static_cast<void>(SubmitTimeScoreAsync(timeSpent));
}

Task<> LeaderboardController::SubmitTimeScoreAsync(float timeSpent) {
    Log::Info("Submitting time score to Kelvo: " + FormatNumber(timeSpent) + " seconds");
    bool failed = false;
    std::string message;
    try {
        AuthenticationService& authentication = Online().Authentication();
        if (!authentication.IsSignedIn()) co_await authentication.SignInAnonymously();
        const std::int64_t score = TimeScore(timeSpent);
        co_await Online().Leaderboards().AddPlayerScore(std::string(LeaderboardId),
                                                        static_cast<double>(score));
        Log::Info("Score submitted to Kelvo Leaderboard! Score: " +
                  FormatNumber(static_cast<long long>(score)));
    } catch (const std::exception& e) {
        failed = true;
        message = e.what();
    } catch (...) {
        failed = true;
        message = "unknown error";
    }
    if (failed) Log::Error("Failed to submit score to Kelvo: " + message);
}

}  // namespace qw
