/*
 * Fills the two end panels of a quiz with the finished game's figures and a paged review of the
 * questions missed. Each frame a shown panel gets its summary text and font size first, then its
 * review box is measured, and only then is the page cut and the scroll objects shown or hidden.
 * Pages are not stored: first_ holds the first question shown, and page ends are worked out from
 * box_, which counts lines by real text measurement or by columns. Both panels share first_ and
 * box_.
 */
#include "quiz/GameSummary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "data/SaveKeys.h"
#include "online/ChatView.h"
#include "platform/Format.h"
#include "platform/UiMetrics.h"

namespace qw {

namespace {
// Minutes and seconds, as the timer shows them.
std::string Duration(double seconds) {
    // Rounded before the split, so 59.6 seconds reads 1:00 and not 0:60; negative times count as
    // 0.
    const long whole = std::lround(std::max(0.0, seconds));
    const long s = whole % 60;
    return std::to_string(whole / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

bool Shown(const GameSummary::Panel& panel) {
    return panel.panel && panel.panel->activeInScene();
}

// `first` counts from 0 and `end` is one past the last: 5 and 8 of 12 give "(6-8 of 12)". A page
// that holds everything shows no range.
std::string Heading(std::size_t first, std::size_t end, std::size_t total) {
    std::string text = "To learn from";
    if (end - first < total)
        text += " (" + FormatNumber(static_cast<long long>(first + 1)) + "-" +
                FormatNumber(static_cast<long long>(end)) + " of " +
                FormatNumber(static_cast<long long>(total)) + ")";
    return text + ":";
}

std::string Entry(const Question& question) {
    return question.questionInfo + " - " + question.correctAns;
}

// `text` without its last character (a whole UTF-8 sequence).
void DropLastCharacter(std::string& text) {
    // `text` must not be empty, or the index wraps round. Bytes of the form 10xxxxxx continue a
    // character, so the loop backs up to its first byte.
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

// A question alone on its page in a box of `room` lines: when it is longer than the box, its
// words are cut short ("…") before its right answer, which is what the review is for; only an
// answer that does not fit even so is cut itself, at the box's end.
std::string FitAlone(const Question& question, const GameSummary::ReviewBox& box,
                     std::size_t room) {
    auto fits = [&](const std::string& text) { return box.linesOf(text) <= room; };
    std::string whole = Entry(question);
    if (fits(whole)) return whole;
    const std::string answer = "\xE2\x80\xA6 - " + question.correctAns;
    std::string words = question.questionInfo;
    // Takes off the last word until the rest fits together with the answer, so the longest fitting
    // run of whole words wins. When nothing is left, the answer alone is too long and the whole
    // entry is cut below.
    while (!words.empty()) {
        const std::size_t space = words.find_last_of(' ');
        if (space != std::string::npos)
            words.resize(space);
        else  // one long word: a character at a time
            DropLastCharacter(words);
        if (!words.empty() && fits(words + answer)) return words + answer;
    }
    const std::string ellipsis = "\xE2\x80\xA6";
    // No more than the box holds to start with; the cut may split a UTF-8 sequence, so the
    // character it cut into goes too.
    if (box.mostBytes > 0 && whole.size() > box.mostBytes) {
        // One byte more than the limit is kept because the next call takes off at least one: with
        // a limit of 10, 11 bytes are kept and at most 10 remain, none of them part of a split
        // character.
        whole.resize(box.mostBytes + 1);
        DropLastCharacter(whole);
    }
    // Whole words first, then characters, so a long cut takes few measurements.
    while (!whole.empty() && !fits(whole + ellipsis)) {
        // A whole word goes only if the text before it is still too long; otherwise the limit lies
        // inside that word, which is trimmed by characters to keep as much as fits.
        const std::size_t space = whole.find_last_of(' ');
        if (space != std::string::npos && space > 0 && !fits(whole.substr(0, space) + ellipsis))
            whole.resize(space);
        else
            DropLastCharacter(whole);
    }
    return whole + ellipsis;
}

// Whether the questions from `first` to before `end` make a page; one question always does.
bool Fits(const std::vector<Question>& missed, std::size_t first, std::size_t end, std::size_t most,
          const GameSummary::ReviewBox& box) {
    // Paging relies on this to move on: a question longer than the box still gets a page, and
    // FitAlone shortens it there.
    if (end - first <= 1) return true;
    if (end - first > std::max<std::size_t>(1, most)) return false;
    // With no way to count lines, only `most` limits the page.
    if (!box.linesOf || box.lines <= 0) return true;
    // The heading is counted anew for each range, as its numbers change its length and it may
    // wrap. Each entry starts on its own line, so the line counts simply add up.
    std::size_t used = box.linesOf(Heading(first, end, missed.size()));
    for (std::size_t i = first; i < end; ++i) used += box.linesOf(Entry(missed[i]));
    return used <= static_cast<std::size_t>(box.lines);
}
}  // namespace

std::string GameSummary::SummaryText(const QuizManager::GameReport& report, std::int32_t score,
                                     std::int32_t correct,
                                     const std::optional<LeaderboardEntry>& ownTime) {
    // Running out of health takes precedence when both flags are set.
    const char* reason = report.outOfHealth ? "Out of health!"
                         : report.timeUp    ? "Time is up!"
                                            : "Every question answered!";
    std::string text = std::string(reason) + "\nScore: " + FormatNumber(score) +
                       "    Correct: " + FormatNumber(correct) + " of " +
                       FormatNumber(report.answered) + "\nTime: " + Duration(report.timeTaken) +
                       "    Coins earned: " + FormatNumber(report.coinsEarned);
    // Ranks count from 0, so rank 0 is shown as #1.
    if (ownTime)
        text += "\nYour best time: " + Duration(ownTime->score) + ", rank #" +
                FormatNumber(static_cast<long long>(ownTime->rank) + 1) + " on the leaderboard";
    return text;
}

// Without a positive size the box has no line counter, which the paging and the review text take
// as no limit on lines.
GameSummary::ReviewBox GameSummary::ColumnsBox(int columns, int lines) {
    ReviewBox box;
    if (columns <= 0 || lines <= 0) return box;
    box.lines = lines;
    box.linesOf = [columns](const std::string& text) {
        return ChatView::WrapLines(text, columns).size();
    };
    box.mostBytes = static_cast<std::size_t>(lines) * static_cast<std::size_t>(columns);
    return box;
}

std::string GameSummary::ReviewText(const std::vector<Question>& missed, std::size_t first,
                                    std::size_t length, int columns, int lines) {
    // A question alone is cut to a column less, as the counted columns are only an estimate.
    return ReviewText(missed, first, length, ColumnsBox(columns, lines),
                      ColumnsBox(columns - 1, lines));
}

std::string GameSummary::ReviewText(const std::vector<Question>& missed, std::size_t first,
                                    std::size_t length, const ReviewBox& box) {
    return ReviewText(missed, first, length, box, box);
}

std::string GameSummary::ReviewText(const std::vector<Question>& missed, std::size_t first,
                                    std::size_t length, const ReviewBox& box,
                                    const ReviewBox& alone) {
    if (missed.empty()) return "No wrong answers. Well done!";
    length = std::max<std::size_t>(1, length);
    // A start past the end falls back to the last question, so the range below holds at least one.
    first = std::min(first, missed.size() - 1);
    const std::size_t end = std::min(missed.size(), first + length);
    const std::string heading = Heading(first, end, missed.size());
    std::string text = heading;
    for (std::size_t i = first; i < end; ++i) {
        std::string entry = Entry(missed[i]);
        if (end - first == 1 && box.linesOf && box.lines > 0 && alone.linesOf) {
            const std::size_t lines = static_cast<std::size_t>(box.lines);
            // The heading's lines come off the room, but one line is left for the question: 6
            // lines with a heading of 1 leave 5, and a heading of 9 still leaves 1.
            const std::size_t room = lines - std::min(box.linesOf(heading), lines - 1);
            entry = FitAlone(missed[i], alone, room);
        }
        // The content's own words never turn into colour mark-up.
        text += "\n" + EscapeMarkup(entry);
    }
    return text;
}

// The empty list is static so that the returned reference stays valid when there is no manager.
const std::vector<Question>& GameSummary::Missed() const {
    static const std::vector<Question> none;
    return quizManager ? quizManager->gameReport().missed : none;
}

std::size_t GameSummary::PageLength(const std::vector<Question>& missed, std::size_t first,
                                    std::size_t most, int columns, int lines) {
    return PageLength(missed, first, most, ColumnsBox(columns, lines));
}

// Adds questions one at a time until the next would not fit. The result is 0 only when `first` is
// past the last question, which includes an empty list.
std::size_t GameSummary::PageLength(const std::vector<Question>& missed, std::size_t first,
                                    std::size_t most, const ReviewBox& box) {
    if (first >= missed.size()) return 0;
    std::size_t end = first + 1;
    while (end < missed.size() && Fits(missed, first, end + 1, most, box)) ++end;
    return end - first;
}

std::size_t GameSummary::PageEnd(std::size_t first) const {
    return first + PageLength(Missed(), first, reviewLength, box_);
}

// Fills a page backwards from `end`, so pages going up may start elsewhere than those going down.
// With 7 questions, 3 to a page, down goes 0, 3, 4 and up goes 4, 1, 0.
std::size_t GameSummary::PageStart(std::size_t end) const {
    if (end == 0) return 0;
    std::size_t start = end - 1;
    while (start > 0 && Fits(Missed(), start - 1, end, reviewLength, box_)) --start;
    return start;
}

std::size_t GameSummary::LastFirst() const {
    return PageStart(Missed().size());
}

void GameSummary::ScrollUp() {
    first_ = PageStart(first_);
}

// Stops at the start of the last full page, so the final page is not left with a lone leftover
// question when more would fit.
void GameSummary::ScrollDown() {
    first_ = std::min(PageEnd(first_), LastFirst());
}

// The board at index 0 belongs to level 1, and so on. Needs quizManager, which Fill checks before
// calling.
std::optional<LeaderboardEntry> GameSummary::OwnTime() const {
    const std::string& level = quizManager->currentCategory();
    for (std::size_t i = 0; i < leaderboards.size(); ++i)
        if (level == keys::LevelLabel(static_cast<int>(i) + 1) && leaderboards[i])
            return leaderboards[i]->playerEntry();
    return std::nullopt;
}

void GameSummary::OnFrame() {
    // Each end panel opens on the first page of its review.
    if (!Shown(gameOver) && !Shown(gameComplete)) first_ = 0;
    Fill(gameOver);
    Fill(gameComplete);
}

void GameSummary::Fill(const Panel& panel) {
    if (!quizManager || !Shown(panel)) return;
    const QuizManager& quiz = *quizManager;
    if (panel.summary) {
        const std::string text =
            SummaryText(quiz.gameReport(), quiz.gameScore(), quiz.correctAnswerCount(), OwnTime());
        if (panel.summary->text() != text) panel.summary->SetText(text);
        FitSummary(panel);
    }
    if (panel.review) MeasureReview(panel);
    // The box may have changed since the last scroll, so the start is brought back into range
    // after measuring and before the page is cut.
    first_ = std::min(first_, LastFirst());
    if (panel.review) {
        const std::string text =
            ReviewText(quiz.gameReport().missed, first_, PageEnd(first_) - first_, box_);
        if (panel.review->text() != text) panel.review->SetText(text);
    }
    SetShown(panel.scrollUp, first_ > 0);
    SetShown(panel.scrollDown, first_ < LastFirst());
}

// Shrinks the summary's font a pixel at a time until its text fits the box.
void GameSummary::FitSummary(const Panel& panel) {
    TextStyle* style = panel.summary->GetComponent<TextStyle>();
    const SceneObject& object = panel.summary->sceneObject();
    const std::optional<UiBox> box = style ? LaidOutBox(object) : std::nullopt;
    if (!box) return;
    // Panels are told apart by address, so callers must pass the member itself and not a copy.
    const std::size_t which = &panel == &gameOver ? 0 : 1;
    auto& fitted = summaryFitted_[which];
    const std::string& text = panel.summary->text();
    if (std::get<0>(fitted) == text && std::get<1>(fitted) == box->rect.width &&
        std::get<2>(fitted) == box->rect.height && std::get<3>(fitted) == box->portrait)
        return;
    fitted = {text, box->rect.width, box->rect.height, box->portrait};
    auto& designed = designedSummary_[which];
    // The designed sizes are saved once, before any shrinking, so each fit starts from them and a
    // shorter text gets its full size back.
    if (!designed) designed = std::pair{style->fontSize, style->portraitFontSize};
    style->fontSize = designed->first;
    style->portraitFontSize = designed->second;
    const float own = style->FontSizeFor(box->portrait);
    // A style already smaller than the floor keeps its own size.
    const float floor = std::min(own, kSummaryFloor);
    float size = own;
    // From 30 with a floor of 20, sizes 30 down to 21 are measured, and 20 is taken without
    // measuring.
    for (; size > floor; --size) {
        const std::optional<TextFit> fit = MeasureText(object, text, size);
        if (!fit) return;
        if (fit->fits()) break;
    }
    if (size == own) return;
    style->SetFontSizeFor(box->portrait, size);
}

void GameSummary::PlaceUnderSummary(const Panel& panel) {
    SceneObject& review = panel.review->sceneObject();
    UiRect* rect = review.GetComponent<UiRect>();
    if (!rect || !panel.summary || !review.parent()) return;
    auto& designed = designedReview_[&panel == &gameOver ? 0 : 1];
    // The designed place is put back before each measurement. The top is only ever raised from it,
    // so without this a longer summary could not push the review down again.
    if (!designed) designed = std::pair{rect->placement, rect->portraitPlacement};
    rect->placement = designed->first;
    rect->portraitPlacement = designed->second;
    const SceneObject& summary = panel.summary->sceneObject();
    const std::optional<UiBox> reviewBox = LaidOutBox(review);
    const std::optional<UiBox> summaryBox = LaidOutBox(summary);
    const std::optional<UiBox> panelBox = LaidOutBox(*review.parent());
    if (!reviewBox || !summaryBox || !panelBox) return;
    UiPlacement& place =
        reviewBox->portrait && rect->portraitPlacement ? *rect->portraitPlacement : rect->placement;
    // Only a review laid out under the summary, from its parent's top.
    if (place.anchorMin.y != 0 || place.anchorMax.y != 0 ||
        reviewBox->rect.y < summaryBox->rect.Bottom() - 1)
        return;
    const std::optional<TextFit> figures = MeasureText(summary, panel.summary->text());
    if (!figures) return;
    // The top is measured from the parent's top. Three lines of height 20 and skip 24 with padding
    // 4 take 20 + 48 + 8 = 76, and the gap follows.
    const float top = summaryBox->rect.y - panelBox->rect.y +
                      std::ceil(figures->BoxHeightOf(figures->lines)) + 2 + kReviewGap;
    // Only the top edge moves, and only upwards, so the review gains height while its bottom
    // stays.
    place.offsetMin.y = std::min(place.offsetMin.y, top);
}

void GameSummary::MeasureReview(const Panel& panel) {
    // Must come first, as it changes the height measured below.
    PlaceUnderSummary(panel);
    SceneObject& review = panel.review->sceneObject();
    const std::optional<UiBox> laidOut = LaidOutBox(review);
    const std::optional<TextFit> fit = laidOut ? MeasureText(review, "") : std::nullopt;
    if (!fit) {
        // Without a layout or fonts, lines are estimated from columns. Clearing the key makes the
        // real measurement start afresh once it is possible.
        box_ = ColumnsBox(reviewColumns, reviewLines);
        measuredFor_.reset();
        return;
    }
    const auto key = std::tuple{&review, laidOut->rect.width, laidOut->rect.height, laidOut->scale};
    // The counter and its remembered texts hold only for this object, size and scale; a change in
    // one of them, such as the other panel opening, rebuilds both.
    if (measuredFor_ == key && box_.linesOf) return;
    measuredFor_ = key;
    box_ = {};
    box_.lines = fit->capacity;
    // Paging asks for the same lines many times a frame: each text is set once for this box.
    auto known = std::make_shared<std::unordered_map<std::string, std::size_t>>();
    // The counter outlives this call inside box_, so it holds a Ref that it can test before use.
    const Ref<SceneObject> target = review;
    box_.linesOf = [target, known](const std::string& text) -> std::size_t {
        if (const auto it = known->find(text); it != known->end()) return it->second;
        // A text that cannot be measured counts as one line.
        std::size_t lines = 1;
        if (target)
            if (const std::optional<TextFit> f = MeasureText(*target, text)) lines = f->lines;
        known->emplace(text, lines);
        return lines;
    };
}

}  // namespace qw
