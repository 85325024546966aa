/*
 * Counts gather in shards and become totals only on a read. The counting methods lock the calling
 * thread's shard and add to its maps; Text locks the shards one after another, sums them into
 * local maps and formats the text once the last lock is released. A report is thus no snapshot of
 * one instant: a request counted while Text runs may or may not be in it.
 */
#include "services/Metrics.h"

#include <atomic>
#include <sstream>

namespace qw::services {

Metrics::Shard& Metrics::Mine() {
    static std::atomic<std::size_t> threads{0};
    // Fixed at a thread's first call. The seventeenth thread gets 16 % 16 = 0 and shares shard 0
    // with the first, so counting still needs the shard's lock.
    thread_local const std::size_t index = threads.fetch_add(1) % kShards;
    return shards_[index];
}

void Metrics::CountRequest(std::string_view route, int status, double seconds) {
    Shard& shard = Mine();
    std::lock_guard guard(shard.lock);
    auto it = shard.routes.find(route);
    if (it == shard.routes.end()) it = shard.routes.emplace(std::string(route), Route{}).first;
    Route& r = it->second;
    ++r.statuses[status];
    // Upper bounds are inclusive: 0.005 s and 0.003 s both stop at index 5, while anything above
    // 1.0 runs past the last bound into the extra slot.
    std::size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
    ++r.buckets[bucket];
    ++r.count;
    r.sum += seconds;
}

void Metrics::CountRejection(std::string_view reason) {
    Shard& shard = Mine();
    std::lock_guard guard(shard.lock);
    auto it = shard.rejections.find(reason);
    if (it == shard.rejections.end()) it = shard.rejections.emplace(std::string(reason), 0).first;
    ++it->second;
}

std::string Metrics::Text() const {
    std::map<std::string, Route> routes;
    std::map<std::string, long long> rejections;
    for (const Shard& shard : shards_) {
        std::lock_guard guard(shard.lock);
        for (const auto& [name, r] : shard.routes) {
            Route& total = routes[name];
            for (const auto& [status, count] : r.statuses) total.statuses[status] += count;
            for (std::size_t i = 0; i < r.buckets.size(); ++i) total.buckets[i] += r.buckets[i];
            total.count += r.count;
            total.sum += r.sum;
        }
        for (const auto& [reason, count] : shard.rejections) rejections[reason] += count;
    }
    std::ostringstream out;
    out << "# HELP quizworld_requests_total Requests answered, by route and status.\n"
           "# TYPE quizworld_requests_total counter\n";
    for (const auto& [route, r] : routes)
        for (const auto& [status, count] : r.statuses)
            out << "quizworld_requests_total{route=\"" << route << "\",status=\"" << status
                << "\"} " << count << "\n";
    out << "# HELP quizworld_request_seconds Time spent answering a request, by route.\n"
           "# TYPE quizworld_request_seconds histogram\n";
    for (const auto& [route, r] : routes) {
        // Buckets are stored separately but the format wants running totals: 2, 0, 3 is written as
        // 2, 2, 5. The +Inf line can use the count, since CountRequest raises it together with
        // exactly one bucket under the same lock.
        long long cumulative = 0;
        for (std::size_t i = 0; i < kBuckets.size(); ++i) {
            cumulative += r.buckets[i];
            out << "quizworld_request_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i]
                << "\"} " << cumulative << "\n";
        }
        out << "quizworld_request_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << r.count
            << "\n";
        out << "quizworld_request_seconds_sum{route=\"" << route << "\"} " << r.sum << "\n";
        out << "quizworld_request_seconds_count{route=\"" << route << "\"} " << r.count << "\n";
    }
    out << "# HELP quizworld_rejections_total Requests turned down, by reason.\n"
           "# TYPE quizworld_rejections_total counter\n";
    for (const auto& [reason, count] : rejections)
        out << "quizworld_rejections_total{reason=\"" << reason << "\"} " << count << "\n";
    return out.str();
}

}  // namespace qw::services
