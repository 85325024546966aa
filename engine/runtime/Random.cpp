/*
 * Draws pseudo-random numbers from a small state that one 64-bit seed fills, so equal seeds give
 * equal sequences. Next makes the raw draws, and Range and Value shape them into a bounded int or
 * a float. The static Random calls share one generator, so each draw there moves the sequence on
 * for the other callers too.
 */
#include "platform/Random.h"

#include <cmath>

namespace qw {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) {
    // k must lie in 1 to 63, since a shift by 64 is undefined.
    return (x << k) | (x >> (64 - k));
}

// Seeded explicitly: the default constructor draws its seed from this same source and would
// re-enter its initialisation.
RandomGenerator& Source() {
    static RandomGenerator source(0);
    return source;
}
}  // namespace

// xoshiro256**: small, fast, and the same sequence on every platform (the standard library's
// distributions are not).
RandomGenerator::RandomGenerator() : RandomGenerator(Random::NextSeed()) {}
RandomGenerator::RandomGenerator(std::uint64_t seed) {
    for (auto& word : state_) word = SplitMix(seed);
}
std::uint64_t RandomGenerator::Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}
int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range gives minInclusive and uses up no draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    do {
        draw = Next();
    } while (draw >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}
// The top 24 bits over 2^24 - 1, so both 0 and 1 can come out.
float RandomGenerator::Value() {
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int minInclusive, int maxExclusive) {
    return Source().Range(minInclusive, maxExclusive);
}
float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}
float Random::Value() {
    return Source().Value();
}
std::uint64_t Random::NextSeed() {
    return Source().Next();
}
void Random::Seed(std::uint64_t seed) {
    Source() = RandomGenerator(seed);
}

}  // namespace qw
