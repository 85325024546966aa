/*
 * Checks HttpClient against small local servers: what it sends, what it reads back, when the
 * waiting code resumes and how failures are reported. Send returns a Task that makes progress only
 * as frames are stepped, so the tests call FramesUntilDone first and then Result, which yields the
 * response or throws the failure. The last test ends the engine's run during a transfer and checks
 * that it is dropped.
 */
#include "engine/net/HttpClient.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "EngineTest.h"
#include "TinyHttpServer.h"
#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"

namespace qw::engine {
namespace {
using test::Response;
using test::TinyServer;

// The defaults are 10 s and 8u << 20 = 8,388,608 bytes, ample for the small local answers; tests
// of the limits pass lower values.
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
        // The 15 s here exceed the default request limit of 10 s, so a stuck transfer reports its
        // own timeout before this loop gives up.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!task.IsDone() && std::chrono::steady_clock::now() < give_up) {
            HttpClient::Get().WaitForActivity(50);
            Frames(1);
        }
        // ASSERT_TRUE works only in a function returning void, so this helper cannot hand back the
        // value; Result does that.
        ASSERT_TRUE(task.IsDone());
    }
    template <class T>
    static T Result(Task<T>& task) {
        // Call this only on a finished task: it returns the value, or throws the error the task
        // failed with.
        return task.await_resume();
    }
};

TEST_F(HttpClientTest, SendsMethodHeadersAndBodyAndReadsTheAnswer) {
    std::string seen;
    TinyServer server([&](const std::string& request) {
        // The handler stores the request before it answers, so `seen` is filled by the time the
        // task is done.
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
    // The server sent "yes" with a space after it; the client must trim that and find the name in
    // either case.
    EXPECT_EQ(response.Header("x-thing"), "yes");
    EXPECT_EQ(response.Header("X-THING"), "yes");
    EXPECT_EQ(response.Header("missing"), "");
    EXPECT_EQ(seen.rfind("PUT /v1/thing?x=1 HTTP/1.1\r\n", 0), 0u) << seen;
    EXPECT_NE(seen.find("Authorization: Bearer abc\r\n"), std::string::npos);
    EXPECT_NE(seen.find("\r\n\r\n{\"name\":\"Budi\"}"), std::string::npos);
    // An Expect header would make the client wait for the server's go-ahead before sending the
    // body, so none may be added.
    EXPECT_EQ(seen.find("Expect:"), std::string::npos);
}

TEST_F(HttpClientTest, AnErrorStatusIsAnAnswer) {
    TinyServer server([](const std::string&) { return Response(404, "{\"error\":{}}"); });
    Task<HttpResponse> task = HttpClient::Get().Send(Get(server.Url("/nothing")));
    FramesUntilDone(task);
    // A status such as 404 completes the task normally, so callers must look at the status
    // themselves; only a failure to get an answer throws.
    EXPECT_FALSE(task.Failed());
    EXPECT_EQ(Result(task).status, 404);
}

// The awaiting coroutine never resumes inside Send, only in a frame's scheduler step.
TEST_F(HttpClientTest, TheAwaiterResumesInAFrameNeverInline) {
    TinyServer server([](const std::string&) { return Response(200, "hi"); });
    bool resumed = false;
    std::uint64_t resumedIn = 0;
    // The coroutine reaches its captures through this lambda object, so `fetch` has to stay in
    // scope until the task has finished.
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
    // Strictly greater: resuming in the frame that made the call would fail here.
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

    // An empty reason means that the wording is not pinned, only the error's type, its address and
    // that it is no timeout.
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
        // Without this check a task that succeeded would throw nothing below, and the row would
        // pass with its error unchecked.
        ASSERT_TRUE(task.Failed());
        try {
            Result(task);
        } catch (const HttpTransportError& e) {
            EXPECT_EQ(e.url(), c.request.url);
            // Whether a timeout is expected follows from the reason's opening words, which only
            // the 300 ms row has.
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
        // The delay keeps the transfer open while the engine restarts, and it counts as in flight
        // as soon as Send returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Response(200, "late");
    });
    Task<HttpResponse> task = HttpClient::Get().Send(Get(silent.Url("/")));
    EXPECT_EQ(HttpClient::Get().InFlight(), 1u);
    RestartEngine();
    EXPECT_EQ(HttpClient::Get().InFlight(), 0u);
    // A dropped task gets neither a value nor an error, so waiting for it after the restart would
    // never end.
    EXPECT_FALSE(task.IsDone());
}

}  // namespace
}  // namespace qw::engine
