#include "engine/net/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "EngineTest.h"
#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"

namespace qw::engine {
namespace {

// A one-connection-at-a-time HTTP server on 127.0.0.1: reads one request (headers and a
// Content-Length body) and writes what `answer` returns for it (the raw request in, the raw
// response out). Just enough to see what the client sends and how it reads an answer.
class TinyServer {
  public:
    explicit TinyServer(std::function<std::string(const std::string&)> answer)
        : answer_(std::move(answer)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TinyServer() {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    void Serve() {
        while (!stop_) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            while (true) {
                const auto end = request.find("\r\n\r\n");
                if (end != std::string::npos) {
                    std::size_t length = 0;
                    if (auto at = request.find("Content-Length: "); at != std::string::npos)
                        length = std::stoul(request.substr(at + 16));
                    if (request.size() >= end + 4 + length) break;
                }
                const auto got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string response = answer_(request);
            send(client, response.data(), response.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    std::function<std::string(const std::string&)> answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string Response(int status, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extra + "\r\n" + body;
}

HttpRequest Get(const std::string& url, long totalTimeoutMs = 10000,
                std::size_t maxResponseBytes = 8u << 20) {
    HttpRequest request;
    request.url = url;
    request.totalTimeoutMs = totalTimeoutMs;
    request.maxResponseBytes = maxResponseBytes;
    return request;
}

class HttpClientTest : public test::EngineTest {
  protected:
    // Steps frames until `task` is done, waiting on the sockets in between.
    template <class T>
    void FramesUntilDone(const Task<T>& task) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!task.IsDone() && std::chrono::steady_clock::now() < give_up) {
            HttpClient::Get().WaitForActivity(50);
            Frames(1);
        }
        ASSERT_TRUE(task.IsDone());
    }
    template <class T>
    static T Result(Task<T>& task) {
        return task.await_resume();
    }
};

TEST_F(HttpClientTest, SendsMethodHeadersAndBodyAndReadsTheAnswer) {
    std::string seen;
    TinyServer server([&](const std::string& request) {
        seen = request;
        return Response(201, "{\"ok\":true}", "X-Thing: yes \r\n");
    });
    HttpRequest request;
    request.method = "PUT";
    request.url = server.Url("/v1/thing?x=1");
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer abc"}};
    request.body = "{\"name\":\"Budi\"}";
    Task<HttpResponse> task = HttpClient::Get().Send(request);
    FramesUntilDone(task);
    HttpResponse response = Result(task);
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "{\"ok\":true}");
    EXPECT_EQ(response.Header("x-thing"), "yes");
    EXPECT_EQ(response.Header("X-THING"), "yes");
    EXPECT_EQ(response.Header("missing"), "");
    EXPECT_EQ(seen.rfind("PUT /v1/thing?x=1 HTTP/1.1\r\n", 0), 0u) << seen;
    EXPECT_NE(seen.find("Authorization: Bearer abc\r\n"), std::string::npos);
    EXPECT_NE(seen.find("\r\n\r\n{\"name\":\"Budi\"}"), std::string::npos);
    EXPECT_EQ(seen.find("Expect:"), std::string::npos);
}

TEST_F(HttpClientTest, AnErrorStatusIsAnAnswer) {
    TinyServer server([](const std::string&) { return Response(404, "{\"error\":{}}"); });
    Task<HttpResponse> task = HttpClient::Get().Send(Get(server.Url("/nothing")));
    FramesUntilDone(task);
    EXPECT_FALSE(task.Failed());
    EXPECT_EQ(Result(task).status, 404);
}

// The awaiting coroutine never resumes inside Send, only in a frame's scheduler step.
TEST_F(HttpClientTest, TheAwaiterResumesInAFrameNeverInline) {
    TinyServer server([](const std::string&) { return Response(200, "hi"); });
    bool resumed = false;
    std::uint64_t resumedIn = 0;
    auto fetch = [&]() -> Task<> {
        HttpResponse r = co_await HttpClient::Get().Send(Get(server.Url("/")));
        resumed = r.body == "hi";
        resumedIn = Clock::FrameCount();
    };
    Task<> task = fetch();
    EXPECT_FALSE(resumed);
    const std::uint64_t startedIn = Clock::FrameCount();
    FramesUntilDone(task);
    EXPECT_TRUE(resumed);
    EXPECT_GT(resumedIn, startedIn);
}

TEST_F(HttpClientTest, TransportFailuresNameTheAddressAndTheReason) {
    // A port that was free a moment ago: nothing listens there.
    int freePort;
    {
        TinyServer probe([](const std::string&) { return std::string(); });
        freePort = std::stoi(probe.Url("").substr(17));
    }
    TinyServer silent([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return Response(200, "late");
    });
    TinyServer huge([](const std::string&) { return Response(200, std::string(5000, 'x')); });

    struct Case {
        HttpRequest request;
        std::string reason;
    };
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(freePort) + "/";
    Case cases[] = {
        {Get(refusedUrl), "connection refused"},
        {Get(silent.Url("/"), 300), "no answer within 300 ms"},
        {Get(huge.Url("/"), 10000, 1000), "answer larger than 1000 bytes"},
        {Get("ftp://127.0.0.1/"), ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.request.url);
        Task<HttpResponse> task = HttpClient::Get().Send(c.request);
        FramesUntilDone(task);
        ASSERT_TRUE(task.Failed());
        try {
            Result(task);
        } catch (const HttpTransportError& e) {
            EXPECT_EQ(e.url(), c.request.url);
            EXPECT_EQ(e.timedOut(), c.reason.rfind("no answer within", 0) == 0);
            if (!c.reason.empty()) {
                EXPECT_EQ(e.reason(), c.reason);
                EXPECT_EQ(std::string(e.what()),
                          "no answer from " + c.request.url + ": " + c.reason);
            }
        } catch (...) {
            ADD_FAILURE() << "not a transport error";
        }
    }
}

TEST_F(HttpClientTest, TheEndOfARunDropsTransfersInFlight) {
    TinyServer silent([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Response(200, "late");
    });
    Task<HttpResponse> task = HttpClient::Get().Send(Get(silent.Url("/")));
    EXPECT_EQ(HttpClient::Get().InFlight(), 1u);
    RestartEngine();
    EXPECT_EQ(HttpClient::Get().InFlight(), 0u);
    EXPECT_FALSE(task.IsDone());
}

}  // namespace
}  // namespace qw::engine
