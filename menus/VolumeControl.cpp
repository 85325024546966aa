#include "menus/VolumeControl.h"

#include <cmath>
#include <string>

#include "platform/Audio.h"

namespace qw {

void VolumeControl::OnEnabled() {
    Show();
}

void VolumeControl::Louder() {
    Change(kStep);
}

void VolumeControl::Quieter() {
    Change(-kStep);
}

void VolumeControl::Change(float by) {
    // Kept on whole tenths, so ten steps down from any setting always reach silence.
    const float tenths = std::round((AudioListener::volume() + by) * 10) / 10;
    AudioListener::SetVolume(tenths);
    Show();
}

void VolumeControl::Show() {
    if (!volumeText) return;
    const long percent = std::lround(AudioListener::volume() * 100);
    volumeText->SetText("Sound: " + std::to_string(percent) + "%");
}

}  // namespace qw
