#pragma once

#include <string_view>

// The platform's network reachability, and the system browser.
namespace qw {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

NetworkReachability Reachability();

class Browser {
  public:
    // Opens an http or https URL in the system browser; other URLs are refused (false).
    static bool OpenUrl(std::string_view url);
    // Opens the URL held by a link setting (see Settings.h); false when unset or refused.
    static bool OpenLinkSetting(std::string_view settingName);
};

}  // namespace qw
