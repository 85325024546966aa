#pragma once

// Shuffling a list of questions or options, reproducibly in a seeded run.
#include <utility>
#include <vector>

#include "platform/Random.h"

namespace qw {

class ShuffleList {
  public:
    // A new list with the elements of `inputList` in a random order, every order equally
    // likely; `inputList` is left as it is. Each call takes a generator of its own, seeded from
    // the engine's random source, so a seeded run shuffles the same way again.
    template <class T>
    static std::vector<T> ShuffleListItems(const std::vector<T>& inputList) {
        std::vector<T> working = inputList;
        std::vector<T> result;
        result.reserve(working.size());
        RandomGenerator generator;
        while (!working.empty()) {
            const int index = generator.Range(0, static_cast<int>(working.size()));
            result.push_back(std::move(working[index]));
            working.erase(working.begin() + index);
        }
        return result;
    }
};

}  // namespace qw
