#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "services/Api.h"

// HTTP/1.1 with keep-alive on Boost.Beast over Asio, answering through an Api. Requests are
// bounded (header and body size, a read time-out per request); a stop lets requests in flight
// finish and closes idle connections.
namespace qw::services {

class HttpServer {
  public:
    // Binds `listen` ("ADDR:PORT", port 0 for any free one); throws std::runtime_error when the
    // address is malformed or cannot be bound.
    HttpServer(Api& api, const ServiceConfig& config, const std::string& listen);
    ~HttpServer();

    int port() const;
    // Serves on `threads` threads until Stop; returns once every connection is closed.
    void Run(int threads);
    // Safe from any thread and from a signal handler's thread.
    void Stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// What a connection does with the bytes of one request, without a socket: parses them under the
// configured limits and answers through the Api, or refuses them as the server would (bytes that
// end before the request is whole get the answer of a client that stopped sending).
ApiResponse AnswerRequestBytes(Api& api, const ServiceConfig& config, std::string_view bytes,
                               const std::string& clientAddress);

}  // namespace qw::services
