/*
 * Keeps the speaker picture, the replay text and the caption in step with the question's audio.
 * Refresh compares each with what is already shown and writes only differences, since it runs late
 * in every frame; Replay only restarts the clip, and the next Refresh shows the change.
 */
#include "quiz/SoundQuestionView.h"

#include "platform/SceneObject.h"
#include "platform/Settings.h"
#include "quiz/QuizGameUI.h"

namespace qw {

void SoundQuestionView::OnCreated() {
    showCaptions_ = Settings::GetFlag("ui.captions", true);
    if (replayButton) replayButton->AddListener(Bind(&SoundQuestionView::Replay));
}

bool SoundQuestionView::playing() const {
    return questionAudio && questionAudio->IsPlaying();
}

void SoundQuestionView::Replay() {
    if (!quizGameUI || !questionAudio) return;
    const AudioClip& clip = quizGameUI->question().audioClip;
    if (!clip) return;
    // Stopped first so that the clip does not play over itself.
    questionAudio->Stop();
    questionAudio->PlayOneShot(clip);
}

void SoundQuestionView::Refresh() {
    const bool now = playing();
    if (speaker) {
        const Sprite& picture = now ? playingPicture : silentPicture;
        if (picture && speaker->sprite() != picture) speaker->SetSprite(picture);
    }
    if (replayText) {
        const char* text = now ? kPlaying : kReplay;
        if (replayText->text() != text) replayText->SetText(text);
    }
    if (captionText) {
        const std::string caption =
            showCaptions_ && quizGameUI ? quizGameUI->question().caption : std::string();
        // Only a new caption is written: the question view may show this one cut short.
        if (caption != shownCaption_) {
            captionText->SetText(caption);
            shownCaption_ = caption;
        }
        SceneObject& object = captionText->sceneObject();
        // True when the label's visibility disagrees with the caption, for example still active
        // while the caption is empty.
        if (object.activeSelf() == caption.empty()) object.SetActive(!caption.empty());
    }
}

}  // namespace qw
