/*
 * Feeds whole requests as strings through the parser and the API and checks the status and error
 * code that come back. Requests that end too early are answered as time-outs, since no further
 * bytes can arrive. The service is real and keeps its data in a temporary directory, so the effect
 * of a successful request can be read back at the end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "services/Api.h"
#include "services/HttpServer.h"
#include "services/SqliteStorage.h"

namespace qw::services {
namespace {

// The bytes of one request, answered without a socket, as a connection answers them.
TEST(RequestBytesTest, RawRequestsGetTheAnswersOfAConnection) {
    test::TempDir dir;
    ServiceConfig config;
    // Keeps the run of requests from one client address from being refused for their number.
    config.rateLimits.enabled = false;
    Service service(config, SqliteStorage::Open(dir.path() / "services.db"));
    Api api(service);
    const std::string token = service.SignInAnonymously(std::string(40, 'd')).sessionToken;

    struct Case {
        std::string bytes;
        int status;
        std::string code;  // the error code, empty for a success
    };
    // The chunked row splits its JSON in the middle of a key: 6 bytes, then 9, then the closing
    // chunk of size 0. The row declaring 10 bytes brings 2 and so counts as unfinished, while the
    // one declaring 20000 is refused for that number though no body follows.
    const Case cases[] = {
        {"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 200, ""},
        {"GET /healthz HTTP/1.0\r\n\r\n", 200, ""},
        {"PUT /v1/players/me/name HTTP/1.1\r\nAuthorization: Bearer " + token +
             "\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n{\"name\r\n9\r\n\": \"Ada\"}\r\n0\r\n\r\n",
         200, ""},
        {"GET /v1/players/me HTTP/1.1\r\n\r\n", 401, "missing_token"},
        {"GET /healthz HTTP/1.1\r\nHost: x\r\n", 408, "request_timeout"},
        {"POST /v1/auth/anonymous HTTP/1.1\r\nContent-Length: 10\r\n\r\n{}", 408,
         "request_timeout"},
        {"", 408, "request_timeout"},
        {"HELLO\r\n\r\n", 400, "bad_request"},
        {"GET /healthz HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400, "bad_request"},
        {"GET /healthz HTTP/1.1\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", 431,
         "headers_too_large"},
        {"POST /v1/auth/anonymous HTTP/1.1\r\nContent-Length: 20000\r\n\r\n", 413,
         "body_too_large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 80));
        const ApiResponse r = AnswerRequestBytes(api, config, c.bytes, "127.0.0.1");
        EXPECT_EQ(r.status, c.status) << r.body;
        // The last argument turns exceptions off: text that is no JSON gives a discarded value,
        // which the is_object check then reports.
        const auto body = nlohmann::json::parse(r.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << r.body;
        if (c.code.empty())
            EXPECT_FALSE(body.contains("error")) << r.body;
        else
            EXPECT_EQ(body["error"]["code"], c.code) << r.body;
    }
    // Shows that the two chunks were joined and the rename took effect; the name is followed by #
    // and a suffix.
    EXPECT_EQ(service.PlayerName(service.Authenticate(token)).substr(0, 4), "Ada#");
}

}  // namespace
}  // namespace qw::services
