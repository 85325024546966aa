/*
 * Imitates the online services in memory, with scripted delays and failures. Each operation passes
 * its call to Begin, which records it, fixes the due frame and picks up any scripted failure. The
 * coroutine then polls until the answer is due, and Deliver throws the failure or lets the
 * operation go on. Changes to the sign-in, name and scores come after Deliver, so a failed call
 * leaves them as they were.
 */
#include "engine/runtime/FakeOnlineServices.h"

#include <algorithm>
#include <coroutine>
#include <memory>

#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"

namespace qw::engine {

FakeOnlineServices& FakeOnlineServices::Install() {
    auto fake = std::make_unique<FakeOnlineServices>();
    // The reference is taken before ownership moves to the runtime; the object itself stays where
    // it is.
    FakeOnlineServices& installed = *fake;
    Runtime::Get().InstallOnlineServices(std::move(fake));
    return installed;
}

// A script replaces any earlier one for the same operation, including its kind of error and
// remaining count.
void FakeOnlineServices::Script(const std::string& operation, Failure failure) {
    if (failure.remaining && *failure.remaining <= 0)
        failures_.erase(operation);
    else
        failures_[operation] = std::move(failure);
}

void FakeOnlineServices::Fail(const std::string& operation, const std::string& message,
                              std::optional<int> times) {
    Script(operation, Failure{message, times, false});
}

void FakeOnlineServices::Refuse(const std::string& operation, const std::string& message,
                                std::optional<int> times) {
    Script(operation, Failure{message, times, true});
}

std::vector<FakeOnlineServices::Call> FakeOnlineServices::NewCalls() {
    // reportedCalls_ marks how far earlier takes got. The full history stays in calls_, so CallsOf
    // still finds calls already reported here.
    std::vector<Call> made(calls_.begin() + static_cast<std::ptrdiff_t>(reportedCalls_),
                           calls_.end());
    reportedCalls_ = calls_.size();
    return made;
}

std::vector<FakeOnlineServices::Call> FakeOnlineServices::CallsOf(
    const std::string& operation) const {
    std::vector<Call> found;
    for (const Call& call : calls_)
        if (call.operation == operation) found.push_back(call);
    return found;
}

// The outcome is settled when the call begins: a failure scripted while the answer is on its way
// affects later calls only.
FakeOnlineServices::Pending FakeOnlineServices::Begin(Call call) {
    call.frame = Clock::FrameCount();
    // At least one frame of delay is kept, even if latencyFrames is 0 or negative.
    Pending pending{call.frame + static_cast<unsigned long long>(std::max(1, latencyFrames)),
                    std::nullopt};
    if (auto it = failures_.find(call.operation); it != failures_.end()) {
        pending.failure = it->second;
        // The failure was copied above, so the entry can be erased when used up. With times 2, the
        // first call leaves 1 and the second reaches 0 and removes it. An empty count never runs
        // out.
        if (it->second.remaining && --*it->second.remaining <= 0) failures_.erase(it);
    }
    calls_.push_back(std::move(call));
    return pending;
}

void FakeOnlineServices::Pending::await_suspend(std::coroutine_handle<> waiter) const noexcept {
    detail::PostContinuation({waiter, {}, false});
}

// The awaiting game code resumes one continuation step after the operation ends, so the
// operation ends in the frame before the answer is due.
bool FakeOnlineServices::Pending::await_resume() const noexcept {
    // A call in frame 10 with latencyFrames 3 is due in 13, so the wait ends in frame 12, as 12 +
    // 1 >= 13.
    return Clock::FrameCount() + 1 >= due;
}

// Throwing inside the operation's coroutine makes the failure arrive through its task, at the
// awaiter.
void FakeOnlineServices::Pending::Deliver() const {
    if (!failure) return;
    if (failure->authentication) throw AuthenticationError(failure->message);
    throw TaskError(failure->message);
}

Task<> FakeOnlineServices::Initialize() {
    Pending pending = Begin({"Initialize"});
    while (!co_await pending) {
    }
    pending.Deliver();
}

Task<> FakeOnlineServices::SignInAnonymously() {
    Pending pending = Begin({"SignInAnonymously"});
    while (!co_await pending) {
    }
    pending.Deliver();
    signedIn = true;
}

Task<std::string> FakeOnlineServices::UpdatePlayerName(std::string name) {
    Call call{"UpdatePlayerName"};
    call.text = name;
    Pending pending = Begin(std::move(call));
    while (!co_await pending) {
    }
    pending.Deliver();
    playerName = name;
    co_return name;
}

Task<std::vector<LeaderboardEntry>> FakeOnlineServices::GetScores(std::string leaderboardId,
                                                                  std::optional<int> offset,
                                                                  std::optional<int> limit) {
    Call call{"GetScores", leaderboardId};
    call.offset = offset;
    call.limit = limit;
    Pending pending = Begin(std::move(call));
    while (!co_await pending) {
    }
    pending.Deliver();
    // Read after the wait, so scores set in the meantime are included. An unknown leaderboard is
    // created empty.
    const std::vector<LeaderboardEntry>& all = scores[leaderboardId];
    // Clamping first to the board's size keeps the subtraction below from wrapping. With 12
    // entries, offset 8 and the default limit of 10, first is 8 and count is 4; offset 20 gives an
    // empty page.
    const std::size_t first = std::min<std::size_t>(std::max(0, offset.value_or(0)), all.size());
    const std::size_t count =
        std::min<std::size_t>(std::max(0, limit.value_or(10)), all.size() - first);
    co_return std::vector<LeaderboardEntry>(all.begin() + first, all.begin() + first + count);
}

Task<LeaderboardEntry> FakeOnlineServices::AddPlayerScore(std::string leaderboardId, double score) {
    Call call{"AddPlayerScore", leaderboardId};
    call.score = score;
    Pending pending = Begin(std::move(call));
    while (!co_await pending) {
    }
    pending.Deliver();
    std::vector<LeaderboardEntry>& board = scores[leaderboardId];
    // The old entry goes even if it was better, which keeps one entry per player.
    std::erase_if(board, [&](const LeaderboardEntry& e) { return e.playerId == playerId; });
    LeaderboardEntry entry{playerId, playerName, 0, score};
    board.push_back(entry);
    // Lower times rank first, as the time leaderboards are configured.
    std::stable_sort(board.begin(), board.end(),
                     [](const auto& a, const auto& b) { return a.score < b.score; });
    // Ranks start at 0 and are rewritten for the whole board, as one insertion can shift others.
    // The new entry was added last and the sort is stable, so it lands behind equal scores: 20
    // added to 10 and 20 gets rank 2.
    for (std::size_t i = 0; i < board.size(); ++i) board[i].rank = static_cast<int>(i);
    // The local entry still has its placeholder rank, so the ranked copy is fetched from the
    // board.
    for (const auto& e : board)
        if (e.playerId == playerId) entry = e;
    co_return entry;
}

Task<std::optional<LeaderboardEntry>> FakeOnlineServices::GetPlayerScore(
    std::string leaderboardId) {
    Pending pending = Begin({"GetPlayerScore", leaderboardId});
    while (!co_await pending) {
    }
    pending.Deliver();
    for (const auto& e : scores[leaderboardId])
        if (e.playerId == playerId) co_return e;
    // A player without a score is a normal answer, not an error.
    co_return std::nullopt;
}

}  // namespace qw::engine
