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
};

}  // namespace qw
