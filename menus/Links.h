#pragma once

// The link settings that the menu and the dialog open in the system browser. Empty by default:
// a deployment sets them (README, Settings).
namespace qw::links {

inline constexpr const char* kInstagram = "links.instagram";
inline constexpr const char* kTikTok = "links.tiktok";
inline constexpr const char* kStore1 = "links.store1";
inline constexpr const char* kStore2 = "links.store2";
inline constexpr const char* kDialogStore = "links.dialog_store";

}  // namespace qw::links
