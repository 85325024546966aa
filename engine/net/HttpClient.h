#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/HttpMessage.h"
#include "engine/runtime/FrameSystem.h"
#include "platform/Task.h"

// Asynchronous HTTP on libcurl's multi interface, driven by the frame loop: no thread, no
// blocking call. The transfers advance in each frame's scheduler step and a finished one
// completes its task there, so the awaiting coroutine resumes on the main thread in that step.
//
//   engine::HttpRequest request;
//   request.method = "POST";
//   request.url = base + "/v1/chat/completions";
//   request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + key}};
//   request.body = json.dump();
//   engine::HttpResponse response = co_await engine::HttpClient::Get().Send(std::move(request));
//   if (response.status != 200) ...   // any HTTP status is an answer, not a failure
//
// A request that gets no answer (refused, unreachable, timed out, answer too large) fails with
// an HttpTransportError, whose message names the address and the reason but never a header or
// the body, so a key sent in a header stays out of every log line. libcurl lives in the HTTP
// module (HttpTransport.h), opened with the first request; when it cannot be opened, every
// request fails that way, the reason naming the module's file.
namespace qw::engine {

class HttpTransportError : public TaskError {
  public:
    HttpTransportError(std::string url, std::string reason, bool timedOut = false);
    const std::string& url() const noexcept { return url_; }
    // What went wrong, for a person: "connection refused", "timed out after 10 s", ...
    const std::string& reason() const noexcept { return reason_; }
    // No connection or no answer within the request's time-outs.
    bool timedOut() const noexcept { return timedOut_; }

  private:
    std::string url_, reason_;
    bool timedOut_ = false;
};

class HttpClient {
  public:
    // Made by engine::Start, one at a time, without loading libcurl; ending it drops the
    // transfers in flight without completing their tasks.
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The running engine's client; throws when none runs.
    static HttpClient& Get();

    Task<HttpResponse> Send(HttpRequest request);

    // Transfers still running.
    std::size_t InFlight() const;
    // Advances the transfers and completes the finished ones (the frame loop calls this).
    void Poll();
    // Blocks up to `timeoutMs` until a transfer has something to do, for loops that step frames
    // only to wait for an answer (tests, the headless runner); returns at once with none running.
    void WaitForActivity(int timeoutMs);

    // The frame loop's side of the client.
    FrameSystem& frameSystem();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace qw::engine
