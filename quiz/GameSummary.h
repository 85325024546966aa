#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "online/LeaderboardController.h"
#include "platform/Component.h"
#include "platform/Online.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"
#include "quiz/QuizManager.h"

namespace qw {

// Fills the end panels with what happened in the game that just ended: why it ended, the score,
// the correct answers out of those given, the time taken and the coins earned, the player's own
// time on the level's leaderboard once the services have told it, then the questions answered
// wrongly with their right answers, so a player learns from the game. The review shows up to
// `reviewLength` questions at a time, as many as its box holds; the panel's up and down buttons
// page through the rest. It only reads the quiz manager's report and the leaderboards, and writes
// while a panel is shown.
class GameSummary : public Component {
  public:
    struct Panel {
        Ref<SceneObject> panel;
        Ref<TextLabel> summary;
        Ref<TextLabel> review;
        Ref<SceneObject> scrollUp, scrollDown;  // shown only while there is more to see that way
    };
    Ref<QuizManager> quizManager;
    Panel gameOver, gameComplete;
    // In level order: the controller that holds each level's times.
    std::vector<Ref<LeaderboardController>> leaderboards;
    std::size_t reviewLength = 4;
    // What the review's box holds where it is not laid out on a screen (no canvas, no fonts):
    // lines, and characters to a line (kept below what its font fills, so the drawn text takes
    // no more lines than counted). Without them a page is only counted in questions. On a
    // screen, the box itself says what it holds.
    int reviewColumns = 0, reviewLines = 0;

    // What the review's box holds: its lines, how many lines a text takes in it, and, when it
    // is counted in characters, the most bytes it holds. Without a count, a page is only
    // counted in questions.
    struct ReviewBox {
        int lines = 0;
        std::function<std::size_t(const std::string&)> linesOf;
        std::size_t mostBytes = 0;
    };
    // A box of `columns` characters to a line and `lines` lines (none when either is 0).
    static ReviewBox ColumnsBox(int columns, int lines);

    static std::string SummaryText(const QuizManager::GameReport& report, std::int32_t score,
                                   std::int32_t correct,
                                   const std::optional<LeaderboardEntry>& ownTime = std::nullopt);
    // The questions from `first` on, `length` of them, under a heading that says which of how
    // many they are when they do not all fit.
    // With a box, a question too long for the box on its own has its words cut short ("…") so
    // that its right answer still shows.
    static std::string ReviewText(const std::vector<Question>& missed, std::size_t first,
                                  std::size_t length, int columns = 0, int lines = 0);
    static std::string ReviewText(const std::vector<Question>& missed, std::size_t first,
                                  std::size_t length, const ReviewBox& box);

    // How many of the questions from `first` on make its page: up to `most`, as many as the box
    // holds under the heading (no limit but `most` without a box), and at least one.
    static std::size_t PageLength(const std::vector<Question>& missed, std::size_t first,
                                  std::size_t most, int columns, int lines);
    static std::size_t PageLength(const std::vector<Question>& missed, std::size_t first,
                                  std::size_t most, const ReviewBox& box);

    // Reference pixels between the summary's last line and the review under it.
    static constexpr float kReviewGap = 8;
    // The smallest the summary's figures are drawn when its box cannot hold them at their size.
    static constexpr float kSummaryFloor = 32;
    // The review's box as the shown panel has it now (what MeasureReview found).
    const ReviewBox& reviewBox() const noexcept { return box_; }

    // The review's buttons: a page up or down, never past either end.
    void ScrollUp();
    void ScrollDown();
    std::size_t firstReviewed() const noexcept { return first_; }

    void OnFrame() override;

  private:
    void Fill(const Panel& panel);
    const std::vector<Question>& Missed() const;
    // Where the page that starts at `first` ends, and where the one that ends at `end` starts.
    std::size_t PageEnd(std::size_t first) const;
    std::size_t PageStart(std::size_t end) const;
    std::size_t LastFirst() const;
    std::optional<LeaderboardEntry> OwnTime() const;
    static std::string ReviewText(const std::vector<Question>& missed, std::size_t first,
                                  std::size_t length, const ReviewBox& box, const ReviewBox& alone);
    // Figures longer than the summary's box holds at their own text size (a narrow column with
    // larger text) are drawn smaller, down to kSummaryFloor.
    void FitSummary(const Panel& panel);
    // A review laid out under the summary starts right under the summary's lines.
    void PlaceUnderSummary(const Panel& panel);
    // The review's box on the screen now: the lines it holds as the window's fonts set them;
    // without a layout, reviewColumns × reviewLines.
    void MeasureReview(const Panel& panel);

    std::size_t first_ = 0;
    ReviewBox box_;
    std::optional<std::tuple<const SceneObject*, float, float, float>> measuredFor_;
    std::optional<std::pair<UiPlacement, std::optional<UiPlacement>>> designedReview_[2];
    // Per panel: the summary's own text sizes, and what it was last fitted to (text, box size,
    // orientation).
    std::optional<std::pair<float, std::optional<float>>> designedSummary_[2];
    std::tuple<std::string, float, float, bool> summaryFitted_[2];
};

}  // namespace qw
