/*
 * Turns JSON settings into a ServiceConfig by starting from the struct's defaults and overwriting
 * only the fields the text names. LoadServiceConfig reads the file and hands its text and path to
 * ParseServiceConfig, which checks names with Known, numbers with Number, and reports a bad field
 * through Fail. The first bad field throws, so a caller never receives a half-filled
 * configuration.
 */
#include "services/Config.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace qw::services {

// Initial value of ServiceConfig::leaderboards, so these boards hold until a file brings its own
// list.
std::vector<LeaderboardConfig> ServiceConfig::DefaultLeaderboards() {
    return {
        {"fastest_time", SortOrder::Ascending, UpdateRule::KeepBest, 0, 86400},
        {"fastest_time2", SortOrder::Ascending, UpdateRule::KeepBest, 0, 86400},
        {"fastest_time3", SortOrder::Ascending, UpdateRule::KeepBest, 0, 86400},
        {"Highlevel", SortOrder::Descending, UpdateRule::KeepBest, 0, 1e9},
    };
}

// Compares ids exactly, in list order. The pointer leads into the leaderboards vector, so adding
// or removing boards can leave it dangling; an unknown id gives null.
const LeaderboardConfig* ServiceConfig::Find(const std::string& id) const {
    for (const auto& board : leaderboards)
        if (board.id == id) return &board;
    return nullptr;
}

namespace {
using nlohmann::json;

// Being noreturn, it lets a check stand as a single if, with the code after it relying on the
// condition. A message reads like "a.json: threads must be a number from 1 to 256".
[[noreturn]] void Fail(const std::string& origin, const std::string& field,
                       const std::string& what) {
    throw std::runtime_error(origin + ": " + field + " " + what);
}

// Both limits are inclusive. The type is tested first because get<double>() on a text would throw
// the JSON library's own exception, without the field name. Fractions pass, and callers that cast
// to int cut them off: threads 2.9 becomes 2.
double Number(const json& value, const std::string& origin, const std::string& field, double min,
              double max) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < min ||
        value.get<double>() > max) {
        std::ostringstream range;
        range << "must be a number from " << min << " to " << max;
        Fail(origin, field, range.str());
    }
    return value.get<double>();
}

// Refuses a misspelt key, which would otherwise leave its default silently in force. The where
// prefix carries its own dot: "rateLimits." and "burst" are reported as "rateLimits.burst".
void Known(const json& object, const std::set<std::string>& names, const std::string& origin,
           const std::string& where) {
    for (const auto& [key, value] : object.items())
        if (!names.count(key)) Fail(origin, where + key, "is not a known setting");
}
}  // namespace

ServiceConfig ParseServiceConfig(const std::string& text, const std::string& origin) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(origin + ": not valid JSON: " + e.what());
    }
    // Without this check an empty list, [], would pass the name check and quietly yield the
    // defaults.
    if (!root.is_object()) Fail(origin, "the file", "must hold a JSON object");
    Known(root,
          {"listen", "threads", "sessionLifetimeSeconds", "maxBodyBytes", "maxHeaderBytes",
           "readTimeoutSeconds", "rateLimits", "leaderboards"},
          origin, "");
    ServiceConfig config;
    if (root.contains("listen")) {
        if (!root["listen"].is_string()) Fail(origin, "listen", "must be a text ADDR:PORT");
        config.listen = root["listen"].get<std::string>();
    }
    if (root.contains("threads"))
        config.threads = static_cast<int>(Number(root["threads"], origin, "threads", 1, 256));
    if (root.contains("sessionLifetimeSeconds"))
        config.sessionLifetimeSeconds = static_cast<int>(
            Number(root["sessionLifetimeSeconds"], origin, "sessionLifetimeSeconds", 1, 3e7));
    if (root.contains("maxBodyBytes"))
        config.maxBodyBytes = static_cast<std::size_t>(
            Number(root["maxBodyBytes"], origin, "maxBodyBytes", 256, 1 << 24));
    if (root.contains("maxHeaderBytes"))
        config.maxHeaderBytes = static_cast<std::size_t>(
            Number(root["maxHeaderBytes"], origin, "maxHeaderBytes", 1024, 1 << 20));
    if (root.contains("readTimeoutSeconds"))
        config.readTimeoutSeconds = static_cast<int>(
            Number(root["readTimeoutSeconds"], origin, "readTimeoutSeconds", 1, 3600));
    if (root.contains("rateLimits")) {
        const json& r = root["rateLimits"];
        if (!r.is_object()) Fail(origin, "rateLimits", "must be an object");
        Known(r,
              {"enabled", "playerPerSecond", "playerBurst", "scorePerSecond", "scoreBurst",
               "addressPerSecond", "addressBurst"},
              origin, "rateLimits.");
        RateLimitConfig& l = config.rateLimits;
        if (r.contains("enabled")) {
            if (!r["enabled"].is_boolean())
                Fail(origin, "rateLimits.enabled", "must be true or false");
            l.enabled = r["enabled"].get<bool>();
        }
        // Pairs each key with the address of its field in config, so the loop writes straight into
        // the result. The lower limit of 0.001 means a rate or burst of 0 is refused.
        const std::pair<const char*, double*> rates[] = {
            {"playerPerSecond", &l.playerPerSecond},   {"playerBurst", &l.playerBurst},
            {"scorePerSecond", &l.scorePerSecond},     {"scoreBurst", &l.scoreBurst},
            {"addressPerSecond", &l.addressPerSecond}, {"addressBurst", &l.addressBurst}};
        for (auto [name, field] : rates)
            if (r.contains(name))
                *field = Number(r[name], origin, std::string("rateLimits.") + name, 0.001, 1e9);
    }
    if (root.contains("leaderboards")) {
        const json& boards = root["leaderboards"];
        if (!boards.is_array()) Fail(origin, "leaderboards", "must be a list");
        // A list in the file replaces the default boards instead of adding to them, and an empty
        // list leaves none. Clearing first also lets the file reuse a default id such as
        // "fastest_time" without tripping the duplicate check below.
        config.leaderboards.clear();
        for (std::size_t i = 0; i < boards.size(); ++i) {
            const json& b = boards[i];
            const std::string where = "leaderboards[" + std::to_string(i) + "]";
            if (!b.is_object()) Fail(origin, where, "must be an object");
            Known(b, {"id", "order", "update", "minScore", "maxScore"}, origin, where + ".");
            LeaderboardConfig board;
            if (!b.contains("id") || !b["id"].is_string() || b["id"].get<std::string>().empty() ||
                b["id"].get<std::string>().size() > 64)
                Fail(origin, where + ".id", "must be a text of 1 to 64 characters");
            board.id = b["id"].get<std::string>();
            // The current board is appended only at the end of the loop body, so this finds
            // earlier entries and never the board itself.
            if (config.Find(board.id))
                Fail(origin, where + ".id", "\"" + board.id + "\" is listed twice");
            // Only a missing key takes the fallback; a key present with null is not a text and
            // fails.
            auto text = [&](const char* key, const char* fallback) {
                if (!b.contains(key)) return std::string(fallback);
                if (!b[key].is_string()) Fail(origin, where + "." + key, "must be a text");
                return b[key].get<std::string>();
            };
            const std::string order = text("order", "ascending");
            if (order != "ascending" && order != "descending")
                Fail(origin, where + ".order", "must be \"ascending\" or \"descending\"");
            board.order = order == "ascending" ? SortOrder::Ascending : SortOrder::Descending;
            const std::string update = text("update", "keep_best");
            if (update != "keep_best" && update != "keep_latest")
                Fail(origin, where + ".update", "must be \"keep_best\" or \"keep_latest\"");
            board.update = update == "keep_best" ? UpdateRule::KeepBest : UpdateRule::KeepLatest;
            if (b.contains("minScore"))
                board.minScore = Number(b["minScore"], origin, where + ".minScore", -1e15, 1e15);
            if (b.contains("maxScore"))
                board.maxScore = Number(b["maxScore"], origin, where + ".maxScore", -1e15, 1e15);
            // Checked after both limits are settled, so a lone value is measured against the
            // other's default: minScore 100000 without maxScore fails against 86400. Equal limits
            // pass.
            if (board.minScore > board.maxScore) Fail(origin, where, "has minScore above maxScore");
            config.leaderboards.push_back(board);
        }
    }
    return config;
}

// The path serves as the origin in every parse error. An empty file does not mean defaults: it
// reaches the parser as empty text and fails as invalid JSON.
ServiceConfig LoadServiceConfig(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseServiceConfig(text.str(), file.string());
}

}  // namespace qw::services
