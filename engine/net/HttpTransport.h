#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/net/HttpMessage.h"

// What moves the bytes of the HTTP client: libcurl's multi interface, in the HTTP module
// (quizworld-http.so, engine/runtime/Modules.h), which the client opens with its first request
// so that a run without one never loads libcurl and its TLS stack.
namespace qw::engine {

// How a transfer ended: an answer (any HTTP status), or why there was none.
struct HttpOutcome {
    std::optional<HttpResponse> response;
    // For a person, without a header or the body: "connection refused", "timed out after 10 s".
    std::string reason;
    bool timedOut = false;
};

class HttpTransport {
  public:
    using Done = std::function<void(HttpOutcome)>;

    virtual ~HttpTransport() = default;
    // Starts the transfer; `done` is called once, from a later Poll, or at once when it cannot
    // start. Ending the transport drops the transfers in flight without calling theirs.
    virtual void Start(HttpRequest request, Done done) = 0;
    // Advances the transfers and calls `done` of the finished ones.
    virtual void Poll() = 0;
    // Blocks up to `timeoutMs` until a transfer has something to do; at once with none running.
    virtual void Wait(int timeoutMs) = 0;
    virtual std::size_t InFlight() const = 0;
};

}  // namespace qw::engine

// The HTTP module's door: a new transport, or nullptr with `error` saying why.
extern "C" qw::engine::HttpTransport* quizworld_new_http_transport(std::string* error);
