#pragma once

#include <optional>
#include <string>
#include <string_view>

// Deployment settings (service address, API key, link targets): from the environment
// (QUIZWORLD_<NAME>, upper case, dots as underscores) or the settings file. Never compiled in.
namespace qw {

class Settings {
  public:
    static std::optional<std::string> Get(std::string_view name);
    // An on/off setting: "1", "true", "on", "yes" or "0", "false", "off", "no" (any case); unset
    // gives `defaultValue`. Any other value is reported as a settings fault naming the setting,
    // and the default holds.
    static bool GetFlag(std::string_view name, bool defaultValue);
    // A number from `min` to `max` (spaces around it allowed); unset gives `defaultValue`. Any
    // other value is reported as a settings fault naming the setting and its range, and the
    // default holds.
    static float GetNumber(std::string_view name, float defaultValue, float min, float max);
};

}  // namespace qw
