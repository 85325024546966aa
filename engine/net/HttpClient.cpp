/*
 * Gives the program HTTP requests as tasks, while the transport that carries them out is loaded
 * from a module on first use. Send obtains the transport, starts the request and returns a task;
 * polling, done once a frame through Impl or directly through Poll, runs the callback that
 * completes it. One client at a time may exist, and Get finds it.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/net/HttpTransport.h"
#include "engine/runtime/Modules.h"

namespace qw::engine {

// Ignores case and returns the first match. An empty result can mean a missing header or an empty
// value.
std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    }
    return {};
}

// The base class is built first, so its message reads `url` and `reason` before they are moved
// into the members.
HttpTransportError::HttpTransportError(std::string url, std::string reason, bool timedOut)
    : TaskError("no answer from " + url + ": " + reason),
      url_(std::move(url)),
      reason_(std::move(reason)),
      timedOut_(timedOut) {}

struct HttpClient::Impl final : FrameSystem {
    // Made with the first request; none before, and none when the module cannot be opened.
    std::unique_ptr<HttpTransport> transport;
    std::string unavailable;  // why there is no transport, once the first request asked

    HttpTransport* Transport() {
        // A failed attempt is remembered as well, so later requests fail with the same reason
        // without trying the module again.
        if (transport || !unavailable.empty()) return transport.get();
        std::string error;
        auto* make = reinterpret_cast<decltype(&quizworld_new_http_transport)>(
            ModuleSymbol("http", "quizworld_new_http_transport", error));
        if (make) transport.reset(make(&error));
        // `unavailable` must not stay empty after a failure, since its text marks the attempt as
        // made.
        if (!transport) unavailable = error.empty() ? "the HTTP module cannot start" : error;
        return transport.get();
    }

    void BeforeContinuations() override {
        if (transport) transport->Poll();
    }
};

namespace {
HttpClient* running = nullptr;
}  // namespace

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    // Throwing here skips the destructor, so the client already running stays registered.
    if (running) throw std::logic_error("an HTTP client is already running");
    running = this;
}

HttpClient::~HttpClient() {
    running = nullptr;
}

HttpClient& HttpClient::Get() {
    if (!running) throw std::logic_error("the HTTP client is not started");
    return *running;
}

FrameSystem& HttpClient::frameSystem() {
    return *impl_;
}

std::size_t HttpClient::InFlight() const {
    return impl_->transport ? impl_->transport->InFlight() : 0;
}

// Before the first request there is no transport, and this, InFlight and WaitForActivity return at
// once without loading the module.
void HttpClient::Poll() {
    if (impl_->transport) impl_->transport->Poll();
}

void HttpClient::WaitForActivity(int timeoutMs) {
    if (impl_->transport) impl_->transport->Wait(timeoutMs);
}

Task<HttpResponse> HttpClient::Send(HttpRequest request) {
    TaskSource<HttpResponse> source;
    // Taken before the start, because the transport may report a failure from within Start.
    Task<HttpResponse> task = source.GetTask();
    HttpTransport* transport = impl_->Transport();
    if (!transport) {
        source.SetError(
            std::make_exception_ptr(HttpTransportError(request.url, impl_->unavailable)));
        return task;
    }
    // Copied because the request is moved away below, while an error still has to name its
    // address.
    std::string url = request.url;
    transport->Start(
        std::move(request), [source, url = std::move(url)](HttpOutcome outcome) mutable {
            // An answer with an error status completes the task normally; only a missing answer
            // becomes an HttpTransportError.
            if (outcome.response) {
                source.SetResult(std::move(*outcome.response));
            } else {
                source.SetError(std::make_exception_ptr(
                    HttpTransportError(url, std::move(outcome.reason), outcome.timedOut)));
            }
        });
    return task;
}

}  // namespace qw::engine
