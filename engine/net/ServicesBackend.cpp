/*
 * Signs a player in and handles names and leaderboard scores by exchanging JSON with a service,
 * reached over HTTP or called inside this process. ServicesBackend builds the requests and checks
 * the answers; a Transport carries them and gives back a status and a body. Sign-in trades the
 * credential in the device file for a session token, which Authorized attaches to later requests
 * and refreshes when the service rejects it. Sessions are stored in that file per service address,
 * so a session must come from Initialize or SignInAnonymously before any name or score request.
 * MakeChosenServices at the end selects the backend.
 */
#include "engine/net/ServicesBackend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/runtime/FakeOnlineServices.h"
#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "services/Api.h"
#include "services/Crypto.h"
#include "services/SqliteStorage.h"

namespace qw::engine {
namespace {
using nlohmann::json;
namespace fs = std::filesystem;

// The part of an answer both transports can supply, so the backend does not depend on which one is
// in use.
struct Reply {
    int status = 0;
    std::string body;
};

// How requests reach the service: a socket, or a call in this process.
class Transport {
  public:
    virtual ~Transport() = default;
    // Fails only when the service cannot be reached; every HTTP status is a reply.
    virtual Task<Reply> Send(std::string method, std::string path, std::string body,
                             std::string token) = 0;
    // The service's address for the device file and for messages.
    virtual const std::string& Address() const = 0;
};

// This class is separate from the one of the same name in HttpTransport.h. Including that header
// here would make the name ambiguous outside the unnamed namespace.
class HttpTransport final : public Transport {
  public:
    explicit HttpTransport(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
        while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    }
    Task<Reply> Send(std::string method, std::string path, std::string body,
                     std::string token) override {
        HttpRequest request;
        request.method = std::move(method);
        request.url = baseUrl_ + path;
        request.body = std::move(body);
        request.connectTimeoutMs = 5000;
        request.totalTimeoutMs = 10000;
        request.maxResponseBytes = 1 << 20;
        request.headers.emplace_back("Content-Type", "application/json");
        // Sign-in and refresh pass an empty token, since they prove themselves with the device
        // credential in the body, and so go out without this header.
        if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
        HttpResponse response;
        try {
            response = co_await HttpClient::Get().Send(std::move(request));
        } catch (const HttpTransportError& e) {
            // Callers of either transport see the same TaskError type. It is built from reason()
            // and the base address, which leaves the request path out of the message.
            throw TaskError("services unreachable at " + baseUrl_ + ": " + e.reason());
        }
        co_return Reply{static_cast<int>(response.status), std::move(response.body)};
    }
    const std::string& Address() const override { return baseUrl_; }

  private:
    std::string baseUrl_;
};

// The service library in this process. Each answer is computed at once and handed over a fixed
// number of frames later, in the frame's scheduler step, so headless runs replay the same way.
class EmbeddedTransport final : public Transport, FrameSystem {
  public:
    // The delay is at least one frame, so an answer is not released in the frame that asked for
    // it. Registering as a frame system is what gets BeforeContinuations called; without it no
    // request would ever complete.
    EmbeddedTransport(const fs::path& dataDir, int answerFrames)
        : config_(EmbeddedConfig()),
          service_(config_, services::SqliteStorage::Open(dataDir / kEmbeddedServicesFile, 1)),
          api_(service_),
          answerFrames_(std::max(1, answerFrames)) {
        Runtime::Get().AddFrameSystem(this);
    }
    ~EmbeddedTransport() override {
        // At the end of a run the runtime may be going already.
        if (Runtime* runtime = Runtime::Current()) runtime->RemoveFrameSystem(this);
    }

    Task<Reply> Send(std::string method, std::string path, std::string body,
                     std::string token) override {
        services::ApiRequest request;
        request.method = std::move(method);
        request.target = std::move(path);
        request.body = std::move(body);
        if (!token.empty()) request.authorization = "Bearer " + token;
        request.clientAddress = "embedded";
        // The service has already done its work, including any write to its database, before the
        // wait begins; only the answer is delayed. The response stays in the coroutine's frame
        // meanwhile.
        services::ApiResponse response = api_.Handle(request);
        // Held back until its frame comes.
        TaskSource<> gate;
        // The gate is due at an absolute frame: a request handled in frame 100 with a delay of 3
        // is released once the frame count reaches 103.
        gates_.emplace_back(Clock::FrameCount() + static_cast<unsigned long long>(answerFrames_),
                            gate);
        co_await gate.GetTask();
        co_return Reply{response.status, std::move(response.body)};
    }
    const std::string& Address() const override { return address_; }

  private:
    static services::ServiceConfig EmbeddedConfig() {
        services::ServiceConfig config;
        // One player on this device; the limits guard a server from many clients.
        config.rateLimits.enabled = false;
        return config;
    }

    void BeforeContinuations() override {
        const unsigned long long now = Clock::FrameCount();
        std::vector<TaskSource<>> due;
        // Due gates are first moved out of gates_ and completed only after the erase has finished,
        // so that a completion leading to another Send cannot change the vector while it is being
        // walked. The test is "not later than now", so a gate whose exact frame was skipped is
        // still released.
        std::erase_if(gates_, [&](const auto& g) {
            if (g.first > now) return false;
            due.push_back(g.second);
            return true;
        });
        for (auto& gate : due) gate.SetResult();
    }

    // The order of these three matters: service_ is built from config_ and api_ from service_, and
    // they are destroyed in reverse.
    services::ServiceConfig config_;
    services::Service service_;
    services::Api api_;
    int answerFrames_;
    std::string address_ = "embedded";
    std::vector<std::pair<unsigned long long, TaskSource<>>> gates_;
};

// Percent-encodes one path segment byte by byte, keeping only letters, digits and "-_.~". A "/" in
// an id must not split the path: "a/b" becomes "a%2Fb", as 0x2F gives digits[2] and digits[15].
std::string PathSegment(const std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 valid for isalnum and their upper half within 0 to
    // 15 as an index; a negative char would break both.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::int64_t UnixSeconds() {
    using namespace std::chrono;
    // Wall-clock time is needed because it is compared with expiry times that come from the
    // service and outlive this run.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Writes `text` to `file` through a temporary file, readable by this user only, durably.
void WritePrivateFile(const fs::path& file, const std::string& text) {
    // The temporary file sits beside the target, so the rename stays within one directory and
    // replaces the old file in a single step.
    const fs::path temporary = file.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw TaskError("the online device file " + file.string() + " cannot be written");
    // The mode given to open applies only when it creates the file; one left over from an earlier
    // run would keep its old permissions.
    fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The call stands before "&& ok" so that it runs even after a failed write. The same order
    // below makes sure the descriptor is closed on every path.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // The rename happens only after write, fsync and close have all succeeded. On failure the
    // previous device file, with its credential, is left as it was.
    if (!ok || std::rename(temporary.c_str(), file.c_str()) != 0)
        throw TaskError("the online device file " + file.string() + " cannot be written");
}

// One object plays all three roles. The two service bases are inherited privately, so outside code
// reaches them only through Authentication() and Leaderboards(), and those references are valid
// only as long as this object.
class ServicesBackend final : public OnlineServices, AuthenticationService, LeaderboardService {
  public:
    ServicesBackend(std::unique_ptr<Transport> transport, fs::path dataDir)
        : transport_(std::move(transport)), deviceFile_(std::move(dataDir) / kDeviceFileName) {}

    AuthenticationService& Authentication() override { return *this; }
    LeaderboardService& Leaderboards() override { return *this; }

    Task<> Initialize() override {
        LoadDevice();
        co_await NextFrame();
    }

    // A session counts as expired from the very second in expiresAt_. Authorized does not use this
    // test: it sends an expired token anyway and lets the service's 401 trigger the refresh.
    bool IsSignedIn() const override { return !token_.empty() && expiresAt_ > UnixSeconds(); }
    std::string PlayerId() const override { return playerId_; }

    Task<> SignInAnonymously() override {
        // This lets sign-in work without Initialize. A credential that is already loaded is kept,
        // and the file is not read again.
        if (credential_.empty()) LoadDevice();
        // (json bodies are made before each co_await: GCC 12 cannot keep a braced list's
        // temporaries across a suspension)
        std::string body = json{{"deviceCredential", credential_}}.dump();
        Reply r = co_await transport_->Send("POST", "/v1/auth/anonymous", std::move(body), "");
        // Only a refused credential becomes an AuthenticationError; every other status but 200
        // ends as a plain TaskError in Expect.
        if (r.status == 401 || r.status == 403)
            throw AuthenticationError("sign-in refused: " + ErrorText(r));
        TakeSession(Expect(r));
    }

    Task<std::string> UpdatePlayerName(std::string name) override {
        std::string body = json{{"name", name}}.dump();
        Reply r = co_await Authorized("PUT", "/v1/players/me/name", std::move(body));
        // The name returned is the one the service answered with, which may differ from the one
        // sent.
        co_return Text(Expect(r), "playerName");
    }

    Task<std::vector<LeaderboardEntry>> GetScores(std::string leaderboardId,
                                                  std::optional<int> offset,
                                                  std::optional<int> limit) override {
        std::string path = "/v1/leaderboards/" + PathSegment(leaderboardId) + "/scores";
        std::string query;
        // Each parameter brings its own "&", and the first one is cut off below: offset 10 and
        // limit 5 give "&offset=10&limit=5", then "?offset=10&limit=5". With neither set, the path
        // has no query at all.
        if (offset) query += "&offset=" + std::to_string(*offset);
        if (limit) query += "&limit=" + std::to_string(*limit);
        if (!query.empty()) path += "?" + query.substr(1);
        Reply r = co_await Authorized("GET", path, "");
        const json body = Expect(r);
        if (!body.contains("entries") || !body["entries"].is_array())
            throw Malformed("a score list without entries");
        std::vector<LeaderboardEntry> entries;
        // One entry that fails the checks in ToEntry fails the whole list; none is skipped.
        for (const json& e : body["entries"]) entries.push_back(ToEntry(e));
        co_return entries;
    }

    Task<LeaderboardEntry> AddPlayerScore(std::string leaderboardId, double score) override {
        std::string request = json{{"score", score}}.dump();
        Reply r = co_await Authorized("POST",
                                      "/v1/leaderboards/" + PathSegment(leaderboardId) + "/scores",
                                      std::move(request));
        const json body = Expect(r);
        if (!body.contains("entry")) throw Malformed("a submission answer without an entry");
        co_return ToEntry(body["entry"]);
    }

    Task<std::optional<LeaderboardEntry>> GetPlayerScore(std::string leaderboardId) override {
        Reply r = co_await Authorized(
            "GET", "/v1/leaderboards/" + PathSegment(leaderboardId) + "/scores/me", "");
        const json body = Expect(r);
        if (!body.contains("entry")) throw Malformed("a rank answer without an entry");
        // A null entry is a valid answer, that the player has no score here, whereas a missing key
        // is treated as a malformed one.
        if (body["entry"].is_null()) co_return std::nullopt;
        co_return ToEntry(body["entry"]);
    }

  private:
    // Resumes in the next frame's scheduler step.
    struct NextFrameAwaiter {
        // Returning false forces a suspension every time, so Initialize does not finish within the
        // call even though its file work is already done.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const noexcept {
            detail::PostContinuation({h, {}, false});
        }
        void await_resume() const noexcept {}
    };
    static NextFrameAwaiter NextFrame() { return {}; }

    // Reads the device file, or makes one with a fresh credential.
    void LoadDevice() {
        json device = json::object();
        std::error_code ec;
        if (fs::exists(deviceFile_, ec)) {
            std::ifstream in(deviceFile_, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (!in)
                throw TaskError("the online device file " + deviceFile_.string() +
                                " cannot be read");
            // An unreadable or damaged file is an error, not a reason to make a new one:
            // overwriting it would lose the only copy of the credential that identifies the
            // player. An empty file does not parse and so counts as damaged.
            device = json::parse(text.str(), nullptr, false);
            if (!device.is_object() || !device.contains("deviceCredential") ||
                !device["deviceCredential"].is_string())
                throw TaskError("the online device file " + deviceFile_.string() +
                                " is damaged; move it away to start as a new player");
        }
        if (!device.contains("deviceCredential")) {
            device["deviceCredential"] = services::RandomHex(32);
            device["sessions"] = json::object();
            // The file is written before credential_ is set. If writing throws, credential_ stays
            // as it was, and a first sign-in will try again instead of using a credential that was
            // never stored.
            WritePrivateFile(deviceFile_, device.dump(2));
        }
        device_ = device;
        credential_ = device["deviceCredential"].get<std::string>();
        // Sessions are looked up by service address, so switching between services does not send
        // one's token to another. The null defaults turn a missing field into a failed type check,
        // and an incomplete session is ignored, leaving token_ as it was.
        const json session =
            device.value("sessions", json::object()).value(transport_->Address(), json());
        if (session.is_object() && session.value("sessionToken", json()).is_string() &&
            session.value("playerId", json()).is_string() &&
            session.value("expiresAt", json()).is_number_integer()) {
            playerId_ = session["playerId"];
            token_ = session["sessionToken"];
            expiresAt_ = session["expiresAt"];
        }
    }

    void TakeSession(const json& grant) {
        playerId_ = Text(grant, "playerId");
        token_ = Text(grant, "sessionToken");
        if (!grant.contains("expiresAt") || !grant["expiresAt"].is_number_integer())
            throw Malformed("a session without its expiry");
        expiresAt_ = grant["expiresAt"];
        // The new session replaces only the entry for this address. Since device_ holds the whole
        // file, the rewrite keeps the credential and the sessions of other services.
        device_["sessions"][transport_->Address()] = {
            {"playerId", playerId_}, {"sessionToken", token_}, {"expiresAt", expiresAt_}};
        WritePrivateFile(deviceFile_, device_.dump(2));
    }

    // A request for the signed-in player; an expired session is refreshed once on the way.
    Task<Reply> Authorized(std::string method, std::string path, std::string body) {
        if (token_.empty()) throw TaskError("not signed in to the online services");
        // Method, path and body are passed as copies, not moved, because the retry below needs
        // them again.
        Reply r = co_await transport_->Send(method, path, body, token_);
        // Only these two codes mean that a new session can help. Any other 401 goes back to the
        // caller, where Expect turns it into an error.
        if (r.status == 401 && (Code(r) == "session_expired" || Code(r) == "invalid_token")) {
            std::string proof =
                json{{"playerId", playerId_}, {"deviceCredential", credential_}}.dump();
            Reply refreshed =
                co_await transport_->Send("POST", "/v1/auth/refresh", std::move(proof), "");
            if (refreshed.status == 401 || refreshed.status == 403) {
                // With the token gone, later calls stop at the check above until the player signs
                // in again, instead of repeating a refresh that was refused.
                token_.clear();
                throw AuthenticationError("session refresh refused: " + ErrorText(refreshed));
            }
            TakeSession(Expect(refreshed));
            // The repeat uses the token just stored by TakeSession. Its reply is returned whatever
            // the status, so a second rejection cannot start a loop.
            r = co_await transport_->Send(method, path, body, token_);
        }
        co_return r;
    }

    TaskError Malformed(const std::string& what) const {
        return TaskError("the online services at " + transport_->Address() + " answered " + what);
    }

    static std::string Code(const Reply& r) {
        const json body = json::parse(r.body, nullptr, false);
        if (body.is_object() && body.contains("error") && body["error"].is_object() &&
            body["error"].value("code", json()).is_string())
            return body["error"]["code"];
        return {};
    }
    // The service's own reason for a refusal, with the status and code.
    static std::string ErrorText(const Reply& r) {
        // A body without a usable error message gives just "HTTP 502"; one with message "name
        // taken" and code "conflict" at status 409 gives "name taken (HTTP 409, conflict)".
        const json body = json::parse(r.body, nullptr, false);
        std::string message = "HTTP " + std::to_string(r.status);
        if (body.is_object() && body.contains("error") && body["error"].is_object() &&
            body["error"].value("message", json()).is_string())
            message =
                body["error"]["message"].get<std::string>() + " (" + message + ", " + Code(r) + ")";
        return message;
    }
    json Expect(const Reply& r) const {
        // Exactly 200 counts as success; a 201 or 204 would be reported as an error too.
        if (r.status != 200) throw TaskError("online services: " + ErrorText(r));
        json body = json::parse(r.body, nullptr, false);
        if (!body.is_object()) throw Malformed("something that is not a JSON object");
        return body;
    }
    std::string Text(const json& body, const char* field) const {
        if (!body.contains(field) || !body[field].is_string())
            throw Malformed(std::string("no text ") + field);
        return body[field];
    }
    LeaderboardEntry ToEntry(const json& e) const {
        if (!e.is_object() || !e.value("playerId", json()).is_string() ||
            !e.value("playerName", json()).is_string() ||
            !e.value("rank", json()).is_number_integer() || !e.value("score", json()).is_number())
            throw Malformed("a leaderboard entry without its fields");
        // The rank is read as 64 bits and range-checked before it is narrowed: 41 stays 41, while
        // 3000000000 does not fit an int and becomes -1.
        const auto rank = e["rank"].get<std::int64_t>();
        return LeaderboardEntry{e["playerId"], e["playerName"],
                                rank < 0 || rank > INT32_MAX ? -1 : static_cast<int>(rank),
                                e["score"].get<double>()};
    }

    std::unique_ptr<Transport> transport_;
    fs::path deviceFile_;
    // The device file's full content, kept so that TakeSession can rewrite it without losing other
    // entries.
    json device_ = json::object();
    // Emptiness carries meaning here: no credential_ means the device file has not been loaded,
    // and no token_ means there is no session to send.
    std::string credential_, playerId_, token_;
    std::int64_t expiresAt_ = 0;
};

}  // namespace

std::unique_ptr<OnlineServices> MakeHttpServices(std::string baseUrl, const fs::path& dataDir) {
    return std::make_unique<ServicesBackend>(std::make_unique<HttpTransport>(std::move(baseUrl)),
                                             dataDir);
}

// The same directory holds both the service's database and the player's device file.
std::unique_ptr<OnlineServices> MakeEmbeddedServices(const fs::path& dataDir, int answerFrames) {
    return std::make_unique<ServicesBackend>(
        std::make_unique<EmbeddedTransport>(dataDir, answerFrames), dataDir);
}

}  // namespace qw::engine

namespace qw::engine {

std::unique_ptr<OnlineServices> MakeChosenServices(const std::string& choice,
                                                   const std::filesystem::path& dataDir) {
    std::string address = choice;
    std::string origin = "--services";
    // The setting is consulted only when no choice was passed, and origin follows it so that the
    // error below names the place where the bad value was given. With both empty, the embedded
    // service is used.
    if (address.empty()) {
        address = Settings::Get("services.url").value_or("");
        origin = "the setting services.url";
    }
    if (address.empty() || address == "embedded") return MakeEmbeddedServices(dataDir);
    if (address == "fake") return std::make_unique<FakeOnlineServices>();
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
        throw std::runtime_error(
            origin + " must be \"embedded\", \"fake\" or an http:// or https:// address, got \"" +
            address + "\"");
    return MakeHttpServices(address, dataDir);
}

}  // namespace qw::engine
