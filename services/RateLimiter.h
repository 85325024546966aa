#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

// Token buckets by key (a player, an address, a player's board): each holds up to `burst`
// requests and refills at `perSecond`. Safe from many threads.
namespace qw::services {

class RateLimiter {
  public:
    using Clock = std::function<double()>;  // seconds, monotonic
    RateLimiter(double perSecond, double burst, Clock clock = SteadySeconds);

    // Takes one request from `key`'s bucket; 0 when allowed, else the whole seconds to wait.
    int Take(const std::string& key);

    static double SteadySeconds();

  private:
    struct Bucket {
        double tokens;
        double updated;
    };
    double perSecond_, burst_;
    Clock clock_;
    std::mutex lock_;
    std::unordered_map<std::string, Bucket> buckets_;
    double lastSweep_ = 0;
};

}  // namespace qw::services
