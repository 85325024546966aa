#pragma once

#include <cstdint>

// The engine's random source; every random draw of the game comes from it, so a seed (--seed)
// reproduces a run.
namespace qw {

class Random {
  public:
    // Uniform integer in [minInclusive, maxExclusive); an empty range yields minInclusive.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float Value();
    // A seed for a generator of its own, drawn from this source.
    static std::uint64_t NextSeed();
    static void Seed(std::uint64_t seed);
};

// A small generator seeded on its own (from Random::NextSeed by default), for operations that
// want a fresh generator per call.
class RandomGenerator {
  public:
    RandomGenerator();
    explicit RandomGenerator(std::uint64_t seed);
    int Range(int minInclusive, int maxExclusive);
    float Value();
    std::uint64_t Next();

  private:
    std::uint64_t state_[4];
};

}  // namespace qw
