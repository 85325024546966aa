/*
 * Counts requests and rejections from twenty threads at once and then looks for exact lines in the
 * rendered text, so a single lost count fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "services/Metrics.h"

namespace qw::services {
namespace {

// Threads count apart from each other; the text adds up what every one of them counted, with
// the histogram's buckets cumulative as Prometheus reads them.
TEST(MetricsTest, CountsFromManyThreadsAddUpInTheText) {
    Metrics metrics;
    std::vector<std::thread> threads;
    for (int t = 0; t < 20; ++t)
        threads.emplace_back([&metrics, t] {
            // 20 threads with 500 requests each make 10000. At 0.0003 seconds they miss the
            // 0.00025 bucket and fall into 0.0005, and since buckets are cumulative the one for 1
            // second holds them too.
            for (int i = 0; i < 500; ++i) metrics.CountRequest("/healthz", 200, 0.0003);
            // Ten even threads report 200 and ten odd ones 401. Two seconds is beyond the 1 second
            // bucket, so these 20 appear under +Inf, and their sum is 40.
            metrics.CountRequest("/v1/players/me", t % 2 ? 401 : 200, 2.0);
            metrics.CountRejection("rate_limited");
        });
    for (auto& t : threads) t.join();

    const std::string text = metrics.Text();
    // Each expected line ends in a line break, which keeps a count of 10 from matching the start
    // of 10000.
    for (const char* line : {
             "quizworld_requests_total{route=\"/healthz\",status=\"200\"} 10000\n",
             "quizworld_requests_total{route=\"/v1/players/me\",status=\"200\"} 10\n",
             "quizworld_requests_total{route=\"/v1/players/me\",status=\"401\"} 10\n",
             "quizworld_request_seconds_bucket{route=\"/healthz\",le=\"0.00025\"} 0\n",
             "quizworld_request_seconds_bucket{route=\"/healthz\",le=\"0.0005\"} 10000\n",
             "quizworld_request_seconds_bucket{route=\"/healthz\",le=\"1\"} 10000\n",
             "quizworld_request_seconds_bucket{route=\"/v1/players/me\",le=\"1\"} 0\n",
             "quizworld_request_seconds_bucket{route=\"/v1/players/me\",le=\"+Inf\"} 20\n",
             "quizworld_request_seconds_sum{route=\"/v1/players/me\"} 40\n",
             "quizworld_request_seconds_count{route=\"/healthz\"} 10000\n",
             "quizworld_rejections_total{reason=\"rate_limited\"} 20\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
}

}  // namespace
}  // namespace qw::services
