#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

namespace qw {

// Sizes the question view to what it shows now, on the screen it is drawn on: while the layout's
// own boxes hold the question and a sound question's caption, it keeps them; otherwise the
// question's box takes the lines the question needs, the media area what is left between it and
// the options, and the caption what the media area holds under the speaker. When that is not
// enough, the question's and the caption's texts are drawn smaller, down to `minFontSize`; a
// caption too long even then is cut short ("…") at the lines it has. Nothing is ever drawn over
// the options. Late in the frame, after the sound view has set the caption.
class QuestionViewFit : public Component {
  public:
    Ref<TextLabel> question;
    Ref<SceneObject> media;
    // The media area's sound part, and its caption in it.
    Ref<SceneObject> sound;
    Ref<TextLabel> caption;
    Ref<SceneObject> options;
    // The smallest text, in reference pixels.
    float minFontSize = 32;
    // The share of the view a picture keeps.
    float minPictureShare = 0.3f;

    static constexpr float kQuestionGap = 4, kOptionsGap = 8;
    static constexpr const char* kCut = "\xE2\x80\xA6";  // "…"

    void OnLateFrame() override;
    // Lays the view out again now for what it shows.
    void Fit();

  private:
    struct Designed {
        UiPlacement question, media, caption;
        std::optional<UiPlacement> questionPortrait, mediaPortrait, captionPortrait;
        float questionSize = 0, captionSize = 0;
        std::optional<float> questionPortraitSize, captionPortraitSize;
    };
    void Remember();
    void Restore();
    bool Arrange(bool portrait);

    std::optional<Designed> designed_;
    // What it fitted last: the texts, what was shown, the view's size and orientation.
    std::tuple<std::string, std::string, int, float, float, bool> fitted_;
    bool hasFitted_ = false;
    // The caption's own words while the label shows them cut short.
    std::string captionWords_, cutCaption_;
};

}  // namespace qw
