/*
 * Pure arithmetic and parsing for the window's sound: a world position becomes a pair of ear
 * gains, and the volume setting's text becomes a factor from 0 to 1, with full volume as the
 * fallback.
 */
#include "engine/window/AudioMixing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/runtime/StartupFaults.h"
#include "platform/Parse.h"
#include "platform/Settings.h"

namespace qw::engine {

StereoGains PlaceSound(Vector3 position, Vector3 listenerPosition, Quaternion listenerRotation) {
    // The inverse rotation turns the world offset into the listener's own axes, so local.x is how
    // far the sound lies to the right.
    const Vector3 local = listenerRotation.Inverse().Rotate(position - listenerPosition);
    const float distance = local.Length();
    const float loudness =
        distance <= kFullVolumeDistance
            ? 1.0f
            : std::clamp((kSilentDistance - distance) / (kSilentDistance - kFullVolumeDistance),
                         0.0f, 1.0f);
    // The sine of the angle off the view's centre line, so a sound's side does not depend on
    // how far away it is.
    const float pan = distance > 1e-4f ? std::clamp(local.x / distance, -1.0f, 1.0f) : 0.0f;
    // At distance 37.5 the loudness is (60 - 37.5) / 45 = 0.5; with pan 0.5 the left ear gets 0.25
    // and the right keeps 0.5.
    return {loudness * std::min(1.0f, 1.0f - pan), loudness * std::min(1.0f, 1.0f + pan)};
}

std::optional<float> ParseVolume(std::string_view text) {
    const std::optional<double> volume = ParseNumber(TrimSpace(text));
    if (!volume || *volume < 0 || *volume > 1) return std::nullopt;
    return static_cast<float>(*volume);
}

float VolumeSetting() {
    const std::optional<std::string> text = Settings::Get(kVolumeSetting);
    if (!text) return 1;
    if (const std::optional<float> volume = ParseVolume(*text)) return *volume;
    StartupFaults::Report(std::string("setting ") + kVolumeSetting + " = \"" + *text +
                          "\" is not a number from 0 (silent) to 1 (full); sound plays at full "
                          "volume");
    return 1;
}

}  // namespace qw::engine
