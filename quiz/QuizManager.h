#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/LeaderboardManager.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"
#include "quiz/Health.h"
#include "quiz/Question.h"
#include "quiz/QuizDataScriptable.h"

namespace qw {

class QuizGameUI;

// Runs the timed quiz games and owns the coin balance and the upgrade values, which it loads
// from the save-data store and writes back. The shop and the level gate change its public fields
// directly and then call UpdateCoinsText and SavePlayerData.
class QuizManager : public Component {
  public:
    // What happened in the current or last game, for the end panels' summary: the reason it
    // ended, the answers given, the coins they earned, how long it took and the questions
    // answered wrongly.
    struct GameReport {
        bool outOfHealth = false;
        bool timeUp = false;
        std::int32_t answered = 0;
        std::int32_t coinsEarned = 0;
        float timeTaken = 0.0f;
        std::vector<Question> missed;
    };

    // Score per correct answer, coins per correct answer without the boost, the boost's limit,
    // the pause before the next question, the limit of IncreaseTime.
    static constexpr std::int32_t kScorePerAnswer = 50;
    static constexpr std::int32_t kCoinsPerAnswer = 10;
    static constexpr std::int32_t kMaxCoinBoost = 30;
    static constexpr float kNextQuestionDelay = 0.4f;
    static constexpr float kMaxIncreasedTime = 90.0f;

    Ref<QuizGameUI> quizGameUI;
    std::vector<std::shared_ptr<const QuizDataScriptable>> quizDataList;
    float timeInSeconds = 60.0f;
    Ref<Health> playerHealth;
    float damageAmount = 1.0f;
    Ref<TextLabel> coinsText;
    Ref<AudioSource> quizStartSound;
    Ref<AudioSource> audioSource;
    AudioClip correctAnswerSound;
    AudioClip incorrectAnswerSound;
    AudioClip gameEndSound;
    Ref<LeaderboardManager> leaderboardManager;
    Ref<LeaderboardManager2> leaderboardManager2;
    Ref<LeaderboardManager3> leaderboardManager3;

    std::int32_t coins = 0;
    std::int32_t coinBoostAmount = 10;
    bool isDiscountActive = false;
    bool isSkinPurchased = false;
    std::int32_t currentHealthBarLevel = 1;

    ::qw::GameStatus GameStatus() const noexcept { return gameStatus; }
    const std::vector<std::shared_ptr<const QuizDataScriptable>>& QuizData() const noexcept {
        return quizDataList;
    }

    void StartGame(int categoryIndex, const std::string& category);
    void SelectQuestion();
    bool Answer(const std::string& selectedOption);
    void SetTime(float value);
    void GameEnd();
    void AddCoins(std::int32_t amount);
    void UpdateCoinsText();
    void SavePlayerData();
    void SetCoinBoostAmount(std::int32_t amount);
    void IncreaseCoinBoost(std::int32_t amount);
    std::int32_t GetCoinBoostAmount() const noexcept { return coinBoostAmount; }
    void ResetCoinBoost();
    void SetCoinBoostPurchased(bool purchased);
    void IncreaseTime(float amount);
    void SetDamageAmount(float newDamageAmount) { damageAmount = newDamageAmount; }
    float GetDamageAmount() const noexcept { return damageAmount; }
    void OnButtonStopAudio();
    void Retrybutton();

    // The state of the current or last game, for the screen, the shop and tests.
    float currentTime() const noexcept { return currentTime_; }
    std::int32_t gameScore() const noexcept { return gameScore_; }
    std::int32_t correctAnswerCount() const noexcept { return correctAnswerCount_; }
    float totalTimeSpent() const noexcept { return totalTimeSpent_; }
    const std::string& currentCategory() const noexcept { return currentCategory_; }
    const Question& selectedQuestion() const noexcept { return selectedQuestion_; }
    // Questions of the current game not drawn yet.
    std::size_t RemainingQuestions() const noexcept { return questions.size(); }
    bool hasPurchasedCoinBoost() const noexcept { return hasPurchasedCoinBoost_; }
    const GameReport& gameReport() const noexcept { return report_; }

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // The player's health; a missing health counts as full, so it never ends a game.
    bool PlayerOutOfHealth() const;
    void PlayOnce(const AudioClip& clip);

    float startTime = 0.0f;
    float totalTimeSpent_ = 0.0f;
    std::string currentCategory_;
    std::int32_t correctAnswerCount_ = 0;
    std::vector<Question> questions;
    Question selectedQuestion_;
    std::int32_t gameScore_ = 0;
    float currentTime_ = 0.0f;
    std::shared_ptr<const QuizDataScriptable> dataScriptable;
    ::qw::GameStatus gameStatus = ::qw::GameStatus::NEXT;
    bool hasPurchasedCoinBoost_ = false;
    GameReport report_;
};

}  // namespace qw
