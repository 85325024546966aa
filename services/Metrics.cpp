#include "services/Metrics.h"

#include <sstream>

namespace qw::services {

void Metrics::CountRequest(const std::string& route, int status, double seconds) {
    std::lock_guard guard(lock_);
    ++requests_[{route, status}];
    Latency& l = latencies_[route];
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) ++l.buckets[i];
    ++l.count;
    l.sum += seconds;
}

void Metrics::CountRejection(const std::string& reason) {
    std::lock_guard guard(lock_);
    ++rejections_[reason];
}

std::string Metrics::Text() const {
    std::lock_guard guard(lock_);
    std::ostringstream out;
    out << "# HELP quizworld_requests_total Requests answered, by route and status.\n"
           "# TYPE quizworld_requests_total counter\n";
    for (const auto& [key, count] : requests_)
        out << "quizworld_requests_total{route=\"" << key.first << "\",status=\"" << key.second
            << "\"} " << count << "\n";
    out << "# HELP quizworld_request_seconds Time spent answering a request, by route.\n"
           "# TYPE quizworld_request_seconds histogram\n";
    for (const auto& [route, l] : latencies_) {
        for (std::size_t i = 0; i < kBuckets.size(); ++i)
            out << "quizworld_request_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i]
                << "\"} " << l.buckets[i] << "\n";
        out << "quizworld_request_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << l.count
            << "\n";
        out << "quizworld_request_seconds_sum{route=\"" << route << "\"} " << l.sum << "\n";
        out << "quizworld_request_seconds_count{route=\"" << route << "\"} " << l.count << "\n";
    }
    out << "# HELP quizworld_rejections_total Requests turned down, by reason.\n"
           "# TYPE quizworld_rejections_total counter\n";
    for (const auto& [reason, count] : rejections_)
        out << "quizworld_rejections_total{reason=\"" << reason << "\"} " << count << "\n";
    return out.str();
}

}  // namespace qw::services
