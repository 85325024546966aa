#include "engine/runtime/Settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>

#include "engine/runtime/StartupFaults.h"
#include "platform/Settings.h"

namespace qw {
namespace {
std::map<std::string, std::string, std::less<>>& FileSettings() {
    static std::map<std::string, std::string, std::less<>> settings;
    return settings;
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

bool ValidName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}
}  // namespace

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
    if (const char* value = std::getenv(engine::SettingEnvironmentName(name).c_str())) return value;
    auto& file = FileSettings();
    if (auto it = file.find(name); it != file.end()) return it->second;
    return std::nullopt;
}

bool Settings::GetFlag(std::string_view name, bool defaultValue) {
    const std::optional<std::string> value = Get(name);
    if (!value) return defaultValue;
    std::string word = Trim(*value);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* on : {"1", "true", "on", "yes"})
        if (word == on) return true;
    for (const char* off : {"0", "false", "off", "no"})
        if (word == off) return false;
    engine::StartupFaults::Report(
        "setting " + std::string(name) + " = \"" + *value +
        "\" is not on or off (1/0, true/false, on/off, yes/no); it stays " +
        (defaultValue ? "on" : "off"));
    return defaultValue;
}

std::filesystem::path engine::DefaultSettingsFile() {
    if (const char* explicitFile = std::getenv("QUIZWORLD_SETTINGS")) return explicitFile;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "quizworld" / "settings.conf";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "quizworld" / "settings.conf";
    return {};
}

bool engine::LoadSettingsFile(const std::filesystem::path& file, bool required) {
    FileSettings().clear();
    if (file.empty()) return true;
    std::ifstream in(file);
    if (!in) {
        if (required || std::filesystem::exists(file))
            StartupFaults::Report("settings file " + file.string() + " cannot be read");
        return !required && !std::filesystem::exists(file);
    }
    bool ok = true;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        const auto eq = trimmed.find('=');
        const std::string name = eq == std::string::npos ? trimmed : Trim(trimmed.substr(0, eq));
        if (eq == std::string::npos || !ValidName(name)) {
            StartupFaults::Report(file.string() + ":" + std::to_string(number) +
                                  ": expected 'name = value', found \"" + trimmed + "\"");
            ok = false;
            continue;
        }
        FileSettings()[name] = Trim(trimmed.substr(eq + 1));
    }
    return ok;
}

}  // namespace qw
