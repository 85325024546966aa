/*
 * Checks a function that returns a shuffled copy of a vector and draws its randomness from a
 * generator that can be seeded. The tests repeat the shuffle many times, since one result can look
 * right by chance.
 */
#include "quiz/ShuffleList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "platform/Random.h"

namespace qw {
namespace {

class ShuffleListTest : public test::EngineTest {};

TEST_F(ShuffleListTest, KeepsTheElementsAndLeavesTheInputAsItWas) {
    // The empty and the single-element list are the edge cases. The list with a repeated value
    // makes the check count copies: a result of "same", "other", "other" has the right size but is
    // no permutation.
    const std::vector<std::vector<std::string>> inputs = {
        {},
        {"only"},
        {"Paris", "Lyon", "Marseille", "Nice"},
        {"same", "same", "other"},
    };
    for (const auto& input : inputs) {
        const std::vector<std::string> before = input;
        for (int round = 0; round < 50; ++round) {
            const std::vector<std::string> result = ShuffleList::ShuffleListItems(input);
            // Must come first and stop the test, because the three-iterator is_permutation takes
            // as many elements from the input as the result has.
            ASSERT_EQ(result.size(), input.size());
            EXPECT_TRUE(std::is_permutation(result.begin(), result.end(), input.begin()))
                << "input of " << input.size() << " elements";
        }
        EXPECT_EQ(input, before);
    }
}

TEST_F(ShuffleListTest, EveryOrderOfFourOccurs) {
    const std::vector<int> input = {0, 1, 2, 3};
    std::set<std::vector<int>> orders;
    // 24 orders in 2400 draws: missing one by chance is about 24 * (23/24)^2400, i.e. never.
    for (int round = 0; round < 2400; ++round) orders.insert(ShuffleList::ShuffleListItems(input));
    EXPECT_EQ(orders.size(), 24u);
}

TEST_F(ShuffleListTest, TheSameSeedGivesTheSameShuffles) {
    const std::vector<int> input = {0, 1, 2, 3, 4, 5};
    auto shuffles = [&] {
        std::vector<std::vector<int>> result;
        for (int round = 0; round < 20; ++round) {
            result.push_back(ShuffleList::ShuffleListItems(input));
        }
        return result;
    };
    Random::Seed(1234);
    const auto first = shuffles();
    // Puts the generator back to its start; without this the second run would carry on from where
    // the first one ended.
    Random::Seed(1234);
    EXPECT_EQ(shuffles(), first);
    // Each call seeds a generator of its own, so consecutive calls do not repeat one order.
    EXPECT_GT(std::set<std::vector<int>>(first.begin(), first.end()).size(), 1u);
}

}  // namespace
}  // namespace qw
