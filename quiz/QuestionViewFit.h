#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

namespace qw {

// Sizes the question view to what it shows now, on the screen it is drawn on: while the layout's
// own boxes hold the question, a sound question's caption and the options' captions, it keeps
// them; otherwise the options' rows take the lines their captions need, the question's box the
// lines the question needs, the media area what is left between them, and the caption what the
// media area holds under the speaker. When that is not enough, the texts are drawn smaller, down
// to `minFontSize`: an option's caption first shrinks to fit its button, and only at the floor do
// the options take more lines from the media area. An option's words are never cut or broken
// (that could change an answer); a caption too long even at the floor is cut short ("…") at the
// lines it has. Nothing is drawn over the options, and the options never overlap each other or
// the question. Late in the frame, after the sound view has set the caption.
class QuestionViewFit : public Component {
  public:
    Ref<TextLabel> question;
    Ref<SceneObject> media;
    // The media area's sound part, and its caption in it.
    Ref<SceneObject> sound;
    Ref<TextLabel> caption;
    // The options' area, and each option button's caption (a label on a child of its button).
    Ref<SceneObject> options;
    std::vector<Ref<TextLabel>> optionTexts;
    // The smallest text, in reference pixels.
    float minFontSize = 32;
    // The share of the view a picture keeps while the texts can still be drawn smaller.
    float minPictureShare = 0.3f;
    // On a landscape screen, the view is laid out from what its texts take even while the
    // layout's boxes hold them: the options' rows their lines, the question its lines, the media
    // area what is left; all three texts shrink together when a picture would get less than
    // `minPictureShare`. For texts drawn larger than the landscape layout was made for.
    bool measureLandscape = false;

    static constexpr float kQuestionGap = 4, kOptionsGap = 8;
    // What a row of options grown for more lines keeps over and under them together: the lines
    // stay off the card's rim.
    static constexpr float kOptionRoom = 24;
    static constexpr const char* kCut = "\xE2\x80\xA6";  // "…"

    void OnLateFrame() override;
    // Lays the view out again now for what it shows.
    void Fit();

  private:
    struct Placed {
        UiPlacement landscape;
        std::optional<UiPlacement> portrait;
    };
    struct Sized {
        float landscape = 0;
        std::optional<float> portrait;
    };
    struct Designed {
        Placed question, media, caption, options;
        std::vector<Placed> optionButtons;
        Sized questionSize, captionSize;
        std::vector<Sized> optionSizes;
    };
    // The options' rows as laid out, and as the captions need them at one text size.
    struct OptionGrid;
    struct OptionRows;
    void Remember();
    void Restore();
    bool Arrange(bool portrait);
    std::optional<OptionGrid> GridOf() const;
    std::optional<OptionRows> RowsAt(const OptionGrid& grid, float size) const;
    void PlaceRows(const OptionGrid& grid, const OptionRows& rows, bool portrait);
    bool OptionsChanged() const;

    std::optional<Designed> designed_;
    // What it fitted last: the texts, what was shown, the view's size and orientation.
    std::tuple<std::string, std::string, int, float, float, bool> fitted_;
    std::vector<std::string> fittedOptions_;
    bool hasFitted_ = false;
    // The caption's own words while the label shows them cut short.
    std::string captionWords_, cutCaption_;
};

}  // namespace qw
