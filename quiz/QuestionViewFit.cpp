#include "quiz/QuestionViewFit.h"

#include <algorithm>
#include <cmath>

#include "platform/UiMetrics.h"

namespace qw {

namespace {

UiPlacement& PlaceFor(UiRect& rect, bool portrait) {
    return portrait && rect.portraitPlacement ? *rect.portraitPlacement : rect.placement;
}

// `place` moved to the band from `top` to `bottom` reference pixels under its parent's top, its
// sides where they were.
UiPlacement Band(UiPlacement place, float top, float bottom) {
    place.anchorMin.y = place.anchorMax.y = 0;
    place.offsetMin.y = top;
    place.offsetMax.y = bottom;
    return place;
}

// `place` from `top` reference pixels under its parent's top down to its parent's bottom.
UiPlacement DownFrom(UiPlacement place, float top) {
    place.anchorMin.y = 0;
    place.offsetMin.y = top;
    place.anchorMax.y = 1;
    place.offsetMax.y = 0;
    return place;
}

// The height a box needs for `fit`'s lines inside its padding: they are set from whole pixels,
// and a pixel spare.
float HeightOf(const TextFit& fit) {
    return std::ceil(fit.BoxHeightOf(fit.lines)) + 2;
}

bool Shown(const Ref<SceneObject>& object) {
    return object && object->activeSelf();
}

}  // namespace

void QuestionViewFit::OnLateFrame() {
    if (!question) return;
    const SceneObject* view = question->sceneObject().parent();
    if (!view || !view->activeInScene()) return;
    const std::optional<UiBox> box = LaidOutBox(*view);
    if (!box) return;
    if (caption && caption->text() != cutCaption_) {
        captionWords_ = caption->text();
        cutCaption_.clear();
    }
    const int shown = (Shown(media) ? 1 : 0) | (Shown(sound) ? 2 : 0) |
                      (caption && caption->sceneObject().activeSelf() ? 4 : 0);
    // Compared in place: a copy of the question's text would take the heap every frame.
    const auto key = std::tie(question->text(), captionWords_, shown, box->rect.width,
                              box->rect.height, box->portrait);
    if (hasFitted_ && key == fitted_) return;
    fitted_ = key;
    hasFitted_ = true;
    Fit();
}

void QuestionViewFit::Remember() {
    Designed d;
    const auto keep = [](const Ref<SceneObject>& object, UiPlacement& place,
                         std::optional<UiPlacement>& portrait) {
        if (const UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr) {
            place = rect->placement;
            portrait = rect->portraitPlacement;
        }
    };
    const auto keepSize = [](const Ref<TextLabel>& label, float& size,
                             std::optional<float>& portrait) {
        if (const TextStyle* style = label ? label->GetComponent<TextStyle>() : nullptr) {
            size = style->fontSize;
            portrait = style->portraitFontSize;
        }
    };
    keep(question ? Ref<SceneObject>(question->sceneObject()) : Ref<SceneObject>(), d.question,
         d.questionPortrait);
    keep(media, d.media, d.mediaPortrait);
    keep(caption ? Ref<SceneObject>(caption->sceneObject()) : Ref<SceneObject>(), d.caption,
         d.captionPortrait);
    keepSize(question, d.questionSize, d.questionPortraitSize);
    keepSize(caption, d.captionSize, d.captionPortraitSize);
    designed_ = d;
}

void QuestionViewFit::Restore() {
    if (!designed_) return;
    const Designed& d = *designed_;
    const auto place = [](SceneObject* object, const UiPlacement& p,
                          const std::optional<UiPlacement>& portrait) {
        if (UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr) {
            rect->placement = p;
            rect->portraitPlacement = portrait;
        }
    };
    const auto size = [](TextLabel* label, float s, const std::optional<float>& portrait) {
        if (TextStyle* style = label ? label->GetComponent<TextStyle>() : nullptr) {
            style->fontSize = s;
            style->portraitFontSize = portrait;
        }
    };
    place(question ? &question->sceneObject() : nullptr, d.question, d.questionPortrait);
    place(media ? media.get() : nullptr, d.media, d.mediaPortrait);
    place(caption ? &caption->sceneObject() : nullptr, d.caption, d.captionPortrait);
    size(question.get(), d.questionSize, d.questionPortraitSize);
    size(caption.get(), d.captionSize, d.captionPortraitSize);
    if (caption && !cutCaption_.empty() && caption->text() == cutCaption_)
        caption->SetText(captionWords_);
    cutCaption_.clear();
}

void QuestionViewFit::Fit() {
    if (!question || !question->sceneObject().parent()) return;
    if (!designed_) Remember();
    Restore();
    if (const std::optional<UiBox> view = LaidOutBox(*question->sceneObject().parent()))
        Arrange(view->portrait);
}

bool QuestionViewFit::Arrange(bool portrait) {
    SceneObject& q = question->sceneObject();
    const std::optional<UiBox> view = LaidOutBox(*q.parent());
    const std::optional<UiBox> questionBox = LaidOutBox(q);
    TextStyle* questionStyle = q.GetComponent<TextStyle>();
    if (!view || !questionBox || !questionStyle) return false;
    const std::string& text = question->text();
    const bool mediaShown = Shown(media);
    const bool soundShown = mediaShown && Shown(sound);
    const bool captionShown =
        soundShown && caption && caption->sceneObject().activeSelf() && !captionWords_.empty();
    SceneObject* captionObject = captionShown ? &caption->sceneObject() : nullptr;
    TextStyle* captionStyle = captionObject ? captionObject->GetComponent<TextStyle>() : nullptr;

    // While the layout's own boxes hold the texts, they stay.
    const std::optional<TextFit> asLaidOut = MeasureText(q, text);
    if (!asLaidOut) return false;
    bool fits = asLaidOut->fits();
    if (fits && captionObject) {
        const std::optional<TextFit> c = MeasureText(*captionObject, captionWords_);
        fits = c && c->fits();
    }
    if (fits) return true;

    // Reference pixels under the view's top.
    const float top = questionBox->rect.y - view->rect.y;
    float optionsTop = view->rect.height;
    if (options)
        if (const std::optional<UiBox> o = LaidOutBox(*options))
            optionsTop = o->rect.y - view->rect.y;
    const float bottom = optionsTop - kOptionsGap;
    // The speaker's and the replay button's row over the caption.
    float speakerRow = 0;
    if (soundShown && caption)
        if (const auto c = LaidOutBox(caption->sceneObject()))
            if (const auto s = LaidOutBox(*sound)) speakerRow = c->rect.y - s->rect.y;

    const float question0 = questionStyle->FontSizeFor(portrait);
    const float caption0 = captionStyle ? captionStyle->FontSizeFor(portrait) : 0;
    const float questionFloor = std::min(question0, minFontSize);
    const float captionFloor = std::min(caption0, minFontSize);
    for (float step = 0;; ++step) {
        const float questionSize = std::max(questionFloor, question0 - step);
        const float captionSize = std::max(captionFloor, caption0 - step);
        const bool last = questionSize <= questionFloor && captionSize <= captionFloor;
        const std::optional<TextFit> qf = MeasureText(q, text, questionSize);
        if (!qf) return false;
        const float questionHeight = HeightOf(*qf);
        const float mediaTop = top + questionHeight + kQuestionGap;
        const float mediaHeight = bottom - mediaTop;
        bool ok = true;
        if (!mediaShown)
            ok = top + questionHeight <= optionsTop;
        else if (!soundShown)
            ok = mediaHeight >= minPictureShare * view->rect.height;
        else if (captionObject) {
            const std::optional<TextFit> cf =
                MeasureText(*captionObject, captionWords_, captionSize, std::nullopt);
            if (!cf) return false;
            ok = HeightOf(*cf) <= mediaHeight - speakerRow;
        } else {
            ok = mediaHeight >= speakerRow;
        }
        if (!ok && !last) continue;

        UiPlacement& questionPlace = PlaceFor(*q.GetComponent<UiRect>(), portrait);
        questionPlace = Band(questionPlace, top,
                             std::min(top + questionHeight, mediaShown ? bottom : optionsTop));
        questionStyle->SetFontSizeFor(portrait, questionSize);
        if (mediaShown) {
            if (UiRect* m = media->GetComponent<UiRect>()) {
                UiPlacement& place = PlaceFor(*m, portrait);
                place = Band(place, std::min(mediaTop, bottom), bottom);
            }
        }
        if (captionObject) {
            if (UiRect* c = captionObject->GetComponent<UiRect>()) {
                UiPlacement& place = PlaceFor(*c, portrait);
                place = DownFrom(place, speakerRow);
            }
            if (captionStyle) captionStyle->SetFontSizeFor(portrait, captionSize);
            // A caption the media area cannot hold even at the smallest text is cut short at
            // the lines it has, at a word where it can be.
            const std::optional<TextFit> cf = MeasureText(*captionObject, captionWords_);
            if (cf && !cf->fits()) {
                std::string words = captionWords_;
                while (!words.empty()) {
                    const std::size_t space = words.find_last_of(' ');
                    if (space != std::string::npos) {
                        words.resize(space);
                    } else {  // one long word: a character at a time
                        while (words.size() > 1 &&
                               (static_cast<unsigned char>(words.back()) & 0xC0) == 0x80)
                            words.pop_back();
                        words.pop_back();
                    }
                    const std::optional<TextFit> cut = MeasureText(*captionObject, words + kCut);
                    if (cut && cut->fits()) break;
                }
                cutCaption_ = words + kCut;
                caption->SetText(cutCaption_);
            }
        }
        return ok;
    }
}

}  // namespace qw
