#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// Counters for GET /metrics, written out in the Prometheus text format: requests by route and
// status, a latency histogram by route, rejections by reason.
namespace qw::services {

class Metrics {
  public:
    void CountRequest(std::string_view route, int status, double seconds);
    void CountRejection(std::string_view reason);
    std::string Text() const;

    static constexpr std::array<double, 12> kBuckets = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 1.0};

  private:
    struct Route {
        std::map<int, long long> statuses;
        std::array<long long, kBuckets.size() + 1> buckets{};  // per bucket, the last for +Inf
        long long count = 0;
        double sum = 0;
    };
    // Every thread counts into a shard of its own (as long as there are no more threads than
    // shards), so threads answering requests do not wait for each other; Text adds them up.
    struct alignas(64) Shard {
        mutable std::mutex lock;
        std::map<std::string, Route, std::less<>> routes;
        std::map<std::string, long long, std::less<>> rejections;
    };
    static constexpr std::size_t kShards = 16;
    Shard& Mine();

    std::array<Shard, kShards> shards_;
};

}  // namespace qw::services
