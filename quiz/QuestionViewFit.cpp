/*
 * Fits a question, media, caption and answer options into one view by choosing text sizes and
 * moving boxes. OnLateFrame compares the texts, shown parts and view size with the last fit and
 * calls Fit only when something differs. Fit puts the remembered design back before Arrange
 * measures, so one fit never builds on another's shrunken result. Arrange reads the options
 * through GridOf, tries sizes with RowsAt, and writes placements and sizes only once a step is
 * chosen. The full caption is kept in captionWords_ while the label may show a cut one, and
 * cutCaption_ tells the two apart.
 */
#include "quiz/QuestionViewFit.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/UiMetrics.h"

namespace qw {

namespace {

// Portrait without a placement of its own shares the landscape one, so writing through this
// reference in portrait then changes both; Restore undoes that at the next fit.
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

SceneObject* ObjectOf(const Ref<TextLabel>& label) {
    return label ? &label->sceneObject() : nullptr;
}

// Whether every word of `text`, set as `label` sets it at `size`, stays on one line: a word wider
// than the box would be broken over two.
bool KeepsWords(const SceneObject& label, std::string_view text, float size) {
    // Each word is measured alone, since the line count of the whole text does not tell a wrap at
    // a space from a break inside a word. A word that cannot be measured counts as kept.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        if (end > at) {
            const std::optional<TextFit> word = MeasureText(label, text.substr(at, end - at), size);
            if (word && word->lines > 1) return false;
        }
        at = end + 1;
    }
    return true;
}

}  // namespace

struct QuestionViewFit::OptionGrid {
    struct Option {
        SceneObject* button;
        TextLabel* caption;
        std::size_t row;
        // The button's height less its caption's box.
        float frame;
    };
    std::vector<Option> options;
    // Each row's top under the options' area's top, and its height, as laid out: top down.
    std::vector<float> rowTop, rowHeight;
    // The options' area under the view's top.
    float top = 0, bottom = 0;
};

struct QuestionViewFit::OptionRows {
    float size = 0;
    // Each row as tall as the longest caption in it needs, never less than laid out.
    std::vector<float> heights;
    // Every caption fits its box as laid out; no word of one is broken over two lines.
    bool asLaidOut = true, wholeWords = true;
    // The options' area's top under the view's top: the rows grow upwards from its bottom.
    float top = 0;
};

void QuestionViewFit::OnLateFrame() {
    if (!question) return;
    const SceneObject* view = question->sceneObject().parent();
    if (!view || !view->activeInScene()) return;
    const std::optional<UiBox> box = LaidOutBox(*view);
    if (!box) return;
    // A label text other than the last cut is taken as the new full caption. Without this test the
    // shortened text would pass for the words, and a larger view could not bring the rest back.
    if (caption && caption->text() != cutCaption_) {
        captionWords_ = caption->text();
        cutCaption_.clear();
    }
    // One bit for each visible part, so hiding or showing one forces a refit. A picture with two
    // options gives 1 + 8 + 16 = 25. Stopping at 24 options keeps the highest bit, 8 << 23, inside
    // an int.
    int shown = (Shown(media) ? 1 : 0) | (Shown(sound) ? 2 : 0) |
                (caption && caption->sceneObject().activeSelf() ? 4 : 0);
    for (std::size_t i = 0; i < optionTexts.size() && i < 24; ++i)
        if (const SceneObject* button =
                ObjectOf(optionTexts[i]) ? ObjectOf(optionTexts[i])->parent() : nullptr;
            button && button->activeSelf())
            shown |= 8 << i;
    // Compared in place: a copy of the question's text would take the heap every frame.
    const auto key = std::tie(question->text(), captionWords_, shown, box->rect.width,
                              box->rect.height, box->portrait);
    // hasFitted_ is needed because the first key could equal the initial value of fitted_. The
    // options' texts are compared only when the rest of the key is unchanged.
    if (hasFitted_ && key == fitted_ && !OptionsChanged()) return;
    fitted_ = key;
    fittedOptions_.resize(optionTexts.size());
    for (std::size_t i = 0; i < optionTexts.size(); ++i)
        if (optionTexts[i] && fittedOptions_[i] != optionTexts[i]->text())
            fittedOptions_[i] = optionTexts[i]->text();
    hasFitted_ = true;
    Fit();
}

bool QuestionViewFit::OptionsChanged() const {
    if (fittedOptions_.size() != optionTexts.size()) return true;
    for (std::size_t i = 0; i < optionTexts.size(); ++i)
        if (optionTexts[i] && optionTexts[i]->text() != fittedOptions_[i]) return true;
    return false;
}

namespace {

template <class Placed>
Placed PlaceOf(const SceneObject* object) {
    const UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr;
    return rect ? Placed{rect->placement, rect->portraitPlacement} : Placed{};
}
template <class Placed>
void Put(SceneObject* object, const Placed& p) {
    if (UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr) {
        rect->placement = p.landscape;
        rect->portraitPlacement = p.portrait;
    }
}
template <class Sized>
Sized SizeOf(const TextLabel* label) {
    const TextStyle* style = label ? label->GetComponent<TextStyle>() : nullptr;
    return style ? Sized{style->fontSize, style->portraitFontSize} : Sized{};
}
template <class Sized>
void Put(TextLabel* label, const Sized& s) {
    if (TextStyle* style = label ? label->GetComponent<TextStyle>() : nullptr) {
        style->fontSize = s.landscape;
        style->portraitFontSize = s.portrait;
    }
}

}  // namespace

void QuestionViewFit::Remember() {
    Designed d;
    d.question = PlaceOf<Placed>(ObjectOf(question));
    d.media = PlaceOf<Placed>(media.get());
    d.caption = PlaceOf<Placed>(ObjectOf(caption));
    d.options = PlaceOf<Placed>(options.get());
    d.questionSize = SizeOf<Sized>(question.get());
    d.captionSize = SizeOf<Sized>(caption.get());
    // An entry is added even for an empty label, so index i here stays index i of optionTexts when
    // Restore walks both.
    for (const Ref<TextLabel>& text : optionTexts) {
        SceneObject* object = ObjectOf(text);
        d.optionButtons.push_back(PlaceOf<Placed>(object ? object->parent() : nullptr));
        d.optionSizes.push_back(SizeOf<Sized>(text.get()));
    }
    designed_ = std::move(d);
}

void QuestionViewFit::Restore() {
    if (!designed_) return;
    const Designed& d = *designed_;
    Put(ObjectOf(question), d.question);
    Put(media.get(), d.media);
    Put(ObjectOf(caption), d.caption);
    Put(options.get(), d.options);
    Put(question.get(), d.questionSize);
    Put(caption.get(), d.captionSize);
    for (std::size_t i = 0; i < optionTexts.size() && i < d.optionButtons.size(); ++i) {
        SceneObject* object = ObjectOf(optionTexts[i]);
        Put(object ? object->parent() : nullptr, d.optionButtons[i]);
        Put(optionTexts[i].get(), d.optionSizes[i]);
    }
    // The full words go back only over the cut made here; a caption set since then is newer and
    // stays.
    if (caption && !cutCaption_.empty() && caption->text() == cutCaption_)
        caption->SetText(captionWords_);
    cutCaption_.clear();
}

// The design is remembered once, before the first Arrange changes anything; taken later it would
// record fitted sizes as the design. Restore must come before the measuring, or a question shrunk
// for a long text would stay small for the next short one.
void QuestionViewFit::Fit() {
    if (!question || !question->sceneObject().parent()) return;
    if (!designed_) Remember();
    Restore();
    if (const std::optional<UiBox> view = LaidOutBox(*question->sceneObject().parent()))
        Arrange(view->portrait);
}

// Measures the options where they now stand, so it has to run after Restore and before PlaceRows.
// Buttons whose tops differ by less than half a pixel share a row: tops of 0, 0.2 and 60 give rows
// at 0 and 60.
std::optional<QuestionViewFit::OptionGrid> QuestionViewFit::GridOf() const {
    const std::optional<UiBox> view = LaidOutBox(*question->sceneObject().parent());
    const std::optional<UiBox> area = options ? LaidOutBox(*options) : std::nullopt;
    if (!view || !area) return std::nullopt;
    OptionGrid grid;
    grid.top = area->rect.y - view->rect.y;
    grid.bottom = grid.top + area->rect.height;
    struct Found {
        OptionGrid::Option option;
        ScreenRect box;
    };
    std::vector<Found> found;
    for (const Ref<TextLabel>& text : optionTexts) {
        SceneObject* button = ObjectOf(text) ? ObjectOf(text)->parent() : nullptr;
        if (!button) continue;
        const std::optional<UiBox> b = LaidOutBox(*button);
        const std::optional<UiBox> t = LaidOutBox(text->sceneObject());
        if (!b || !t) return std::nullopt;
        found.push_back({{button, text.get(), 0, b->rect.height - t->rect.height}, b->rect});
        const float top = b->rect.y - area->rect.y;
        if (std::none_of(grid.rowTop.begin(), grid.rowTop.end(),
                         [&](float t) { return std::abs(t - top) < 0.5f; }))
            grid.rowTop.push_back(top);
    }
    std::sort(grid.rowTop.begin(), grid.rowTop.end());
    grid.rowHeight.assign(grid.rowTop.size(), 0);
    for (Found& f : found) {
        const float top = f.box.y - area->rect.y;
        while (f.option.row + 1 < grid.rowTop.size() &&
               std::abs(grid.rowTop[f.option.row] - top) >= 0.5f)
            ++f.option.row;
        grid.rowHeight[f.option.row] = std::max(grid.rowHeight[f.option.row], f.box.height);
        grid.options.push_back(f.option);
    }
    return grid;
}

std::optional<QuestionViewFit::OptionRows> QuestionViewFit::RowsAt(const OptionGrid& grid,
                                                                   float size) const {
    OptionRows rows;
    rows.size = size;
    rows.heights = grid.rowHeight;
    for (const OptionGrid::Option& o : grid.options) {
        const std::string& text = o.caption->text();
        if (!o.button->activeSelf() || text.empty()) continue;
        const SceneObject& object = o.caption->sceneObject();
        const std::optional<TextFit> fit = MeasureText(object, text, size);
        if (!fit) return std::nullopt;
        if (fit->lines > 1 && !KeepsWords(object, text, size)) rows.wholeWords = false;
        if (fit->fits()) continue;
        rows.asLaidOut = false;
        // The button needs its caption's height plus the frame around it; the row takes the
        // largest such need, so buttons side by side grow together.
        rows.heights[o.row] = std::max(rows.heights[o.row], o.frame + HeightOf(*fit) + kOptionRoom);
    }
    // All growth is taken from above. With the area's top at 300 and two rows 50 high, a caption
    // that needs 80 gives a top of 270, and the area's bottom does not move.
    rows.top = grid.top;
    for (std::size_t r = 0; r < rows.heights.size(); ++r)
        rows.top -= rows.heights[r] - grid.rowHeight[r];
    return rows;
}

void QuestionViewFit::PlaceRows(const OptionGrid& grid, const OptionRows& rows, bool portrait) {
    for (const OptionGrid::Option& o : grid.options)
        if (TextStyle* style = o.caption->GetComponent<TextStyle>();
            style && style->FontSizeFor(portrait) != rows.size)
            style->SetFontSizeFor(portrait, rows.size);
    if (rows.heights == grid.rowHeight) return;
    if (UiRect* area = options->GetComponent<UiRect>()) {
        UiPlacement& place = PlaceFor(*area, portrait);
        place = Band(place, rows.top, grid.bottom);
    }
    // The rows keep their order and the gaps between them; each moves down by what the rows
    // over it grew.
    for (const OptionGrid::Option& o : grid.options) {
        // Rows at 0 and 60 whose first grows from 50 to 80 put the second at 90; as the area's top
        // rose by the same 30, the second stays where it was in the view.
        float top = grid.rowTop[o.row];
        for (std::size_t r = 0; r < o.row; ++r) top += rows.heights[r] - grid.rowHeight[r];
        if (UiRect* rect = o.button->GetComponent<UiRect>()) {
            UiPlacement& place = PlaceFor(*rect, portrait);
            place = Band(place, top, top + rows.heights[o.row]);
        }
    }
}

// Returns whether everything found room. Each early false for a missing box or measurement comes
// before the first write, leaving the restored design in place; a false from the end of the loop
// means the smallest step was applied all the same.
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
    const bool measured = measureLandscape && !portrait;

    // The options' captions at their own size.
    const std::optional<OptionGrid> grid = GridOf();
    float option0 = 0;
    if (grid)
        for (const OptionGrid::Option& o : grid->options)
            if (const TextStyle* style = o.caption->GetComponent<TextStyle>()) {
                option0 = style->FontSizeFor(portrait);
                break;
            }
    // A design size already under minFontSize is its own floor: 18 against a minimum of 20 gives
    // 18, so it is not raised.
    const float optionFloor = std::min(option0, minFontSize);
    std::optional<OptionRows> own;
    if (grid && !grid->options.empty()) {
        own = RowsAt(*grid, option0);
        if (!own) return false;
    }
    const auto whole = [](const std::optional<OptionRows>& rows) {
        return !rows || (rows->asLaidOut && rows->wholeWords);
    };

    // While the layout's own boxes hold the texts, they stay.
    const std::optional<TextFit> asLaidOut = MeasureText(q, text);
    if (!asLaidOut) return false;
    if (!measured) {
        bool fits = asLaidOut->fits() && whole(own);
        if (fits && captionObject) {
            const std::optional<TextFit> c = MeasureText(*captionObject, captionWords_);
            fits = c && c->fits();
        }
        if (fits) return true;
    }
    // Otherwise an option's caption is drawn smaller until it fits its button; only at the
    // floor do the rows take the lines the captions need. Measured in landscape, the rows take
    // their lines at once, and the captions shrink with the question.
    std::optional<OptionRows> rows = own;
    // Steps down one unit at a time and lands on the floor exactly: from 22.5 with a floor of 20,
    // the sizes tried are 21.5, 20.5 and 20.
    if (!measured)
        for (float size = option0; rows && !whole(rows) && size > optionFloor;) {
            size = std::max(optionFloor, size - 1);
            rows = RowsAt(*grid, size);
            if (!rows) return false;
        }

    // Reference pixels under the view's top.
    const float top = questionBox->rect.y - view->rect.y;
    // The speaker's and the replay button's row over the caption.
    float speakerRow = 0;
    // Taken from the designed boxes before anything moves: a speaker at 200 and a caption at 260
    // give 60. It stays 0 when there is no sound or no caption.
    if (soundShown && caption)
        if (const auto c = LaidOutBox(caption->sceneObject()))
            if (const auto s = LaidOutBox(*sound)) speakerRow = c->rect.y - s->rect.y;

    const float question0 = questionStyle->FontSizeFor(portrait);
    const float caption0 = captionStyle ? captionStyle->FontSizeFor(portrait) : 0;
    const float questionFloor = std::min(question0, minFontSize);
    const float captionFloor = std::min(caption0, minFontSize);
    // Shrinks the texts together, one unit a step, each stopping at its own floor: a question of
    // 40 and a caption of 24 with a floor of 20 are 30 and 20 at step 10. The loop ends because
    // the sizes reach their floors, and the last step is then accepted even if it does not fit.
    // Unless measured is set, the options' size is already settled here.
    for (float step = 0;; ++step) {
        const float questionSize = std::max(questionFloor, question0 - step);
        const float captionSize = std::max(captionFloor, caption0 - step);
        const float optionSize = std::max(optionFloor, option0 - step);
        if (measured && grid && step > 0) {
            rows = RowsAt(*grid, optionSize);
            if (!rows) return false;
        }
        const bool last = questionSize <= questionFloor && captionSize <= captionFloor &&
                          (!measured || optionSize <= optionFloor);
        const float optionsTop = rows ? rows->top : grid ? grid->top : view->rect.height;
        const float bottom = optionsTop - kOptionsGap;
        const std::optional<TextFit> qf = MeasureText(q, text, questionSize);
        if (!qf) return false;
        const float questionHeight = HeightOf(*qf);
        const float mediaTop = top + questionHeight + kQuestionGap;
        const float mediaHeight = bottom - mediaTop;
        bool ok = !measured || !rows || rows->wholeWords;
        // What must fit depends on the media: the question alone above the options, media without
        // sound controls with at least minPictureShare of the view's height, or the speaker row
        // with any caption under it. With a share of 0.25, a view 800 high asks for 200.
        if (!mediaShown)
            ok = ok && top + questionHeight <= optionsTop;
        else if (!soundShown)
            ok = ok && mediaHeight >= minPictureShare * view->rect.height;
        else if (captionObject) {
            const std::optional<TextFit> cf =
                MeasureText(*captionObject, captionWords_, captionSize, std::nullopt);
            if (!cf) return false;
            ok = ok && HeightOf(*cf) <= mediaHeight - speakerRow;
        } else {
            ok = ok && mediaHeight >= speakerRow;
        }
        if (!ok && !last) continue;

        if (rows) PlaceRows(*grid, *rows, portrait);
        UiPlacement& questionPlace = PlaceFor(*q.GetComponent<UiRect>(), portrait);
        // At the floor the text may still be too tall, so its box is cut off before it can cover
        // the options: without media, top 20 and height 300 over options at 280 give 20 to 280.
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
                // Drops the last word each time, so "one two three" is next tried as "one two"
                // plus kCut. The mark is measured too, since it can need a line of its own. If
                // nothing fits, the words run out and kCut alone is shown.
                while (!words.empty()) {
                    const std::size_t space = words.find_last_of(' ');
                    if (space != std::string::npos) {
                        words.resize(space);
                    } else {  // one long word: a character at a time
                        // Bytes of the form 10xxxxxx continue a UTF-8 character; they go first and
                        // the pop after the loop takes the lead byte, so no character is left half
                        // cut. The size test leaves a byte for that pop.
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
