/*
 * Runs HTTP transfers on one libcurl multi handle without blocking the caller. Start sets up a
 * Transfer and adds it to the handle; OnHeader and OnBody then fill its response from inside
 * curl_multi_perform, which both Start and Poll call. Poll collects the finished transfers and
 * hands each outcome to its callback. The factory at the end starts libcurl before the handle is
 * made, and the transport's destructor undoes both.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <list>
#include <memory>

#include "engine/net/HttpTransport.h"

// libcurl's multi interface behind the HTTP client: the HTTP module's whole content.
namespace qw::engine {

namespace {

// One request and all that libcurl points to while it runs. The easy handle keeps the addresses of
// this object, its error buffer, its header list and its request body, so a Transfer must stay in
// place until the handle is cleaned up; that is why it is held by unique_ptr.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    HttpResponse response;
    HttpTransport::Done done;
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
    // Checked before appending, so the body never exceeds the limit: with a limit of 1000 and 900
    // bytes held, 100 more are accepted and 101 are not.
    if (t.response.body.size() + bytes > t.request.maxResponseBytes) {
        t.tooLarge = true;
        // Taking fewer bytes than offered makes libcurl fail with CURLE_WRITE_ERROR, and Reason
        // uses `tooLarge` to tell this case from other write errors.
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

// libcurl calls this once for each header line. "Content-Type: text/html" is stored as
// "content-type" and "text/html"; repeated names stay as separate entries in order of arrival, and
// the blank line at the end has no colon and is passed over.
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

// Whole seconds read as such, the rest in milliseconds: 3000 gives "3 s", 1500 gives "1500 ms".
std::string Seconds(long ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Needs the easy handle still alive, since it asks it for details of the failure.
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
            // A connect time of 0 is taken to mean that no connection was made.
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
    // The buffer holds libcurl's detailed message and may be empty; the general text for the code
    // then stands in.
    return t.errorText[0] ? std::string(t.errorText) : std::string(curl_easy_strerror(code));
}

// Leaves `response` unset, which is how HttpClient::Send recognises a failure.
HttpOutcome Failure(std::string reason, bool timedOut = false) {
    HttpOutcome outcome;
    outcome.reason = std::move(reason);
    outcome.timedOut = timedOut;
    return outcome;
}

class CurlTransport final : public HttpTransport {
  public:
    explicit CurlTransport(CURLM* multi) : multi_(multi) {}
    ~CurlTransport() override {
        // Easy handles leave the multi handle before they are cleaned up, and the multi handle
        // goes after them. Transfers still running are dropped without their callbacks being
        // called.
        for (auto& t : transfers_) curl_multi_remove_handle(multi_, t->easy);
        transfers_.clear();
        curl_multi_cleanup(multi_);
        curl_global_cleanup();
    }

    // When a transfer cannot be set up, `done` is called before Start returns; otherwise it is
    // called from Poll.
    void Start(HttpRequest request, Done done) override {
        auto t = std::make_unique<Transfer>();
        t->request = std::move(request);
        t->done = std::move(done);
        const HttpRequest& r = t->request;
        t->easy = curl_easy_init();
        if (!t->easy) {
            t->done(Failure("cannot start a transfer"));
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        // Other schemes, such as file, are refused.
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
            // The body options below make the request a POST; for another method this replaces
            // just the verb, so a PUT sends its body the same way.
            if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            // The explicit size lets a body contain zero bytes. POSTFIELDS does not copy the data,
            // so the body must stay in the Transfer.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
        }
        // No "Expect: 100-continue" round trip before a body.
        t->headers = curl_slist_append(t->headers, "Expect:");
        for (const auto& [name, value] : r.headers)
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            t->done(Failure("cannot start a transfer"));
            return;
        }
        transfers_.push_back(std::move(t));
        // Starts the connection now; the answer is read in the frames that follow.
        int running = 0;
        // A transfer that already fails here is still reported by the next Poll.
        curl_multi_perform(multi_, &running);
    }

    void Poll() override {
        if (transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                   [&](const auto& t) { return t->easy == message->easy_handle; });
            if (it == transfers_.end()) continue;
            // Taken off the list before its callback runs, so the callback may start another
            // request and InFlight no longer counts this one.
            std::unique_ptr<Transfer> t = std::move(*it);
            transfers_.erase(it);
            // Copied first, because removing the handle invalidates `message`.
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi_, t->easy);
            // Covers every answer received in full, whatever its status: a 404 or a redirect is a
            // response here, not a failure.
            if (code == CURLE_OK) {
                curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->response.status);
                HttpOutcome outcome;
                outcome.response = std::move(t->response);
                t->done(std::move(outcome));
            } else {
                t->done(Failure(Reason(*t, code), code == CURLE_OPERATION_TIMEDOUT));
            }
        }
    }

    // Just sleeps until there is network activity or the time is up; Poll has to follow to move
    // the transfers on.
    void Wait(int timeoutMs) override {
        if (transfers_.empty()) return;
        curl_multi_poll(multi_, nullptr, 0, timeoutMs, nullptr);
    }

    std::size_t InFlight() const override { return transfers_.size(); }

  private:
    CURLM* multi_;
    std::list<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace

}  // namespace qw::engine

// The caller owns the result. `error` is written only on failure, and a failed second step takes
// back the first.
qw::engine::HttpTransport* quizworld_new_http_transport(std::string* error) {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        *error = "libcurl cannot start";
        return nullptr;
    }
    CURLM* multi = curl_multi_init();
    if (!multi) {
        curl_global_cleanup();
        *error = "libcurl cannot start a transfer set";
        return nullptr;
    }
    return new qw::engine::CurlTransport(multi);
}
