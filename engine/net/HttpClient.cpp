#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <list>
#include <stdexcept>

namespace qw::engine {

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

HttpTransportError::HttpTransportError(std::string url, std::string reason, bool timedOut)
    : TaskError("no answer from " + url + ": " + reason),
      url_(std::move(url)),
      reason_(std::move(reason)),
      timedOut_(timedOut) {}

namespace {

struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    HttpResponse response;
    TaskSource<HttpResponse> source;
    char errorText[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (t.response.body.size() + bytes > t.request.maxResponseBytes) {
        t.tooLarge = true;
        return 0;  // aborts the transfer
    }
    t.response.body.append(data, bytes);
    return bytes;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        t.response.headers.clear();  // a new response (after an interim 100) starts over
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string name(line.substr(0, colon));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        t.response.headers.emplace_back(std::move(name), Trimmed(line.substr(colon + 1)));
    }
    return bytes;
}

std::string Seconds(long ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string Reason(const Transfer& t, CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT: {
            long osError = 0;
            curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osError);
            if (osError == 0) return "cannot connect";
            std::string text = std::strerror(static_cast<int>(osError));
            if (!text.empty()) text[0] = static_cast<char>(std::tolower(text[0]));
            return text;
        }
        case CURLE_COULDNT_RESOLVE_HOST:
            return "host not found";
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connected = 0;
            curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connected);
            if (connected == 0)
                return "no connection within " + Seconds(t.request.connectTimeoutMs);
            return "no answer within " + Seconds(t.request.totalTimeoutMs);
        }
        case CURLE_WRITE_ERROR:
            if (t.tooLarge)
                return "answer larger than " + std::to_string(t.request.maxResponseBytes) +
                       " bytes";
            break;
        default:
            break;
    }
    return t.errorText[0] ? std::string(t.errorText) : std::string(curl_easy_strerror(code));
}

}  // namespace

struct HttpClient::Impl final : FrameSystem {
    CURLM* multi = nullptr;
    std::list<std::unique_ptr<Transfer>> transfers;

    Impl() {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot start");
        multi = curl_multi_init();
        if (!multi) throw std::runtime_error("libcurl cannot start a transfer set");
    }
    ~Impl() override {
        DropAll();
        curl_multi_cleanup(multi);
        curl_global_cleanup();
    }

    void DropAll() {
        for (auto& t : transfers) curl_multi_remove_handle(multi, t->easy);
        transfers.clear();
    }

    void BeforeContinuations() override { Poll(); }

    void Poll() {
        if (transfers.empty()) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(transfers.begin(), transfers.end(),
                                   [&](const auto& t) { return t->easy == message->easy_handle; });
            if (it == transfers.end()) continue;
            std::unique_ptr<Transfer> t = std::move(*it);
            transfers.erase(it);
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, t->easy);
            if (code == CURLE_OK) {
                curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->response.status);
                t->source.SetResult(std::move(t->response));
            } else {
                t->source.SetError(std::make_exception_ptr(HttpTransportError(
                    t->request.url, Reason(*t, code), code == CURLE_OPERATION_TIMEDOUT)));
            }
        }
    }
};

namespace {
HttpClient* running = nullptr;
}  // namespace

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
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
    return impl_->transfers.size();
}

void HttpClient::Poll() {
    impl_->Poll();
}

void HttpClient::WaitForActivity(int timeoutMs) {
    if (impl_->transfers.empty()) return;
    curl_multi_poll(impl_->multi, nullptr, 0, timeoutMs, nullptr);
}

Task<HttpResponse> HttpClient::Send(HttpRequest request) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    const HttpRequest& r = t->request;
    t->easy = curl_easy_init();
    if (!t->easy) {
        t->source.SetError(
            std::make_exception_ptr(HttpTransportError(r.url, "cannot start a transfer")));
        return t->source.GetTask();
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
    }
    // No "Expect: 100-continue" round trip before a body.
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (const auto& [name, value] : r.headers)
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    Task<HttpResponse> task = t->source.GetTask();
    if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
        t->source.SetError(
            std::make_exception_ptr(HttpTransportError(r.url, "cannot start a transfer")));
        return task;
    }
    impl_->transfers.push_back(std::move(t));
    // Starts the connection now; the answer is read in the frames that follow.
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    return task;
}

}  // namespace qw::engine
