#pragma once

#include <optional>
#include <string_view>

#include "platform/Types.h"

// How the window's sound is mixed: where a sound placed in the world sits between the ears of the
// listener (the main camera), and the master volume the player set.
namespace qw::engine {

// Loudness of a sound in each ear, 0 (silent) to 1 (as recorded).
struct StereoGains {
    float left = 1, right = 1;
    constexpr bool operator==(const StereoGains&) const = default;
};

// Within this many world units of the listener a placed sound plays at full loudness; beyond it
// it fades linearly to silence at kSilentDistance.
constexpr float kFullVolumeDistance = 15;
constexpr float kSilentDistance = 60;

// The gains of a sound at `position` heard by a listener at `listenerPosition` whose view is
// turned by `listenerRotation` (its right is +x, up +y, forward +z). A sound to the listener's
// left is quieter in the right ear, and fully left it is silent there; straight ahead, behind,
// above or at the listener it is even.
StereoGains PlaceSound(Vector3 position, Vector3 listenerPosition, Quaternion listenerRotation);

// The name of the master volume setting.
constexpr const char* kVolumeSetting = "audio.volume";

// A volume as the setting gives it: a number from 0 (silent) to 1 (full), spaces around it
// allowed; nullopt for anything else.
std::optional<float> ParseVolume(std::string_view text);

// The master volume: the setting's value, 1 when it is not set. A bad value is reported as a
// start-up fault naming the setting, and full volume is used.
float VolumeSetting();

}  // namespace qw::engine
