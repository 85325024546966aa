#pragma once

#include <optional>
#include <string_view>

#include "platform/Network.h"

// The setting "net.reachability" (auto | none | carrier | local): on a desktop, auto reads the
// network interfaces and the others fix the status, so a machine with only the loopback (a
// container, a test display) can still play past the menu. Headless runs keep the status their
// session sets.
namespace qw::engine {

inline constexpr const char* kReachabilitySetting = "net.reachability";

// The fixed statuses by name: "none", "carrier" or "local"; nullopt for any other text.
std::optional<NetworkReachability> ReachabilityNamed(std::string_view name);
// nullopt for "auto"; throws std::invalid_argument naming the value for anything else unknown.
std::optional<NetworkReachability> ParseReachabilitySetting(std::string_view value);
// Reads the setting; a bad value is a start-up fault and leaves "auto". False when it was bad.
bool LoadReachabilitySetting();

}  // namespace qw::engine
