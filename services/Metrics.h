#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>

// Counters for GET /metrics, written out in the Prometheus text format: requests by route and
// status, a latency histogram by route, rejections by reason.
namespace qw::services {

class Metrics {
  public:
    void CountRequest(const std::string& route, int status, double seconds);
    void CountRejection(const std::string& reason);
    std::string Text() const;

    static constexpr std::array<double, 12> kBuckets = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 1.0};

  private:
    struct Latency {
        std::array<long long, kBuckets.size()> buckets{};
        long long count = 0;
        double sum = 0;
    };
    mutable std::mutex lock_;
    std::map<std::pair<std::string, int>, long long> requests_;
    std::map<std::string, Latency> latencies_;
    std::map<std::string, long long> rejections_;
};

}  // namespace qw::services
