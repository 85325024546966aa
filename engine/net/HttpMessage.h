#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An HTTP request and its answer, as the client (HttpClient.h) and its transport
// (HttpTransport.h) hand them over.
namespace qw::engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    std::size_t maxResponseBytes = 8u << 20;
};

struct HttpResponse {
    long status = 0;
    // Header names in lower case, in the order received.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (any case), or empty.
    std::string Header(std::string_view name) const;
};

}  // namespace qw::engine
