/*
 * Reports whether a network is reachable and opens web links in the system browser. Off the
 * desktop, both work from the runtime's services: a stored status is returned and links are merely
 * recorded. On the desktop, the status comes from the fixed setting if LoadReachabilitySetting
 * stored one, otherwise from the network interfaces, and links go to xdg-open.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/runtime/NetworkSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/StartupFaults.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Settings.h"

extern char** environ;

namespace qw {
namespace {
// What "net.reachability" fixes the desktop's status at; unset reads the interfaces.
std::optional<NetworkReachability>& FixedDesktopReachability() {
    static std::optional<NetworkReachability> fixed;
    return fixed;
}

// Any interface that is up, running and not the loopback counts as a local network.
NetworkReachability ReadInterfaces() {
    ifaddrs* list = nullptr;
    // A failed query reads as no network; there is no list to free in that case.
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) up = true;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork
              : NetworkReachability::NotReachable;
}

bool IsWebUrl(std::string_view url) {
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool scheme = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
    });
    const std::size_t hostStart = url.find("//") + 2;
    return scheme && clean && url.size() > hostStart && url[hostStart] != '/';
}
}  // namespace

NetworkReachability Reachability() {
    auto& s = engine::Runtime::Get().services();
    if (!s.desktop) return s.reachability;
    if (const auto fixed = FixedDesktopReachability()) return *fixed;
    return ReadInterfaces();
}

bool Browser::OpenUrl(std::string_view url) {
    if (!IsWebUrl(url)) {
        Log::Warning("Refused to open a link that is not an http(s) address");
        return false;
    }
    auto& s = engine::Runtime::Get().services();
    // Recorded before the desktop check, so the list also holds links whose browser then fails to
    // start.
    s.openedUrls.emplace_back(url);
    if (!s.desktop) return true;
    // The URL goes to the opener as one argument: no shell ever sees it.
    std::string argument(url);
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("No system browser could be started (xdg-open)");
        return false;
    }
    // xdg-open returns as soon as the browser has been handed the link.
    int status = 0;
    waitpid(pid, &status, 0);
    // Only a normal exit with code 0 counts as opened; an opener ended by a signal gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Browser::OpenLinkSetting(std::string_view settingName) {
    auto url = Settings::Get(settingName);
    if (!url || url->empty()) {
        Log::Warning("Link setting \"" + std::string(settingName) + "\" is not set");
        return false;
    }
    return OpenUrl(*url);
}

std::optional<NetworkReachability> engine::ReachabilityNamed(std::string_view name) {
    if (name == "none") return NetworkReachability::NotReachable;
    if (name == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (name == "local") return NetworkReachability::ReachableViaLocalAreaNetwork;
    return std::nullopt;
}

// Nullopt means "read the interfaces", so a misspelt value throws instead of passing for "auto".
std::optional<NetworkReachability> engine::ParseReachabilitySetting(std::string_view value) {
    if (value.empty() || value == "auto") return std::nullopt;
    if (const auto fixed = ReachabilityNamed(value)) return fixed;
    throw std::invalid_argument("setting " + std::string(kReachabilitySetting) +
                                " must be auto, none, carrier or local, not \"" + Excerpt(value) +
                                "\"");
}

bool engine::LoadReachabilitySetting() {
    // Cleared first, so a setting that is now missing or invalid does not leave an earlier fixed
    // status in force.
    FixedDesktopReachability().reset();
    const auto value = Settings::Get(kReachabilitySetting);
    if (!value) return true;
    try {
        FixedDesktopReachability() = ParseReachabilitySetting(*value);
        return true;
    } catch (const std::invalid_argument& e) {
        // A bad value becomes a startup fault and a false result; the exception does not reach the
        // caller.
        StartupFaults::Report(e.what());
        return false;
    }
}

}  // namespace qw
