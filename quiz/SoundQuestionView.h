#pragma once

#include <string>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace qw {

class QuizGameUI;

// What a sound question shows in the media area, on the question's audio object (shown only for
// AUDIO questions): a speaker that sends out waves while the clip plays, a button that plays the
// clip again, and the clip's words as a caption under it while the setting "ui.captions" is on
// (the default). Late in the frame, so a question shown by a delayed call is drawn right.
class SoundQuestionView : public Component {
  public:
    Ref<QuizGameUI> quizGameUI;
    Ref<AudioSource> questionAudio;
    Ref<Image> speaker;
    Sprite silentPicture, playingPicture;
    Ref<Button> replayButton;
    Ref<TextLabel> replayText;
    Ref<TextLabel> captionText;

    static constexpr const char* kReplay = "Play again";
    static constexpr const char* kPlaying = "Playing\xE2\x80\xA6";  // "Playing…"

    // The replay button: the clip from its start.
    void Replay();
    bool playing() const;
    bool showCaptions() const noexcept { return showCaptions_; }

    void OnCreated() override;
    // When a sound question shows it, and late in every frame after.
    void OnEnabled() override { Refresh(); }
    void OnLateFrame() override { Refresh(); }
    void Refresh();

  private:
    bool showCaptions_ = true;
    std::string shownCaption_;
};

}  // namespace qw
