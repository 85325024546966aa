/*
 * Drives one quiz game from start to end and keeps the player's coins and upgrade values in step
 * with the save store. StartGame copies a category's questions and sets the clock, SelectQuestion
 * draws them one by one, and Answer scores the choice and then either schedules the next draw or
 * ends the game. OnFrame counts currentTime_ down while the status is PLAYING, and reaching zero
 * ends the game through SetTime. The routes to an end meet in GameEnd, which moves the status to
 * NEXT and so stops both the countdown and the scheduling.
 */
#include "quiz/QuizManager.h"

#include <algorithm>

#include "data/SaveData.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "quiz/QuizGameUI.h"
#include "quiz/TimerText.h"

namespace qw {

void QuizManager::OnFirstFrame() {
    timeInSeconds = SaveData::Read(keys::TimeInSeconds);
    currentTime_ = timeInSeconds;
    SetTime(currentTime_);
    coins = SaveData::Read(keys::PlayerCoins);
    hasPurchasedCoinBoost_ = SaveData::Read(keys::HasPurchasedCoinBoost);
    coinBoostAmount = SaveData::Read(keys::CoinBoostAmount);
    UpdateCoinsText();
}

void QuizManager::OnFrame() {
    if (gameStatus != ::qw::GameStatus::PLAYING) return;
    currentTime_ -= Clock::DeltaTime();
    SetTime(currentTime_);
}

void QuizManager::StartGame(int categoryIndex, const std::string& category) {
    // The content check guarantees three non-empty categories; anything else is a scene fault
    // that must not index past the list.
    if (categoryIndex < 0 || categoryIndex >= static_cast<int>(quizDataList.size()) ||
        !quizDataList[categoryIndex] || quizDataList[categoryIndex]->questions.empty()) {
        Log::Error("StartGame: no quiz category with questions at position " +
                   FormatNumber(categoryIndex));
        return;
    }
    currentCategory_ = category;
    report_ = {};
    correctAnswerCount_ = 0;
    gameScore_ = 0;
    // The time is read from the store again because it may have been changed and saved since the
    // first frame; currentTime_ counts down while timeInSeconds keeps the full length.
    timeInSeconds = SaveData::Read(keys::TimeInSeconds);
    currentTime_ = timeInSeconds;
    coins = SaveData::Read(keys::PlayerCoins);
    UpdateCoinsText();
    dataScriptable = quizDataList[categoryIndex];
    // A copy, as SelectQuestion erases what it draws and the category itself is shared and const.
    questions = dataScriptable->questions;
    SelectQuestion();
    // Set only once the clock and the first question are in place, since OnFrame starts counting
    // on this status.
    gameStatus = ::qw::GameStatus::PLAYING;
    startTime = Clock::Time();
    if (quizStartSound) quizStartSound->Play();
    UpdateCoinsText();
}

void QuizManager::SelectQuestion() {
    // A delayed call from an earlier answer can arrive after a new game has drawn its last
    // question; with nothing left to draw there is nothing to show.
    if (questions.empty()) return;
    const int index = Random::Range(0, static_cast<int>(questions.size()));
    // Copied out before the erase below, because Answer and the report still need the question
    // after it has left the list.
    selectedQuestion_ = questions[index];
    if (quizGameUI) quizGameUI->SetQuestion(selectedQuestion_);
    questions.erase(questions.begin() + index);
}

bool QuizManager::Answer(const std::string& selectedOption) {
    bool result;
    report_.answered += 1;
    if (selectedOption == selectedQuestion_.correctAns) {
        gameScore_ += kScorePerAnswer;
        correctAnswerCount_ += 1;
        // A purchased boost replaces the usual reward instead of adding to it: with a boost of 25
        // a correct answer earns 25 coins, not 35.
        const std::int32_t reward = hasPurchasedCoinBoost_ ? coinBoostAmount : kCoinsPerAnswer;
        AddCoins(reward);
        report_.coinsEarned += reward;
        if (quizGameUI && quizGameUI->ScoreText())
            quizGameUI->ScoreText()->SetText("Score: " + FormatNumber(gameScore_));
        if (audioSource && correctAnswerSound) audioSource->PlayOneShot(correctAnswerSound);
        SavePlayerData();
        Log::Info("Correct Answer! Coins added: " + FormatNumber(reward) +
                  ". Total coins: " + FormatNumber(coins));
        result = true;
    } else {
        report_.missed.push_back(selectedQuestion_);
        if (playerHealth) playerHealth->TakeDamage(damageAmount);
        if (audioSource && incorrectAnswerSound) audioSource->PlayOneShot(incorrectAnswerSound);
        // GameEnd moves the status to NEXT, so the PLAYING check below neither schedules another
        // question nor ends the game twice.
        if (PlayerOutOfHealth()) GameEnd();
        result = false;
    }
    if (gameStatus == ::qw::GameStatus::PLAYING) {
        if (!questions.empty()) {
            Invoke(QW_METHOD(SelectQuestion), kNextQuestionDelay);
        } else {
            GameEnd();
        }
    }
    return result;
}

// Shows currentTime_, not the argument, so callers store the new time first; a time of zero or
// less ends the game at once.
void QuizManager::SetTime(float /*value*/) {
    if (quizGameUI && quizGameUI->TimerText())
        quizGameUI->TimerText()->SetText(FormatTimerText(currentTime_));
    if (currentTime_ <= 0) GameEnd();
}

bool QuizManager::PlayerOutOfHealth() const {
    return playerHealth && playerHealth->currentHealth() <= 0;
}

void QuizManager::GameEnd() {
    // A game that times out ends again every frame until the time is restored; the report keeps
    // the first end.
    if (gameStatus == ::qw::GameStatus::PLAYING) {
        // Measured on the engine clock rather than the countdown, so time added by IncreaseTime
        // does not shorten it.
        report_.timeTaken = Clock::Time() - startTime;
        report_.outOfHealth = PlayerOutOfHealth();
        // When health and time run out together, health is the reason reported.
        report_.timeUp = !report_.outOfHealth && currentTime_ <= 0;
    }
    gameStatus = ::qw::GameStatus::NEXT;
    // Loss is tested before completion: a player who loses the last health on the last question
    // gets the game-over panel and no leaderboard time.
    if (PlayerOutOfHealth() || currentTime_ <= 0) {
        if (quizGameUI && quizGameUI->GameOverPanel()) quizGameUI->GameOverPanel()->SetActive(true);
        Log::Info("Game Over: Health or Time is up.");
    } else if (questions.empty()) {
        if (quizGameUI && quizGameUI->GameCompletePanel())
            quizGameUI->GameCompletePanel()->SetActive(true);
        totalTimeSpent_ = Clock::Time() - startTime;
        const auto found = std::find(quizDataList.begin(), quizDataList.end(), dataScriptable);
        switch (found - quizDataList.begin()) {
            case 0:
                if (leaderboardManager) leaderboardManager->SubmitTimeScore(totalTimeSpent_);
                break;
            case 1:
                if (leaderboardManager3) leaderboardManager3->SubmitTimeScore(totalTimeSpent_);
                break;
            case 2:
                if (leaderboardManager2) leaderboardManager2->SubmitTimeScore(totalTimeSpent_);
                break;
            default:
                break;
        }
    }
    // Before any game there is no level label: an empty key would only litter the store.
    if (!currentCategory_.empty())
        SaveData::Write(keys::LevelResult(currentCategory_), correctAnswerCount_);
    // Stopped first, so that the stop cannot cut off the end sound started on the same source.
    if (audioSource && audioSource->IsPlaying()) audioSource->Stop();
    if (audioSource && gameEndSound) audioSource->PlayOneShot(gameEndSound);
    SavePlayerData();
}

void QuizManager::AddCoins(std::int32_t amount) {
    coins += amount;
    Log::Info("Coins added: " + FormatNumber(amount));
    SaveData::Write(keys::PlayerCoins, coins);
    SaveData::Save();
    UpdateCoinsText();
}

void QuizManager::UpdateCoinsText() {
    if (coinsText) coinsText->SetText(FormatNumber(coins));
}

void QuizManager::SavePlayerData() {
    SaveData::Write(keys::PlayerCoins, coins);
    SaveData::Write(keys::CurrentHealthBarLevel, currentHealthBarLevel);
    SaveData::Write(keys::CoinBoostAmount, coinBoostAmount);
    SaveData::Write(keys::TimeInSeconds, timeInSeconds);
    SaveData::Write(keys::IsSkinPurchased, isSkinPurchased);
    SaveData::Write(keys::IsDiscountActive, isDiscountActive);
    SaveData::Save();
}

void QuizManager::SetCoinBoostAmount(std::int32_t amount) {
    coinBoostAmount = std::min(amount, kMaxCoinBoost);
}

void QuizManager::IncreaseCoinBoost(std::int32_t amount) {
    coinBoostAmount = std::min(coinBoostAmount + amount, kMaxCoinBoost);
}

void QuizManager::ResetCoinBoost() {
    coinBoostAmount = keys::CoinBoostAmount.defaultValue;
    Log::Info("Coin boost has been reset.");
}

void QuizManager::SetCoinBoostPurchased(bool purchased) {
    hasPurchasedCoinBoost_ = purchased;
    // Written here because SavePlayerData leaves this flag out.
    SaveData::Write(keys::HasPurchasedCoinBoost, purchased);
    SaveData::Save();
}

void QuizManager::IncreaseTime(float amount) {
    // Capped at kMaxIncreasedTime: 50 seconds plus 30 gives 80, but 70 plus 30 gives 90.
    currentTime_ = std::min(currentTime_ + amount, kMaxIncreasedTime);
    SetTime(currentTime_);
}

void QuizManager::OnButtonStopAudio() {
    // The time must be restored before SetTime, which would end the game again on a clock at zero.
    currentTime_ = timeInSeconds;
    SetTime(currentTime_);
    gameStatus = ::qw::GameStatus::NEXT;
    if (quizGameUI && quizGameUI->GameOverPanel()) quizGameUI->GameOverPanel()->SetActive(false);
    if (quizStartSound) quizStartSound->Stop();
}

void QuizManager::Retrybutton() {
    SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

}  // namespace qw
