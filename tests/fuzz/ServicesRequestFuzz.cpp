#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "services/Api.h"
#include "services/HttpServer.h"
#include "services/SqliteStorage.h"

// Bytes as any client may send them to the services server, parsed as a connection parses them
// and answered through the API. Whatever arrives, the answer has a proper status, a JSON body
// (with {"error": {"code", "message"}} for every refusal) and no secret in an error.
//
// So that the fuzzer reaches the routes behind a sign-in, "$T" in the input stands for a valid
// session token, "$C" for that player's device credential and "$P" for their player id (a
// Content-Length counts the text put in their place).
namespace {
using nlohmann::json;
using namespace qw::services;

struct Server {
    std::filesystem::path dir;
    std::unique_ptr<Service> service;
    std::unique_ptr<Api> api;
    double now = 0;  // the rate limiters' clock, one second further for every input
    std::string credential = "fuzz-device-credential-0123456789abcdef";
    SessionGrant grant;

    Server() {
        dir = std::filesystem::temp_directory_path() /
              ("quizworld-fuzz-services-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        service =
            std::make_unique<Service>(ServiceConfig{}, SqliteStorage::Open(dir / "services.db"),
                                      Service::UnixSeconds, [this] { return now; });
        api = std::make_unique<Api>(*service);
        grant = service->SignInAnonymously(credential);
    }
};

Server& TheServer() {
    static Server server;
    return server;
}

void Replace(std::string& text, const std::string& placeholder, const std::string& value) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Server& server = TheServer();
    server.now += 1;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Replace(bytes, "$T", server.grant.sessionToken);
    Replace(bytes, "$C", server.credential);
    Replace(bytes, "$P", server.grant.playerId);

    const ServiceConfig& config = server.service->config();
    const ApiResponse answer = AnswerRequestBytes(*server.api, config, bytes, "203.0.113.7");

    Check(answer.status >= 200 && answer.status <= 599);
    if (answer.contentType != "application/json") return 0;
    const json body = json::parse(answer.body, nullptr, false);
    Check(!body.is_discarded() && body.is_object());
    if (answer.status < 400) return 0;
    const auto error = body.find("error");
    Check(error != body.end() && error->is_object());
    Check(error->contains("code") && (*error)["code"].is_string() &&
          !(*error)["code"].get<std::string>().empty());
    Check(error->contains("message") && (*error)["message"].is_string());
    const std::string message = (*error)["message"].get<std::string>();
    Check(message.find(server.grant.sessionToken) == std::string::npos &&
          message.find(server.credential) == std::string::npos);
    Check(answer.status != 405 || !answer.allow.empty());
    Check(answer.status != 429 || answer.retryAfter > 0);
    return 0;
}
