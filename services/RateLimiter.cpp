/*
 * Buckets refill on paper only: Take works out the tokens earned since a key's last call, then
 * spends one or answers with a wait. One lock covers the whole table.
 */
#include "services/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace qw::services {

// A burst below 1 is raised to 1, as a bucket that cannot hold a whole token would refuse every
// request.
RateLimiter::RateLimiter(double perSecond, double burst, Clock clock)
    : perSecond_(perSecond), burst_(std::max(1.0, burst)), clock_(std::move(clock)) {}

double RateLimiter::SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int RateLimiter::Take(const std::string& key) {
    const double now = clock_();
    std::lock_guard guard(lock_);
    // Full buckets carry no information: drop them now and then so the table stays small.
    if (now - lastSweep_ > 60) {
        lastSweep_ = now;
        std::erase_if(buckets_, [&](const auto& entry) {
            return entry.second.tokens + (now - entry.second.updated) * perSecond_ >= burst_;
        });
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        b.tokens = std::min(burst_, b.tokens + (now - b.updated) * perSecond_);
        b.updated = now;
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    // With 0.25 tokens at 0.5 per second, 0.75 / 0.5 = 1.5 rounds up to 2.
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
}

}  // namespace qw::services
