#pragma once

#include "online/LeaderboardController.h"

// The three time leaderboards. The quiz hands the time of its first category to
// LeaderboardManager, of its second to LeaderboardManager3 and of its third to LeaderboardManager2.
namespace qw {

class LeaderboardManager : public LeaderboardController {
  public:
    LeaderboardManager() : LeaderboardController("fastest_time") {}
};

class LeaderboardManager2 : public LeaderboardController {
  public:
    LeaderboardManager2() : LeaderboardController("fastest_time2") {}
};

class LeaderboardManager3 : public LeaderboardController {
  public:
    LeaderboardManager3() : LeaderboardController("fastest_time3") {}
};

}  // namespace qw
