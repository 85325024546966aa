#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// The settings file: lines of "name = value", "#" comments. Environment variables
// (QUIZWORLD_<NAME>) take precedence over it.
namespace qw::engine {

struct KnownSetting {
    std::string_view name;
    std::string_view description;
    bool secret = false;  // never echoed in a message
};
// Every setting the program reads; a new setting is added here.
std::span<const KnownSetting> KnownSettings();

std::filesystem::path DefaultSettingsFile();

enum class SettingsFileStatus {
    Loaded,     // read (or absent, when not required)
    HadFaults,  // read; some lines were bad or unknown and are left out
    Unusable,   // missing when required, a folder, or unreadable: nothing read
};
// Loads `file` (a missing file is no fault unless `required`); every bad line is a start-up fault
// naming the file and line.
SettingsFileStatus LoadSettingsFile(const std::filesystem::path& file, bool required);
std::string SettingEnvironmentName(std::string_view name);

}  // namespace qw::engine
