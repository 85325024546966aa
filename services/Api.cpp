/*
 * Answers the score service's requests with JSON, except for the plain-text metrics. Handle times
 * the request and calls Route, which parses the target, matches path and method, applies limits
 * and sign-in where the path needs them, and calls the service. Helpers report a refusal by
 * throwing a ServiceError, which Handle turns into a response through ErrorResponse; other
 * standard exceptions become a 500 without details. Handle then counts the request under the route
 * that Route had reached. ScoresBody keeps first leaderboard pages in a cache shared between
 * threads, guarded by pagesLock_.
 */
#include "services/Api.h"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace qw::services {
namespace {
using nlohmann::json;

ServiceError BadRequest(const std::string& code, const std::string& message) {
    return ServiceError(400, code, message);
}

// Percent-decodes one path segment or query value; nullopt for a broken escape.
std::optional<std::string> Decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Two characters must follow the percent sign: in "a%4" the index i + 2 is 3, the
            // size, so the escape is broken.
            if (i + 2 >= text.size()) return std::nullopt;
            int value = 0;
            auto [end, error] =
                std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            // Both characters must be used up: "%2g" stops after the 2 and is refused.
            if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
            out.push_back(static_cast<char>(value));
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

struct Target {
    std::vector<std::string> segments;
    std::map<std::string, std::string> query;
};

// Splits before it decodes, so an escaped slash stays inside its segment: /v1/a%2Fb gives "v1" and
// "a/b". Empty segments are dropped, which makes /v1//x/ the same as /v1/x.
Target ParseTarget(const std::string& target) {
    if (target.empty() || target[0] != '/')
        throw BadRequest("bad_request", "the request target must be a path");
    const auto mark = target.find('?');
    const std::string_view path = std::string_view(target).substr(0, mark);
    Target t;
    for (std::size_t at = 1; at <= path.size();) {
        auto slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > at) {
            auto segment = Decode(path.substr(at, slash - at), false);
            if (!segment) throw BadRequest("bad_request", "the path has a broken %-escape");
            t.segments.push_back(std::move(*segment));
        }
        at = slash + 1;
    }
    if (mark != std::string::npos) {
        const std::string_view query = std::string_view(target).substr(mark + 1);
        for (std::size_t at = 0; at < query.size();) {
            auto amp = query.find('&', at);
            if (amp == std::string_view::npos) amp = query.size();
            const std::string_view pair = query.substr(at, amp - at);
            const auto equals = pair.find('=');
            auto name = Decode(pair.substr(0, equals), true);
            auto value = Decode(
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1),
                true);
            if (!name || !value) throw BadRequest("bad_request", "the query has a broken %-escape");
            // A repeated name keeps its last value: limit=5&limit=9 gives 9.
            t.query[*name] = *value;
            at = amp + 1;
        }
    }
    return t;
}

int IntParameter(const Target& t, const std::string& name, int fallback, int min, int max) {
    auto it = t.query.find(name);
    if (it == t.query.end()) return fallback;
    int value = 0;
    const std::string& text = it->second;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number, so "10x" and an empty value are refused; only an absent
    // parameter gets the fallback.
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw BadRequest("invalid_parameter", name + " must be a whole number from " +
                                                  std::to_string(min) + " to " +
                                                  std::to_string(max));
    return value;
}

json Body(const ApiRequest& request) {
    json body;
    try {
        body = json::parse(request.body);
    } catch (const json::exception&) {
        throw BadRequest("invalid_json", "the body is not valid JSON");
    }
    // Arrays and plain values are valid JSON too, but the callers look fields up by name.
    if (!body.is_object()) throw BadRequest("invalid_json", "the body must be a JSON object");
    return body;
}

std::string TextField(const json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || !it->is_string())
        throw BadRequest("invalid_field", std::string(name) + " must be a text");
    return it->get<std::string>();
}

// Returns what follows "Bearer ", matched with that exact case. An absent header, another scheme
// or nothing after the space gives an empty string, which Authenticate then has to judge.
std::string BearerToken(const ApiRequest& request) {
    constexpr std::string_view scheme = "Bearer ";
    if (request.authorization.size() <= scheme.size() ||
        request.authorization.compare(0, scheme.size(), scheme) != 0)
        return {};
    return request.authorization.substr(scheme.size());
}

json EntryJson(const Entry& e) {
    return {{"playerId", e.playerId},
            {"playerName", e.playerName},
            {"rank", e.rank},
            {"score", e.score}};
}

json GrantJson(const SessionGrant& g) {
    return {{"playerId", g.playerId},
            {"playerName", g.playerName},
            {"sessionToken", g.sessionToken},
            {"expiresAt", g.expiresAt},
            {"created", g.created}};
}

ApiResponse Json(const json& body, int status = 200) {
    ApiResponse r;
    r.status = status;
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw
    // while the response is being built.
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

// ErrorResponse cuts the Allow value out of this message, after the word "answers ", so the
// wording here and the search there must change together.
ServiceError MethodNotAllowed(const std::string& allow) {
    return ServiceError(405, "method_not_allowed", "this path answers " + allow);
}

}  // namespace

std::string Api::ScoresBody(const std::string& boardId, int offset, int limit) {
    auto render = [&] {
        json entries = json::array();
        for (const Entry& e : service_.Scores(boardId, offset, limit))
            entries.push_back(EntryJson(e));
        return json{{"leaderboardId", boardId},
                    {"offset", offset},
                    {"limit", limit},
                    {"entries", std::move(entries)}}
            .dump(-1, ' ', false, json::error_handler_t::replace);
    };
    // Only pages from the top are cached; others are rendered on each call.
    if (offset != 0) return render();
    // Read before rendering: if the version moves on in between, the page is stored under the
    // older one and fails the next comparison, so it is rendered again rather than served as
    // current.
    const std::uint64_t version = service_.BoardVersion(boardId);
    {
        std::shared_lock guard(pagesLock_);
        auto it = pages_.find({boardId, limit});
        // The body is copied while the shared lock is held, as another thread may replace the page
        // right after.
        if (it != pages_.end() && it->second.version == version) return it->second.body;
    }
    std::string body = render();
    // Rendering was done without the lock, so readers are not held up. Two threads may render the
    // same page; the later store wins, and its version still tells whether it is current.
    std::lock_guard guard(pagesLock_);
    pages_[{boardId, limit}] = CachedPage{version, body};
    return body;
}

// Sets `route` before the steps that can refuse a matched path, so Handle counts a refusal under
// that path. The values are literals because Handle reads the view after this method has returned,
// and they hold {id} instead of the real board id, so the count per route does not split by board.
ApiResponse Api::Route(const ApiRequest& request, std::string_view& route) {
    const Target t = ParseTarget(request.target);
    const auto& s = t.segments;
    const std::string& method = request.method;
    auto only = [&](const char* allowed) {
        if (method != allowed) throw MethodNotAllowed(allowed);
    };

    if (s.size() == 1 && s[0] == "healthz") {
        route = "/healthz";
        only("GET");
        return Json({{"status", "ok"}});
    }
    if (s.size() == 1 && s[0] == "metrics") {
        route = "/metrics";
        only("GET");
        ApiResponse r;
        r.contentType = "text/plain; version=0.0.4";
        r.body = metrics_.Text();
        return r;
    }
    if (s.size() < 2 || s[0] != "v1") {
        route = "unknown";
        throw ServiceError(404, "not_found", "no such path");
    }

    if (s.size() == 3 && s[1] == "auth" && (s[2] == "anonymous" || s[2] == "refresh")) {
        route = s[2] == "anonymous" ? "/v1/auth/anonymous" : "/v1/auth/refresh";
        only("POST");
        service_.LimitAddress(request.clientAddress);
        const json body = Body(request);
        const std::string credential = TextField(body, "deviceCredential");
        if (s[2] == "anonymous") return Json(GrantJson(service_.SignInAnonymously(credential)));
        return Json(GrantJson(service_.Refresh(TextField(body, "playerId"), credential)));
    }

    // Everything below acts for a signed-in player.
    auto signedIn = [&] {
        // The address limit comes before authentication so that failed sign-ins count against it
        // too; the player limit has to wait until the token has given the player id.
        service_.LimitAddress(request.clientAddress);
        std::string player = service_.Authenticate(BearerToken(request));
        service_.LimitPlayer(player);
        return player;
    };

    if (s.size() == 3 && s[1] == "players" && s[2] == "me") {
        route = "/v1/players/me";
        only("GET");
        const std::string player = signedIn();
        return Json({{"playerId", player}, {"playerName", service_.PlayerName(player)}});
    }
    if (s.size() == 4 && s[1] == "players" && s[2] == "me" && s[3] == "name") {
        route = "/v1/players/me/name";
        only("PUT");
        const std::string player = signedIn();
        const std::string name = TextField(Body(request), "name");
        return Json({{"playerId", player}, {"playerName", service_.Rename(player, name)}});
    }
    if (s.size() == 4 && s[1] == "leaderboards" && s[3] == "scores") {
        route = "/v1/leaderboards/{id}/scores";
        if (method != "GET" && method != "POST") throw MethodNotAllowed("GET, POST");
        const std::string player = signedIn();
        if (method == "POST") {
            const json body = Body(request);
            auto score = body.find("score");
            if (score == body.end() || !score->is_number())
                throw BadRequest("invalid_score", "score must be a number");
            return Json(
                {{"entry", EntryJson(service_.Submit(player, s[2], score->get<double>()))}});
        }
        service_.Board(s[2]);
        const int offset = IntParameter(t, "offset", 0, 0, 1000000);
        const int limit =
            IntParameter(t, "limit", Service::kDefaultPageSize, 1, Service::kMaxPageSize);
        ApiResponse r;
        r.body = ScoresBody(s[2], offset, limit);
        return r;
    }
    if (s.size() == 5 && s[1] == "leaderboards" && s[3] == "scores" && s[4] == "me") {
        route = "/v1/leaderboards/{id}/scores/me";
        only("GET");
        const std::string player = signedIn();
        auto entry = service_.PlayerEntry(s[2], player);
        // A player without an entry gets "entry": null in a normal answer, not an error.
        return Json({{"entry", entry ? EntryJson(*entry) : json(nullptr)}});
    }
    route = "unknown";
    throw ServiceError(404, "not_found", "no such path");
}

ApiResponse Api::ErrorResponse(const ServiceError& error) {
    ApiResponse r =
        Json({{"error", {{"code", error.code()}, {"message", error.what()}}}}, error.status());
    r.retryAfter = error.retryAfter();
    if (error.status() == 405) {
        const std::string text = error.what();
        // For "this path answers GET, POST" this gives "GET, POST"; 8 is the length of "answers ".
        r.allow = text.substr(text.find("answers ") + 8);
    }
    return r;
}

// For a request that is turned away without going through Handle: counted under the route
// "rejected" with a duration of zero.
ApiResponse Api::Reject(const ServiceError& error) {
    metrics_.CountRejection(error.code());
    metrics_.CountRequest("rejected", error.status(), 0);
    return ErrorResponse(error);
}

ApiResponse Api::Handle(const ApiRequest& request) {
    const auto start = std::chrono::steady_clock::now();
    std::string_view route = "unknown";  // a literal: counting it costs no allocation
    ApiResponse response;
    try {
        response = Route(request, route);
    } catch (const ServiceError& e) {
        // Refusals are counted by code here and once more with the route and status below, where
        // successes are counted too.
        metrics_.CountRejection(e.code());
        response = ErrorResponse(e);
    } catch (const std::exception&) {
        // Storage faults and the like: the details go to no client.
        metrics_.CountRejection("internal");
        response = ErrorResponse(ServiceError(500, "internal", "the service failed; try again"));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    metrics_.CountRequest(route, response.status, seconds);
    return response;
}

}  // namespace qw::services
