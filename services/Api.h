#pragma once

#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "services/Metrics.h"
#include "services/Service.h"

// The service's versioned JSON API (docs/services-api.md), apart from the transport: a request
// in, a response out. The HTTP server feeds it what it read from a socket; the game's embedded
// backend feeds it requests in-process. Every error is a JSON body {"error": {"code", "message"}}.
namespace qw::services {

struct ApiRequest {
    std::string method;
    std::string target;         // path and query, as on the request line
    std::string authorization;  // the Authorization header, or empty
    std::string body;
    std::string clientAddress;
};

struct ApiResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int retryAfter = 0;  // seconds; sent as Retry-After when set
    std::string allow;   // sent as Allow with a 405
};

class Api {
  public:
    explicit Api(Service& service) : service_(service) {}

    ApiResponse Handle(const ApiRequest& request);
    // The answer to a request the transport turned down before it reached Handle (too large,
    // too slow, malformed), counted like any other.
    ApiResponse Reject(const ServiceError& error);

    Service& service() { return service_; }
    Metrics& metrics() { return metrics_; }

  private:
    ApiResponse Route(const ApiRequest& request, std::string_view& route);
    ApiResponse ErrorResponse(const ServiceError& error);
    std::string ScoresBody(const std::string& boardId, int offset, int limit);

    Service& service_;
    Metrics metrics_;
    // Serialized first pages by (board, limit), kept while the board's version holds.
    struct CachedPage {
        std::uint64_t version = 0;
        std::string body;
    };
    std::shared_mutex pagesLock_;
    std::map<std::pair<std::string, int>, CachedPage> pages_;
};

}  // namespace qw::services
