#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The settings file: lines of "name = value", "#" comments. Environment variables
// (QUIZWORLD_<NAME>) take precedence over it.
namespace qw::engine {

std::filesystem::path DefaultSettingsFile();
// Loads `file` (a missing file is no fault unless `required`); every bad line is a start-up fault
// naming the file and line. False when something was wrong.
bool LoadSettingsFile(const std::filesystem::path& file, bool required);
std::string SettingEnvironmentName(std::string_view name);

}  // namespace qw::engine
