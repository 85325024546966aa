/*
 * Answers requests for settings by name, first from the environment and then from the values read
 * out of the settings file. LoadSettingsFile fills one shared map, so it must run before the reads
 * that are to see the file, and not alongside them. The typed reads fall back to the caller's
 * default when a value is missing or does not parse, and report only the second case. Names in the
 * file are checked against the table of known settings; environment variables are not.
 */
#include "engine/runtime/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <system_error>

#include "engine/runtime/StartupFaults.h"
#include "platform/Format.h"
#include "platform/Parse.h"
#include "platform/Settings.h"

namespace qw {
namespace {
namespace fs = std::filesystem;

// Every setting the program reads. A name in the file that is not here is a typo to report.
constexpr engine::KnownSetting kKnownSettings[] = {
    {"audio.volume", "the sound volume, from 0 (silent) to 1 (full)"},
    {"chat.api_key", "the chat service's API key", true},
    {"chat.base_url", "the chat-completions service's address (default https://api.openai.com)"},
    {"chat.show_replies", "whether the chat shows the service's replies (on or off)"},
    {"data.dir", "the save folder (as --data-dir)"},
    {"links.dialog_store", "the store page the island's dialog opens"},
    {"links.instagram", "the maker's Instagram page (main menu)"},
    {"links.store1", "the store page of the maker's first other game (main menu)"},
    {"links.store2", "the store page of the maker's second other game (main menu)"},
    {"links.tiktok", "the maker's TikTok page (main menu)"},
    {"net.reachability", "the network reachability reported on a desktop run"},
    {"services.url", "the quizworld services server (default: the embedded service)"},
    {"ui.answer_marks", "whether answered options also show a tick or a cross (on or off)"},
    {"ui.captions", "whether sound questions show the words of their clip (on or off)"},
    {"ui.text_scale", "how much larger the interface's text is drawn, from 1.0 to 1.5"},
};

// Built on first use, so it exists however early a setting is read. The transparent comparison
// lets a lookup take a string_view without making a string.
std::map<std::string, std::string, std::less<>>& FileSettings() {
    static std::map<std::string, std::string, std::less<>> settings;
    return settings;
}

// An empty name is refused, so a line such as "= 5" counts as malformed. The cast is needed
// because isalnum is undefined for negative char values.
bool ValidName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

std::string KnownNames() {
    std::string names;
    for (const engine::KnownSetting& s : kKnownSettings) {
        if (!names.empty()) names += ", ";
        names += s.name;
    }
    return names;
}
}  // namespace

std::span<const engine::KnownSetting> engine::KnownSettings() {
    return kKnownSettings;
}

// "chat.api_key" becomes QUIZWORLD_CHAT_API_KEY. Dots and dashes both turn into underscores, so
// two settings must not differ only in those characters or they would share a variable.
std::string engine::SettingEnvironmentName(std::string_view name) {
    std::string env = "QUIZWORLD_";
    for (char c : name) {
        env += (c == '.' || c == '-')
                   ? '_'
                   : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return env;
}

std::optional<std::string> Settings::Get(std::string_view name) {
    // A variable that is set but empty still counts: it gives an empty string and hides the file's
    // value.
    if (const char* value = std::getenv(engine::SettingEnvironmentName(name).c_str())) return value;
    auto& file = FileSettings();
    if (auto it = file.find(name); it != file.end()) return it->second;
    return std::nullopt;
}

// A missing setting gives the default silently. Text that does not read as on or off gives it too,
// but with a report.
bool Settings::GetFlag(std::string_view name, bool defaultValue) {
    const std::optional<std::string> value = Get(name);
    if (!value) return defaultValue;
    if (const std::optional<bool> flag = ParseOnOff(TrimSpace(*value))) return *flag;
    engine::StartupFaults::Report(
        "setting " + std::string(name) + " = \"" + Excerpt(*value) +
        "\" is not on or off (1/0, true/false, on/off, yes/no); it stays " +
        (defaultValue ? "on" : "off"));
    return defaultValue;
}

float Settings::GetNumber(std::string_view name, float defaultValue, float min, float max) {
    const std::optional<std::string> value = Get(name);
    if (!value) return defaultValue;
    // Both bounds are allowed, and the check is made before narrowing to float. A value outside is
    // refused, not clamped: 1.5 for a range of 0 to 1 gives the default. Not-a-number fails both
    // comparisons and is refused as well.
    if (const std::optional<double> number = ParseNumber(TrimSpace(*value));
        number && *number >= min && *number <= max)
        return static_cast<float>(*number);
    engine::StartupFaults::Report("setting " + std::string(name) + " = \"" + Excerpt(*value) +
                                  "\" is not a number from " + FormatNumber(min) + " to " +
                                  FormatNumber(max) + "; it stays " + FormatNumber(defaultValue));
    return defaultValue;
}

fs::path engine::DefaultSettingsFile() {
    // This variable wins even when it is empty. The path is then empty, which LoadSettingsFile
    // takes as no file to read.
    if (const char* explicitFile = std::getenv("QUIZWORLD_SETTINGS")) return explicitFile;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return fs::path(config) / "quizworld" / "settings.conf";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "quizworld" / "settings.conf";
    // With none of the variables usable there is no place to look, and the empty path says so.
    return {};
}

// Old values go first, so a load that fails leaves none of them behind. A faulty line is reported
// and skipped while the good lines around it still take effect; the result then stays HadFaults to
// the end.
engine::SettingsFileStatus engine::LoadSettingsFile(const fs::path& file, bool required) {
    FileSettings().clear();
    if (file.empty()) return SettingsFileStatus::Loaded;
    // The non-throwing checks: a folder on the way that cannot be searched is a fault to report,
    // not a reason to stop.
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // Checked before opening, because on Linux a folder can open as a stream and then yield no
    // lines, which would pass for an empty file.
    if (fs::is_directory(status)) {
        StartupFaults::Report("settings file " + file.string() +
                              " is a folder; give the settings file itself");
        return SettingsFileStatus::Unusable;
    }
    // A missing file is normal unless the caller requires it; then it goes on to the report below.
    if (status.type() == fs::file_type::not_found && !required) return SettingsFileStatus::Loaded;
    std::ifstream in(file);
    if (!in || ec) {
        std::string why = ec ? ec.message() : "cannot be opened";
        if (status.type() == fs::file_type::not_found) why = "does not exist";
        StartupFaults::Report("settings file " + file.string() + " cannot be read (" + why +
                              "); the defaults are used");
        return SettingsFileStatus::Unusable;
    }
    SettingsFileStatus result = SettingsFileStatus::Loaded;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in a report matches the one an
        // editor shows.
        ++number;
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        const std::string trimmed(TrimSpace(line));
        // A '#' starts a comment only at the front of a line; after a value it is part of that
        // value.
        if (trimmed.empty() || trimmed.front() == '#') continue;
        // Splits at the first '=', so "a = b=c" has the name "a" and the value "b=c".
        const auto eq = trimmed.find('=');
        const std::string name =
            eq == std::string::npos
                ? trimmed
                : std::string(TrimSpace(std::string_view(trimmed).substr(0, eq)));
        if (eq == std::string::npos || !ValidName(name)) {
            // A secret's line is not echoed, even when it is mistyped.
            const auto secret = std::find_if(std::begin(kKnownSettings), std::end(kKnownSettings),
                                             [&](const engine::KnownSetting& s) {
                                                 // A line without '=' has no separate name, so how it
                                                 // begins is the only clue: "chat.api_key abc" is
                                                 // recognised by its first characters.
                                                 return s.secret && trimmed.starts_with(s.name);
                                             });
            StartupFaults::Report(where + "expected 'name = value', found " +
                                  (secret != std::end(kKnownSettings)
                                       ? std::string(secret->name) + " and a value not shown"
                                       : "\"" + Excerpt(trimmed) + "\""));
            result = SettingsFileStatus::HadFaults;
            continue;
        }
        if (std::none_of(std::begin(kKnownSettings), std::end(kKnownSettings),
                         [&](const engine::KnownSetting& s) { return name == s.name; })) {
            StartupFaults::Report(where + "unknown setting \"" + Excerpt(name) +
                                  "\", ignored (the settings are " + KnownNames() + ")");
            result = SettingsFileStatus::HadFaults;
            continue;
        }
        // A later line for the same name replaces the earlier one. Nothing after the '=' stores an
        // empty string, which Get returns as a value and not as missing.
        FileSettings()[name] = TrimSpace(std::string_view(trimmed).substr(eq + 1));
    }
    return result;
}

}  // namespace qw
